// Pixel tests of the OpenGL device (Mesa llvmpipe when headless).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "gfx/device.h"
#include "gfx/format.h"
#include "host/clock.h"
#include "support/gfx_images.h"
#include "support/gfx_test_device.h"
#include "support/test_env.h"

namespace {

using gfx::Format;
using gfx::RenderState;
using gfx::StageState;
using testsupport::DrawGfxQuad;
using testsupport::GfxHex;
using testsupport::GfxNear;
using testsupport::GfxTestDevice;
using testsupport::MakeGfxQuad;

// Texture times diffuse, no blending, no depth test: what a draw writes is what it samples.
void PlainStates(gfx::Device* d) {
  d->setRenderState(RenderState::AlphaBlendEnable, 0);
  d->setRenderState(RenderState::ZEnable, 0);
  // With culling off, the winding of a quad cannot make it vanish.
  d->setRenderState(RenderState::CullMode, static_cast<uint32_t>(gfx::CullMode::None));
  // A white diffuse leaves the texel as it is. With no texture bound the texture argument counts
  // as white, so the same states draw plain coloured quads.
  d->setTextureStageState(0, StageState::ColorOp, static_cast<uint32_t>(gfx::StageOp::Modulate));
  d->setTextureStageState(0, StageState::ColorArg1, static_cast<uint32_t>(gfx::StageArg::Texture));
  d->setTextureStageState(0, StageState::ColorArg2, static_cast<uint32_t>(gfx::StageArg::Diffuse));
  d->setTextureStageState(0, StageState::AlphaOp, static_cast<uint32_t>(gfx::StageOp::Modulate));
  d->setTextureStageState(0, StageState::AlphaArg1, static_cast<uint32_t>(gfx::StageArg::Texture));
  d->setTextureStageState(0, StageState::AlphaArg2, static_cast<uint32_t>(gfx::StageArg::Diffuse));
  // Point sampling returns one texel unmixed, so results can be compared with texel values.
  // Clamping keeps coordinates just outside 0..1, such as the 1.125 used below, from wrapping
  // round to the opposite edge.
  d->setSamplerState(0, gfx::SamplerState::MagFilter, static_cast<uint32_t>(gfx::TextureFilterType::Point));
  d->setSamplerState(0, gfx::SamplerState::MinFilter, static_cast<uint32_t>(gfx::TextureFilterType::Point));
  d->setSamplerState(0, gfx::SamplerState::AddressU, static_cast<uint32_t>(gfx::TextureAddress::Clamp));
  d->setSamplerState(0, gfx::SamplerState::AddressV, static_cast<uint32_t>(gfx::TextureAddress::Clamp));
}

// Gives each test a device of its own, so render states and bindings do not carry over between
// tests. The device is made as a member, before SetUp, which therefore has only to report whether
// that worked.
class GfxDevice : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dev.ok()) << dev.error(); }
  // Tests index the back buffer by this width: pixel (x, y) is at y * 64 + x.
  GfxTestDevice dev{64, 64};
};

TEST_F(GfxDevice, EveryTextureFormatSamplesAsItStores) {
  // Sixteen texels for a 4 x 4 image, which is exactly one block in the DXT formats. The list has
  // full, partial and zero alpha, so formats that drop or shorten alpha are exercised too.
  const std::vector<uint32_t> colours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0x00000000, 0xFF808080,
                                         0xC0402010, 0x40C08040, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF,
                                         0x00000000, 0xFF808080, 0xC0402010, 0x40C08040};
  const Format kFormats[] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::A4R4G4B4, Format::A1R5G5B5,
                             Format::X1R5G5B5, Format::R5G6B5,   Format::A8,       Format::R8G8B8,
                             Format::L8,       Format::DXT1,     Format::DXT3,     Format::DXT5};
  gfx::Device* d = dev.device();
  gfx::Texture* target = dev.MakeTarget(4, 4);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(d->setRenderTarget(0, target->surface()), gfx::kResultOk);
  PlainStates(d);
  for (Format f : kFormats) {
    SCOPED_TRACE(static_cast<int>(f));
    // What the format can hold of the colours.
    std::vector<uint8_t> stored(gfx::FormatImageBytes(f, 4, 4));
    // The expected picture goes through the format and back on the CPU. Comparing with the
    // original colours would fail wherever a format cannot hold them, such as alpha in R5G6B5.
    ASSERT_TRUE(gfx::EncodeFromArgb(f, colours.data(), 4, 4, stored.data(), gfx::FormatRowPitch(f, 4)));
    std::vector<uint32_t> expected(16);
    ASSERT_TRUE(gfx::DecodeToArgb(f, stored.data(), gfx::FormatRowPitch(f, 4), 4, 4, expected.data()));

    gfx::Texture* t = dev.MakeTexture(4, 4, colours, f);
    ASSERT_NE(t, nullptr);
    // A colour that is not in the list, so a pixel the quad missed does not pass for a sampled
    // one.
    d->clear(gfx::kClearTarget, 0x12345678, 1.0f, 0);
    d->setTexture(0, t);
    // Texel centres at pixel centres: u from 0.5/4 at x = 0 to 4.5/4 at x = 4... drawn 1:1.
    ASSERT_EQ(DrawGfxQuad(d, MakeGfxQuad(0, 0, 4, 4, 0xFFFFFFFF, 0.125f, 0.125f, 1.125f, 1.125f)), gfx::kResultOk);
    d->setTexture(0, nullptr);
    std::vector<uint32_t> px = dev.Read(target->surface());
    // Compared with a tolerance because the GPU may round differently from the CPU when it widens
    // channels or blends block colours.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(GfxNear(px[i], expected[i])) << i << ": " << GfxHex(px[i]) << " vs " << GfxHex(expected[i]);
    t->release();
  }
  d->setRenderTarget(0, nullptr);
  target->release();
}

TEST_F(GfxDevice, PerspectiveQuadsInterpolateInScreenSpaceCorrectly) {
  gfx::Device* d = dev.device();
  gfx::Texture* target = dev.MakeTarget(40, 4);
  gfx::Texture* t = dev.MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF});
  ASSERT_TRUE(target && t);
  d->setRenderTarget(0, target->surface());
  PlainStates(d);
  d->clear(gfx::kClearTarget, 0, 1.0f, 0);
  d->setTexture(0, t);
  // Left edge at w = 1, right edge at w = 4 (rhw 0.25): u = 0.5 lies at 80 % of the
  // width, not halfway.
  testsupport::GfxQuad q = MakeGfxQuad(0, 0, 40, 4, 0xFFFFFFFF, 0, 0, 1, 1);
  // Vertices 1 and 3 are the right edge, and rhw is 1 / w. At a fraction s of the width, u = 0.25s
  // / (1 - 0.75s), which reaches 0.5 at s = 0.8, or x = 32 of 40.
  q.v[1].rhw = q.v[3].rhw = 0.25f;
  ASSERT_EQ(DrawGfxQuad(d, q), gfx::kResultOk);
  d->setTexture(0, nullptr);
  std::vector<uint32_t> px = dev.Read(target->surface());
  for (int y = 0; y < 4; ++y) {
    // Without perspective the colour would change at x = 20, so pixels 20..30 are the ones that
    // tell the two apart. Pixels 31 and 32 lie at the change itself and are left unchecked.
    for (int x = 0; x <= 30; ++x) EXPECT_EQ(px[y * 40 + x], 0xFFFF0000u) << x << "," << y;
    for (int x = 33; x < 40; ++x) EXPECT_EQ(px[y * 40 + x], 0xFF0000FFu) << x << "," << y;
  }
  d->setRenderTarget(0, nullptr);
  target->release();
  t->release();
}

TEST_F(GfxDevice, DepthTestsAgainstTheClearedBuffer) {
  gfx::Device* d = dev.device();
  PlainStates(d);
  // PlainStates switches the depth test off, so it has to be switched on after that call.
  d->setRenderState(RenderState::ZEnable, 1);
  d->setRenderState(RenderState::ZWriteEnable, 1);
  d->setRenderState(RenderState::ZFunc, static_cast<uint32_t>(gfx::CompareFunc::LessEqual));
  d->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
  // All four corners get the same z, so the whole quad lies at one depth and pixel (0, 0) can
  // speak for it.
  auto quad = [&](float z, uint32_t colour) {
    testsupport::GfxQuad q = MakeGfxQuad(0, 0, 8, 8, colour);
    for (auto& v : q.v) v.z = z;
    return DrawGfxQuad(d, q);
  };
  ASSERT_EQ(quad(1.0f, 0xFFFFFFFF), gfx::kResultOk);  // equal to the cleared depth passes
  EXPECT_EQ(dev.ReadBackBuffer()[0], 0xFFFFFFFFu);
  // Nearer than 1.0, so it passes and also writes 0.25 as the depth the following quads are tested
  // against.
  quad(0.25f, 0xFFFF0000);
  quad(0.75f, 0xFF00FF00);  // behind: stays red
  EXPECT_EQ(dev.ReadBackBuffer()[0], 0xFFFF0000u);
  // Changes the comparison but keeps the stored 0.25, so the next quad at that same depth must now
  // fail where LessEqual would have let it through.
  d->setRenderState(RenderState::ZFunc, static_cast<uint32_t>(gfx::CompareFunc::Less));
  quad(0.25f, 0xFF0000FF);  // equal is not less
  EXPECT_EQ(dev.ReadBackBuffer()[0], 0xFFFF0000u);
  quad(0.1f, 0xFF0000FF);
  EXPECT_EQ(dev.ReadBackBuffer()[0], 0xFF0000FFu);
}

TEST_F(GfxDevice, ADrawSamplingItsOwnTargetSeesThePictureBeforeTheDraw) {
  gfx::Device* d = dev.device();
  gfx::Texture* target = dev.MakeTarget(8, 1);
  ASSERT_NE(target, nullptr);
  d->setRenderTarget(0, target->surface());
  PlainStates(d);
  d->clear(gfx::kClearTarget, 0xFFFF0000, 1.0f, 0);
  // The arguments are x, y, width and height: this covers pixels 4..7.
  DrawGfxQuad(d, MakeGfxQuad(4, 0, 4, 1, 0xFF0000FF));  // left red, right blue
  d->setTexture(0, target);
  // The target drawn over itself, mirrored.
  ASSERT_EQ(DrawGfxQuad(d, MakeGfxQuad(0, 0, 8, 1, 0xFFFFFFFF, 0.9375f, 0.5f, -0.0625f, 0.5f)), gfx::kResultOk);
  d->setTexture(0, nullptr);
  std::vector<uint32_t> px = dev.Read(target->surface());
  for (int x = 0; x < 4; ++x) EXPECT_EQ(px[x], 0xFF0000FFu) << x;
  for (int x = 4; x < 8; ++x) EXPECT_EQ(px[x], 0xFFFF0000u) << x;
  d->setRenderTarget(0, nullptr);
  target->release();
}

TEST_F(GfxDevice, TheBoundTargetIsNamedWithoutAReference) {
  gfx::Device* d = dev.device();
  gfx::Texture* target = dev.MakeTarget(8, 1);
  ASSERT_NE(target, nullptr);
  gfx::Surface* back = nullptr;
  // getBackBuffer hands out a counted reference, which is released at the end of the test.
  ASSERT_EQ(d->getBackBuffer(&back), gfx::kResultOk);
  EXPECT_EQ(d->boundRenderTarget(0), back);
  // An empty slot and an index out of range, negative or too large, both answer null, so callers
  // need no range check of their own.
  EXPECT_EQ(d->boundRenderTarget(1), nullptr);
  EXPECT_EQ(d->boundRenderTarget(-1), nullptr);
  EXPECT_EQ(d->boundRenderTarget(99), nullptr);
  d->setRenderTarget(0, target->surface());
  // Read after binding, so whatever the binding itself holds is already part of the baseline.
  const uint32_t refs = target->refCount();
  EXPECT_EQ(d->boundRenderTarget(0), target->surface());
  EXPECT_EQ(target->refCount(), refs);
  gfx::Surface* got = nullptr;
  ASSERT_EQ(d->getRenderTarget(0, &got), gfx::kResultOk);  // the counted query agrees
  EXPECT_EQ(got, target->surface());
  // The surface's reference shows up in the texture's count, so holding the surface keeps the
  // texture as well. The release that follows returns the extra one.
  EXPECT_EQ(target->refCount(), refs + 1);
  got->release();
  // The back buffer is bound again before the test gives up its own reference to the target.
  d->setRenderTarget(0, back);
  EXPECT_EQ(d->boundRenderTarget(0), back);
  back->release();
  target->release();
}

TEST_F(GfxDevice, TextureFilledOnAnotherThreadDraws) {
  gfx::Device* d = dev.device();
  gfx::Texture* t = nullptr;
  std::thread loader([&] {
    gfx::Texture* made = nullptr;
    // A failure leaves t null, and the test thread reports it after the join; an ASSERT in here
    // would end the lambda and not the test.
    if (gfx::Failed(d->createTexture(4, 4, 1, 0, Format::A8R8G8B8, gfx::Pool::Managed, &made))) return;
    gfx::LockedRect lr;
    if (gfx::Succeeded(made->lockRect(0, &lr, nullptr, 0))) {
      for (int y = 0; y < 4; ++y) {
        // The pitch is in bytes, so the row is found with a byte pointer before the cast to 32-bit
        // pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
        for (int x = 0; x < 4; ++x) row[x] = y < 2 ? 0xFF00FF00u : 0xFFFF00FFu;
      }
      made->unlockRect(0);
    }
    t = made;
  });
  // The join must come before t is read: it makes the loader's writes to the pointer and the
  // pixels visible here. Creating and filling may happen on another thread, while drawing stays on
  // this one.
  loader.join();
  ASSERT_NE(t, nullptr);
  PlainStates(d);
  d->clear(gfx::kClearTarget, 0xFF000000, 1.0f, 0);
  d->setTexture(0, t);
  DrawGfxQuad(d, MakeGfxQuad(0, 0, 4, 4, 0xFFFFFFFF, 0.125f, 0.125f, 1.125f, 1.125f));
  d->setTexture(0, nullptr);
  std::vector<uint32_t> px = dev.ReadBackBuffer();
  // Rows 0 and 1 are green, rows 2 and 3 magenta; one corner of each half is enough to show that
  // both arrived in the right order.
  EXPECT_EQ(px[0], 0xFF00FF00u);
  EXPECT_EQ(px[3 * 64 + 3], 0xFFFF00FFu);
  t->release();
}

TEST_F(GfxDevice, EvictedAndChangedTexturesAreUploadedAgain) {
  gfx::Device* d = dev.device();
  // With a single texel, the texture coordinates of the quad cannot affect the result.
  gfx::Texture* t = dev.MakeTexture(1, 1, {0xFF112233});
  ASSERT_NE(t, nullptr);
  PlainStates(d);
  d->setTexture(0, t);
  // The texture stays bound across the eviction and the change, so the device has to notice at the
  // draw itself that its copy is gone or stale, without a new setTexture.
  auto drawn = [&] {
    DrawGfxQuad(d, MakeGfxQuad(0, 0, 2, 2, 0xFFFFFFFF));
    return dev.ReadBackBuffer()[0];
  };
  EXPECT_EQ(drawn(), 0xFF112233u);
  d->evictManagedResources();
  EXPECT_EQ(drawn(), 0xFF112233u);
  const uint32_t changed = 0xFF445566;
  // Changes the pixels behind the binding. Showing 0xFF112233 again would mean that the earlier
  // upload was reused.
  gfx::WriteSurfacePixels(t->surface(), &changed);
  EXPECT_EQ(drawn(), 0xFF445566u);
  d->setTexture(0, nullptr);
  t->release();
}

TEST_F(GfxDevice, SurfacesCopyBetweenTheCpuAndTheGpu) {
  gfx::Device* d = dev.device();
  gfx::Texture* cpu = dev.MakeTexture(2, 2, {0xFF010203, 0x80040506, 0xFF070809, 0x000A0B0C});
  gfx::Texture* target = dev.MakeTarget(4, 2);
  gfx::Texture* back = nullptr;
  ASSERT_EQ(d->createTexture(4, 2, 1, 0, Format::A8R8G8B8, gfx::Pool::SystemMem, &back), gfx::kResultOk);
  ASSERT_TRUE(cpu && target);
  // A 2 x 2 source in a 4 x 2 target fills the left half and is not stretched. The right half is
  // expected to be zero although nothing clears it, so the test also relies on a new target
  // starting empty.
  ASSERT_EQ(d->copySurface(cpu->surface(), target->surface()), gfx::kResultOk);
  // The way back, from the target into system memory, where the pixels are compared exactly, alpha
  // included.
  ASSERT_EQ(d->copySurface(target->surface(), back->surface()), gfx::kResultOk);
  std::vector<uint32_t> px = dev.Read(back->surface());
  const std::vector<uint32_t> expected = {0xFF010203, 0x80040506, 0, 0, 0xFF070809, 0x000A0B0C, 0, 0};
  EXPECT_EQ(px, expected);
  cpu->release();
  target->release();
  back->release();
}

// The fixed-function stage on the CPU: channel c (0 blue .. 3 alpha) of texture t,
// diffuse d and specular s, as the device defines it.
struct StageCase {
  // Values as ExpectedStage reads them. Ops: 1 off, 2 first argument, 3 second argument, 4
  // product, 5 and 6 product times two and four, 7 sum. Arguments: 0 diffuse, 2 texture, 4
  // specular.
  uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  bool textured, specularOn;
  uint32_t specular;
  bool alphaTest = false;
  // The default comparison, 8, lets every pixel through.
  uint32_t alphaFunc = 8, alphaRef = 0;
};

// Computes one pixel in floats, in this order: stage, clamp, specular, alpha test, packing. For
// texel 0xC0604020 times diffuse 0x80FF8040, op 4 gives 0x60602008; adding specular 0x00102030
// makes it 0x60704038. A pixel the alpha test rejects returns clearColour, as the target then
// keeps what the clear put there.
uint32_t ExpectedStage(const StageCase& k, uint32_t t, uint32_t d, uint32_t clearColour) {
  auto ch = [](uint32_t c, int i) { return static_cast<float>((c >> (8 * i)) & 0xFF) / 255.0f; };
  auto arg = [&](uint32_t a, int i) {
    // The low three bits choose the source; higher bits are ignored. A stage without a texture
    // reads 1.0 in all channels.
    a &= 7;
    return a == 2 ? (k.textured ? ch(t, i) : 1.0f) : a == 4 ? ch(k.specular, i) : ch(d, i);
  };
  auto op = [](uint32_t o, float a1, float a2) {
    switch (o) {
      case 2: return a1;
      case 3: return a2;
      case 5: return a1 * a2 * 2.0f;
      case 6: return a1 * a2 * 4.0f;
      case 7: return a1 + a2;
      default: return a1 * a2;
    }
  };
  float out[4];
  for (int i = 0; i < 4; ++i) out[i] = ch(d, i);
  // A colour op of 1 turns off the whole stage, alpha included, and leaves the diffuse colour. An
  // alpha op of 1 on its own leaves just the diffuse alpha.
  if (k.colorOp != 1) {
    for (int i = 0; i < 3; ++i) out[i] = op(k.colorOp, arg(k.colorArg1, i), arg(k.colorArg2, i));
    if (k.alphaOp != 1) out[3] = op(k.alphaOp, arg(k.alphaArg1, 3), arg(k.alphaArg2, 3));
  }
  // The clamp comes before the specular sum and the alpha test. Alpha 0xC0 x 0x80 x 4 is about
  // 1.51 and becomes 1.0, so it equals a reference of 255 and does not exceed it.
  for (float& v : out) v = std::min(1.0f, std::max(0.0f, v));
  if (k.specularOn)
    for (int i = 0; i < 3; ++i) out[i] = std::min(1.0f, out[i] + ch(k.specular, i));
  if (k.alphaTest) {
    // Rounded to a whole step of 255 so that the equality tests are exact: 0xC0 x 0x80 gives 96.4,
    // compared as 96, which is 0x60.
    float a = std::floor(out[3] * 255.0f + 0.5f), ref = static_cast<float>(k.alphaRef);
    // Indexed by the comparison number; a value above 8 uses entry 8 and passes, as does 0.
    const bool pass[9] = {true, false, a < ref, a == ref, a <= ref, a > ref, a != ref, a >= ref, true};
    if (!pass[k.alphaFunc <= 8 ? k.alphaFunc : 8]) return clearColour;
  }
  uint32_t c = 0;
  for (int i = 0; i < 4; ++i) c |= static_cast<uint32_t>(std::lround(out[i] * 255.0f)) << (8 * i);
  return c;
}

// Every op with each argument kind, with and without a texture and a specular colour,
// and the alpha test after ops that leave the range: more settings than the device
// makes programs for, so both its own programs and the generic one draw.
TEST_F(GfxDevice, TextureStageSettingsDrawAsTheStageDefinesThem) {
  const uint32_t kTexel = 0xC0604020, kDiffuse = 0x80FF8040, kClear = 0x12345678;
  std::vector<StageCase> cases;
  // Op 8 has no branch of its own in ExpectedStage and is expected to multiply like op 4.
  for (uint32_t op = 1; op <= 8; ++op) {
    cases.push_back({op, 2, 0, op, 2, 0, true, true, 0x00102030});
    cases.push_back({op, 4, 2, op, 0, 4, false, true, 0x40000000});  // specular alpha only: nothing added
    cases.push_back({op, 0, 4, op, 4, 2, true, false, 0xFF302010});
  }
  // Both rows put alpha exactly on the reference, where a comparison wrong by one step shows: 3, 4
  // and 7 pass, 2, 5 and 6 fail. 9 lies past the last comparison and must pass like 8.
  for (uint32_t func = 1; func <= 9; ++func) {
    cases.push_back({6, 2, 0, 6, 2, 0, true, false, 0, true, func, 255});  // alpha 0xC0 x 0x80 x 4: clamped to 255
    cases.push_back({4, 2, 0, 4, 2, 0, true, false, 0, true, func, 0x60});  // alpha 0x60
  }
  gfx::Device* d = dev.device();
  gfx::Texture* target = dev.MakeTarget(4, 4);
  gfx::Texture* tex = dev.MakeTexture(1, 1, {kTexel});
  ASSERT_TRUE(target && tex);
  d->setRenderTarget(0, target->surface());
  PlainStates(d);
  for (const StageCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "ops " << k.colorOp << "/" << k.alphaOp << " args " << k.colorArg1 << ","
                                      << k.colorArg2 << " tex " << k.textured << " specular " << k.specularOn << " "
                                      << GfxHex(k.specular) << " alpha test " << k.alphaTest << " func "
                                      << k.alphaFunc);
    // The device keeps its states between draws, so each case sets all of them and inherits
    // nothing from the one before.
    d->setTextureStageState(0, StageState::ColorOp, k.colorOp);
    d->setTextureStageState(0, StageState::ColorArg1, k.colorArg1);
    d->setTextureStageState(0, StageState::ColorArg2, k.colorArg2);
    d->setTextureStageState(0, StageState::AlphaOp, k.alphaOp);
    d->setTextureStageState(0, StageState::AlphaArg1, k.alphaArg1);
    d->setTextureStageState(0, StageState::AlphaArg2, k.alphaArg2);
    d->setRenderState(RenderState::SpecularEnable, k.specularOn ? 1 : 0);
    d->setRenderState(RenderState::AlphaTestEnable, k.alphaTest ? 1 : 0);
    d->setRenderState(RenderState::AlphaFunc, k.alphaFunc);
    d->setRenderState(RenderState::AlphaRef, k.alphaRef);
    d->setTexture(0, k.textured ? tex : nullptr);
    // Cleared for each case, so a pixel rejected by the alpha test shows kClear and not the
    // previous result.
    d->clear(gfx::kClearTarget, kClear, 1.0f, 0);
    testsupport::GfxQuad q = MakeGfxQuad(0, 0, 4, 4, kDiffuse);
    for (auto& v : q.v) v.specular = k.specular;
    ASSERT_EQ(DrawGfxQuad(d, q), gfx::kResultOk);
    const uint32_t want = ExpectedStage(k, kTexel, kDiffuse, kClear);
    // Pixel (1, 1) of the four-wide target, away from the quad's edges.
    const uint32_t got = dev.Read(target->surface())[5];
    EXPECT_TRUE(GfxNear(got, want)) << GfxHex(got) << " vs " << GfxHex(want);
  }
  d->setTexture(0, nullptr);
  d->setRenderTarget(0, nullptr);
  target->release();
  tex->release();
}

TEST_F(GfxDevice, RefusesWhatItCannotDraw) {
  gfx::Device* d = dev.device();
  testsupport::GfxQuad q = MakeGfxQuad(0, 0, 4, 4, 0xFFFFFFFF);
  // drawIndexedUP is called directly here, so the test sets the vertex format itself.
  d->setVertexFormat(gfx::kFvfScreenVertex);
  q.indices[5] = 4;  // past the four vertices
  EXPECT_EQ(d->drawIndexedUP(gfx::PrimitiveType::TriangleList, 0, 4, 2, q.indices, q.v, 32), gfx::kErrInvalidCall);
  // Makes the indices valid again, so the next refusal can come from the stride alone: 28 bytes
  // where the same call passes 32 for a vertex.
  q.indices[5] = 1;
  EXPECT_EQ(d->drawIndexedUP(gfx::PrimitiveType::TriangleList, 0, 4, 2, q.indices, q.v, 28), gfx::kErrInvalidCall);
  EXPECT_EQ(d->setRenderTarget(0, nullptr), gfx::kErrInvalidCall);
  gfx::Texture* plain = dev.MakeTexture(1, 1, {0});
  // The texture was not made as a target, so its surface cannot be bound as one, even in slot 1.
  EXPECT_EQ(d->setRenderTarget(1, plain->surface()), gfx::kErrInvalidCall);
  plain->release();
  gfx::Result fromThread = gfx::kResultOk;
  // The arguments are valid this time, so the thread is the one reason left to refuse. fromThread
  // starts as kResultOk and has to be overwritten.
  std::thread other([&] { fromThread = d->drawIndexedUP(gfx::PrimitiveType::TriangleList, 0, 4, 2, q.indices, q.v, 32); });
  other.join();
  EXPECT_EQ(fromThread, gfx::kErrWrongThread);
}

TEST(GfxPresent, CapturesTheListedFramesAtTheBackBufferSize) {
  // Declared before the device, as are the options, so both outlive it: locals are destroyed in
  // reverse order.
  testsupport::TempDir tmp;
  gfx::CaptureOptions capture;
  capture.frames = {0, 2, 7};
  capture.dir = tmp / "shots";
  GfxTestDevice dev(32, 24, &capture);
  ASSERT_TRUE(dev.ok()) << dev.error();
  const uint32_t colours[3] = {0xFF102030, 0xFF405060, 0xFF708090};
  for (uint32_t c : colours) {
    dev.device()->clear(gfx::kClearTarget, c, 1.0f, 0);
    // With -1 the device numbers the frames itself, from 0: the three presents are frames 0, 1 and
    // 2, and frame 1 is not on the list.
    ASSERT_EQ(dev.device()->present(-1), gfx::kResultOk);
  }
  dev.device()->clear(gfx::kClearTarget, 0xFFA0B0C0, 1.0f, 0);
  // The caller names the frame here. This is the fourth present, yet the file must carry the
  // number 7.
  dev.device()->present(7);
  struct Expect {
    const char* name;
    bool exists;
    uint32_t colour;
  };
  const Expect kFiles[] = {{"frame-000000.png", true, colours[0]},
                           {"frame-000001.png", false, 0},
                           {"frame-000002.png", true, colours[2]},
                           {"frame-000007.png", true, 0xFFA0B0C0}};
  for (const Expect& e : kFiles) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    bool read = testsupport::GfxReadPng(tmp / "shots/" + e.name, &w, &h, &px);
    EXPECT_EQ(read, e.exists) << e.name;
    if (!read || !e.exists) continue;
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(px[0], e.colour) << e.name;
    // The first and last pixel together show that the clear colour fills the image from corner to
    // corner.
    EXPECT_EQ(px.back(), e.colour) << e.name;
  }
}

// Without drawing, clears and draws leave the back buffer as it was and still answer
// as they would; bad calls are still refused.
TEST(GfxPresent, WithoutDrawingNothingReachesTheBackBuffer) {
  // The pass with drawing on is the control: it shows that the same calls do change the pixels
  // when they are allowed to.
  for (bool drawing : {true, false}) {
    gfx::CaptureOptions options;
    options.drawing = drawing;
    GfxTestDevice dev(8, 8, &options);
    ASSERT_TRUE(dev.ok()) << dev.error();
    gfx::Device* d = dev.device();
    gfx::Surface* back = nullptr;
    ASSERT_EQ(d->getBackBuffer(&back), gfx::kResultOk);
    // Read beforehand, so the test assumes nothing about what a new back buffer contains.
    const uint32_t before = dev.Read(back)[0];
    EXPECT_EQ(d->clear(gfx::kClearTarget, 0xFF2040C0, 1.0f, 0), gfx::kResultOk);
    d->setVertexFormat(gfx::kFvfScreenVertex);
    testsupport::GfxQuad q = MakeGfxQuad(0, 0, 4, 4, 0xFFE0A000);
    EXPECT_EQ(DrawGfxQuad(d, q), gfx::kResultOk);
    q.indices[5] = 4;  // past the four vertices
    // The arguments are still checked when nothing is drawn, so a faulty caller is noticed in
    // either mode.
    EXPECT_EQ(d->drawIndexedUP(gfx::PrimitiveType::TriangleList, 0, 4, 2, q.indices, q.v, 32), gfx::kErrInvalidCall);
    EXPECT_EQ(d->present(-1), gfx::kResultOk);
    const std::vector<uint32_t> px = dev.Read(back);
    if (drawing) {
      EXPECT_TRUE(GfxNear(px[0], 0xFFE0A000)) << GfxHex(px[0]);
      // Pixel 63 is (7, 7), outside the 4 x 4 quad, so it shows the clear, while pixel 0 shows the
      // quad.
      EXPECT_TRUE(GfxNear(px[63], 0xFF2040C0)) << GfxHex(px[63]);
    } else {
      EXPECT_EQ(px[0], before) << GfxHex(px[0]);
      EXPECT_EQ(px[63], before) << GfxHex(px[63]);
    }
    back->release();
  }
}

TEST(GfxPresent, FixedClockAdvancesOneFramePerPresentWithoutWaiting) {
  GfxTestDevice dev(16, 16);
  ASSERT_TRUE(dev.ok()) << dev.error();
  host::SetFixedClock(true);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 30; ++i) dev.device()->present(-1);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Thirty presents must give exactly 30, so the count has to start at zero when the fixed clock
  // is switched on. It is read before the clock is switched off.
  EXPECT_EQ(host::FixedFrameCount(), 30u);
  // The clock is not tied to this device and would stay fixed for later tests. The checks around
  // it are EXPECTs, so a failure cannot skip this call.
  host::SetFixedClock(false);
  EXPECT_LT(seconds, 30.0 / 60.0);  // thirty real frames would take half a second
}

TEST(GfxPresent, PresentsComeAtMostSixtyTimesASecond) {
  GfxTestDevice dev(16, 16);
  ASSERT_TRUE(dev.ok()) << dev.error();
  // Presented before the timing starts, so that the six measured frames each follow an earlier
  // one.
  dev.device()->present(-1);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) dev.device()->present(-1);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Six frames at sixty a second take 0.1 s; 6 * 0.0166 = 0.0996 leaves a little room for timer
  // rounding. There is no upper limit, as a busy machine may take longer.
  EXPECT_GE(seconds, 6 * 0.0166);
}

}  // namespace
