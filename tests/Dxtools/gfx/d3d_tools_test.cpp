// Texture handles, creation, locks, masks and the device wrapper's small services.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "app/AppFrame.h"
#include "gfx/test_hooks.h"
#include "host/clock.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

using gfx::Format;
using testsupport::GfxMakeBmp;
using testsupport::GfxMakePng;

// Exercises texture creation, locking, image loading, copying and presenting on a recording
// graphics device, then checks the results through descriptors, pixels read back, reference and
// allocation counters, or recorded calls. A texture handle points to a wrapper pointer, so a
// handle can exist while its wrapper is null, and several tests depend on that difference. The
// fixture is built anew for each test, but globals such as the frame counter, the clock mode and
// the text canvas outlive it, so tests that change them put them back. Failure hooks are likewise
// set back to zero after use. The table tests at the end need no device.
class D3DTools : public ::testing::Test {
 protected:
  // The whole level 0 of a handle as ARGB words.
  std::vector<uint32_t> Pixels(TextureHandle h) {
    // Rows are as wide as the allocation, not the used size, so pixel (x, y) is at y * desc.width
    // + x. The handle and its wrapper must both be non-null, because both are dereferenced here.
    std::vector<uint32_t> px;
    D3DDevice->readSurface((*h)->surface, &px);
    return px;
  }
  testsupport::GfxRecordingGraphics g;
};

// Each side is rounded up on its own to a power of two, with 16 as the smallest, while the
// requested size is kept as the used size.
TEST_F(D3DTools, TexturesAreAllocatedAtPowersOfTwoFromSixteen) {
  struct Case {
    int w, h, aw, ah;
  };
  // 640 x 480 becomes 1024 x 512, and 17 beside 16 becomes 32 beside 16 in either order, so one
  // side does not pull the other up. 512 is already a power of two and stays.
  const Case kCases[] = {{640, 480, 1024, 512}, {17, 16, 32, 16}, {1, 1, 16, 16}, {16, 17, 16, 32}, {512, 512, 512, 512}};
  for (const Case& c : kCases) {
    TextureHandle t = CreateTexture(c.w, c.h, Format::A8R8G8B8);
    ASSERT_NE(t, nullptr);
    TextureWrapper* w = *t;
    EXPECT_EQ(w->desc.width, c.aw) << c.w;
    EXPECT_EQ(w->desc.height, c.ah) << c.h;
    EXPECT_EQ(w->usedWidth, c.w);
    EXPECT_EQ(w->usedHeight, c.h);
    // The reciprocal belongs to the allocation: a 640 wide texture gets 1/1024, so multiplying a
    // pixel position by it gives a coordinate in the allocated texture.
    EXPECT_FLOAT_EQ(w->invWidth, 1.0f / c.aw);
    EXPECT_EQ(w->desc.pool, gfx::Pool::Managed);
    FreeTexture(t);
  }
  TextureHandle rt = CreateRenderTarget(640, 480, Format::X8R8G8B8);
  EXPECT_EQ((*rt)->desc.usage & gfx::kUsageRenderTarget, gfx::kUsageRenderTarget);
  TextureHandle sys = CreateSystemMemTexture(10, 10, Format::A8R8G8B8);
  EXPECT_EQ((*sys)->desc.pool, gfx::Pool::SystemMem);
  // This is a bare texture without a handle, so the test owns the reference and gives it back with
  // release instead of FreeTexture.
  gfx::Texture* raw = CreateD3DTexture(8, 8, 0, Format::Unknown, gfx::Pool::Managed);
  EXPECT_EQ(raw->desc().format, Format::A8R8G8B8);  // format 0 means A8R8G8B8
  raw->release();
  FreeTexture(rt);
  FreeTexture(sys);
}

// Creating a render target replaces the bound depth buffer when that is too small for the target's
// allocated size. Here 640 x 480 is too small for 1024 x 512, while the later 256 x 256 target
// fits and leaves it alone.
TEST_F(D3DTools, RenderTargetsGrowTheDepthBufferButNeverShrinkIt) {
  gfx::Surface* depth = nullptr;
  ASSERT_EQ(g.device.createDepthStencilSurface(640, 480, Format::D16, &depth), gfx::kResultOk);
  g.device.setDepthStencilSurface(depth);
  depth->release();
  // The getter hands out a counted reference, so it is released on every call. The descriptor is
  // copied first because the surface must not be read after the release.
  auto depthSize = [&] {
    gfx::Surface* d = nullptr;
    g.device.getDepthStencilSurface(&d);
    gfx::SurfaceDesc desc = d->desc();
    d->release();
    return std::make_pair(desc.width, desc.height);
  };
  TextureHandle scene = CreateRenderTarget(640, 480, Format::X8R8G8B8);  // 1024 x 512
  EXPECT_EQ(depthSize(), std::make_pair(1024, 512));
  TextureHandle small = CreateRenderTarget(256, 256, Format::A8R8G8B8);
  EXPECT_EQ(depthSize(), std::make_pair(1024, 512));
  TextureHandle plain = CreateTexture(2048, 2048, Format::A8R8G8B8);  // no render target: no depth
  EXPECT_EQ(depthSize(), std::make_pair(1024, 512));
  FreeTexture(scene);
  FreeTexture(small);
  FreeTexture(plain);
}

// A handle counts as one live texture and one block even when it wraps nothing, and freeing it
// takes both counts back. Freeing a null handle changes neither.
TEST_F(D3DTools, HandlesAreCountedWithOrWithoutATexture) {
  int live = LiveTextureCount, blocks = LiveBlockCount;
  TextureHandle empty = WrapTexture(nullptr, 5, 5);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(*empty, nullptr);
  EXPECT_EQ(LiveTextureCount, live + 1);
  EXPECT_EQ(LiveBlockCount, blocks + 1);
  // Zero is the answer for a handle without a texture and for no handle at all, so callers can ask
  // without checking first.
  EXPECT_EQ(GetTexturePitch(empty), 0);
  EXPECT_EQ(GetTexturePitch(nullptr), 0);
  FreeTexture(empty);
  FreeTexture(nullptr);
  EXPECT_EQ(LiveTextureCount, live);
  EXPECT_EQ(LiveBlockCount, blocks);

  // The wrapper takes the caller's reference; a used size below 1 is the allocation's.
  gfx::Texture* t = CreateD3DTexture(40, 20, 0, Format::A8R8G8B8, gfx::Pool::Managed);
  TextureHandle h = WrapTexture(t, 0, 0);
  // With a used size of 0 x 0 the wrapper falls back to the allocation, which is 40 x 20 rounded
  // up to 64 x 32.
  EXPECT_EQ((*h)->usedWidth, 64);
  EXPECT_EQ((*h)->usedHeight, 32);
  // Counted while the handle still holds the texture. Wrapping took over the test's reference, so
  // freeing the handle destroys the object and a release here would be one too many.
  int objects = gfx::LiveTextureObjects();
  FreeTexture(h);
  EXPECT_EQ(gfx::LiveTextureObjects(), objects - 1);
}

// Only the "not available" result is retried. Five such failures cost six attempts, out of memory
// ends it after one, and endless failures stop at 1002: the first attempt and 1001 retries.
TEST_F(D3DTools, CreationRetriesWhileTheDeviceIsBusyAndGivesUpBounded) {
  host::SetFixedClock(true);  // the 1 ms pauses return at once
  struct Case {
    const char* what;
    int failures;
    gfx::Result result;
    bool made;
    int attempts;
  };
  const Case kCases[] = {
      {"busy five times", 5, gfx::kErrNotAvailable, true, 6},
      {"another failure ends it", 3, gfx::kResultOutOfMemory, false, 1},
      {"busy for ever", 5000, gfx::kErrNotAvailable, false, 1002},
  };
  for (const Case& c : kCases) {
    // The attempt counter runs on across cases, so each case compares the difference.
    int before = gfx::testing::TextureCreationAttempts();
    gfx::testing::FailNextTextureCreations(c.failures, c.result);
    TextureHandle h = CreateTexture(16, 16, Format::A8R8G8B8);
    // Failures that were not used up must be cancelled, or they would hit the next creation. The
    // out of memory case uses one of its three and leaves two.
    gfx::testing::FailNextTextureCreations(0, gfx::kResultOk);
    EXPECT_EQ(h != nullptr, c.made) << c.what;
    EXPECT_EQ(gfx::testing::TextureCreationAttempts() - before, c.attempts) << c.what;
    FreeTexture(h);
  }
  // The loop uses EXPECT and not ASSERT, so this restore is reached even when a check fails.
  host::SetFixedClock(false);
}

// A lock of a rectangle returns the address of its top left pixel, but stepping down a row still
// takes the pitch of the whole allocation.
TEST_F(D3DTools, LocksHandOutTheRectanglesFirstPixelAndTheAllocationPitch) {
  TextureHandle h = CreateTexture(20, 10, Format::A8R8G8B8);  // 32 x 16
  gfx::Rect r{4, 3, 8, 5};
  auto* part = static_cast<uint8_t*>(LockTexture(*h, &r));
  ASSERT_NE(part, nullptr);
  // 32 allocated pixels of 4 bytes make 128. The used width would give 80 and the rectangle 16,
  // and either would land in the wrong row.
  EXPECT_EQ(GetTexturePitch(h), 128);
  EXPECT_EQ(LockTexture(*h, nullptr), part);  // already locked: the same pointer
  std::memset(part, 0xAB, 4);
  // One unlock ends both lock calls above, so locks do not nest.
  UnlockTexture(*h);
  EXPECT_EQ(GetTexturePitch(h), 0);
  EXPECT_EQ((*h)->locked, 0);
  // The four bytes written are one pixel at column 4 of row 3, which is word 100 in rows of 32.
  EXPECT_EQ(Pixels(h)[3 * 32 + 4], 0xABABABABu);
  UnlockTexture(*h);  // not locked: nothing happens
  FreeTexture(h);
}

// Both calls repeat when the device fails them, yet must return after a limited number of tries.
// The hooks set how many of the next calls fail.
TEST_F(D3DTools, LockAndUnlockRepeatsAreBounded) {
  TextureHandle h = CreateTexture(16, 16, Format::A8R8G8B8);
  gfx::testing::NullBitsOnNextLocks(3);
  EXPECT_NE(LockTexture(*h, nullptr), nullptr);  // the fourth try hands out a pointer
  gfx::testing::FailNextUnlocks(3);
  UnlockTexture(*h);
  EXPECT_FALSE((*h)->texture->isLocked());

  gfx::testing::NullBitsOnNextLocks(1000000);
  EXPECT_EQ(LockTexture(*h, nullptr), nullptr);  // gives up instead of spinning
  gfx::testing::NullBitsOnNextLocks(0);
  // After giving up, neither the texture nor the wrapper may be left locked, or the next lock
  // would take the early path for a locked texture and hand out a null pointer.
  EXPECT_FALSE((*h)->texture->isLocked());
  EXPECT_EQ((*h)->locked, 0);

  ASSERT_NE(LockTexture(*h, nullptr), nullptr);
  gfx::testing::FailNextUnlocks(1000000);
  UnlockTexture(*h);  // returns although the texture never unlocks
  gfx::testing::FailNextUnlocks(0);
  // The wrapper counts as unlocked although the texture is still locked. A further UnlockTexture
  // would therefore do nothing, and the texture has to be unlocked directly, after the failure
  // hook is switched off.
  EXPECT_EQ((*h)->locked, 0);
  (*h)->texture->unlockRect(0);
  FreeTexture(h);
}

// The mask is laid over the top left corner without scaling. Pixels it does not reach keep the
// opaque alpha.
TEST_F(D3DTools, MasksSetTheAlphaInsideTheOverlapOnly) {
  // Colour 8 x 4, mask 4 x 2 whose blue byte becomes the alpha.
  std::vector<uint32_t> colour(8 * 4), mask(4 * 2);
  for (int i = 0; i < 32; ++i) colour[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
  // Red and green hold 0x12 and 0x34, so taking the alpha from the wrong channel shows up. The
  // blue byte runs from 0 to 112 in steps of 16.
  for (int i = 0; i < 8; ++i) mask[i] = 0xFF123400u | static_cast<uint32_t>(i * 16);
  std::vector<uint8_t> c = GfxMakeBmp(8, 4, colour), m = GfxMakeBmp(4, 2, mask);
  struct Case {
    const char* what;
    uint32_t colourSize, maskSize;  // 0: taken from the BMP header
    Format format;
    // Four alpha bits give 16 levels, 255 / 15 = 17 apart. The check allows 17 / 2 + 1 = 9: a mask
    // value of 80 lies nearest to level 85, which is 5 off. With 8 bits the allowance is 1.
    int alphaStep;                  // the format's alpha resolution
  };
  const Case kCases[] = {
      {"sizes given", static_cast<uint32_t>(c.size()), static_cast<uint32_t>(m.size()), Format::A8R8G8B8, 1},
      {"sizes from the headers", 0, 0, Format::A8R8G8B8, 1},
      {"16-bit texture", 0, 0, Format::A4R4G4B4, 17},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    TextureHandle h = CreateTextureFromImages(c.data(), k.colourSize, m.data(), k.maskSize, k.format, c.size(), m.size());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ((*h)->usedWidth, 8);
    EXPECT_EQ((*h)->usedHeight, 4);
    EXPECT_EQ((*h)->desc.format, k.format);
    std::vector<uint32_t> px = Pixels(h);
    // The allocation may be wider than the 8 used pixels, so rows are stepped by its width.
    int aw = (*h)->desc.width;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        uint32_t a = px[y * aw + x] >> 24;
        uint32_t want = (x < 4 && y < 2) ? mask[y * 4 + x] & 0xFF : 0xFF;
        EXPECT_NEAR(static_cast<int>(a), static_cast<int>(want), k.alphaStep / 2 + 1) << x << "," << y;
      }
    }
    // With four bits a channel, colours such as 0x010203 cannot survive exactly, so the colour is
    // compared in the 32-bit format only.
    if (k.format == Format::A8R8G8B8) {
      EXPECT_EQ(px[1] & 0xFFFFFF, colour[1] & 0xFFFFFF);
    }
    FreeTexture(h);
  }
}

// Either image may be absent. A mask alone makes an alpha texture with its own size, and with no
// image at all a 2 x 2 texture is still made.
TEST_F(D3DTools, TexturesFromImagesWithoutAColourOrWithoutEither) {
  // The alpha bytes are all zero here, so the values read back below can come only from the blue
  // bytes.
  std::vector<uint32_t> mask = {0x000000FF, 0x00000080, 0x00000040, 0x00000000};
  std::vector<uint8_t> m = GfxMakeBmp(2, 2, mask);
  TextureHandle alpha = CreateTextureFromImages(nullptr, 0, m.data(), 0, Format::A8, 0, m.size());
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ((*alpha)->desc.format, Format::A8);
  EXPECT_EQ((*alpha)->usedWidth, 2);
  std::vector<uint32_t> px = Pixels(alpha);
  int aw = (*alpha)->desc.width;
  EXPECT_EQ(px[0], 0xFF000000u);
  EXPECT_EQ(px[1], 0x80000000u);
  EXPECT_EQ(px[aw], 0x40000000u);
  EXPECT_EQ(px[aw + 1], 0x00000000u);
  FreeTexture(alpha);

  TextureHandle neither = CreateTextureFromImages(nullptr, 0, nullptr, 0, Format::A8R8G8B8, 0, 0);
  ASSERT_NE(neither, nullptr);
  // Textures made from images do not follow the minimum of 16 that CreateTexture keeps: this one
  // is 2 wide, and the 3 pixel PNG below becomes 4 wide.
  EXPECT_EQ((*neither)->desc.width, 2);
  EXPECT_EQ((*neither)->desc.height, 2);
  FreeTexture(neither);

  std::vector<uint32_t> rgba = {0x80FF0000, 0xFF00FF00, 0x400000FF};
  std::vector<uint8_t> png = GfxMakePng(3, 1, rgba);
  TextureHandle fromPng = CreateTextureFromImages(png.data(), static_cast<uint32_t>(png.size()), nullptr, 0, Format::Unknown,
                                                   png.size(), 0);
  ASSERT_NE(fromPng, nullptr);
  EXPECT_EQ((*fromPng)->desc.format, Format::A8R8G8B8);  // the file's own: it has alpha
  EXPECT_EQ((*fromPng)->desc.width, 4);
  EXPECT_EQ((*fromPng)->usedWidth, 3);
  px = Pixels(fromPng);
  EXPECT_EQ(px[0], 0x80FF0000u);
  EXPECT_EQ(px[2], 0x400000FFu);
  EXPECT_EQ(px[3], 0u);  // beyond the image: transparent black
  FreeTexture(fromPng);
}

// Unreadable data returns null and leaves both counters as they were, so failed loads do not leak
// a handle or a block.
TEST_F(D3DTools, ImagesThatCannotBeReadGiveNoTexture) {
  const char notBmp[] = "PNG?not an image at all";
  int live = LiveTextureCount, blocks = LiveBlockCount;
  // A size of 0 asks for the size in the BMP header, which these bytes lack. The next call gives
  // the size, and then the content itself is refused.
  EXPECT_EQ(CreateTextureFromImages(notBmp, 0, nullptr, 0, Format::A8R8G8B8, sizeof notBmp, 0), nullptr);  // no size, no BMP
  EXPECT_EQ(CreateTextureFromImages(notBmp, sizeof notBmp, nullptr, 0, Format::A8R8G8B8, sizeof notBmp, 0), nullptr);
  std::vector<uint8_t> zeroSize = GfxMakeBmp(2, 2, std::vector<uint32_t>(4, 0));
  std::memset(&zeroSize[2], 0, 4);  // the header's file size
  EXPECT_EQ(CreateTextureFromImages(zeroSize.data(), 0, nullptr, 0, Format::A8R8G8B8, zeroSize.size(), 0), nullptr);
  EXPECT_EQ(LiveTextureCount, live);
  EXPECT_EQ(LiveBlockCount, blocks);
}

// An image passed without a size is a BMP read as far as its header says; a header
// that claims more than the bytes there is refused instead of read past.
TEST_F(D3DTools, BmpHeaderSizeMustLieWithinTheData) {
  std::vector<uint8_t> good = GfxMakeBmp(4, 4, std::vector<uint32_t>(16, 0xFF336699u));
  std::vector<uint8_t> claimsMore = good;
  // One byte too many is the smallest possible excess, so this pins the limit exactly.
  uint32_t more = static_cast<uint32_t>(good.size()) + 1;
  std::memcpy(&claimsMore[2], &more, 4);
  int live = LiveTextureCount, blocks = LiveBlockCount;
  EXPECT_EQ(CreateTextureFromImages(claimsMore.data(), 0, nullptr, 0, Format::A8R8G8B8, claimsMore.size(), 0),
            nullptr);
  // A lone mask that is refused gives no texture, unlike passing no images at all, which gives the
  // 2 x 2 texture.
  EXPECT_EQ(CreateTextureFromImages(nullptr, 0, claimsMore.data(), 0, Format::A8R8G8B8, 0, claimsMore.size()),
            nullptr);
  // Only the mask's header lies: the colour image is kept, opaque.
  TextureHandle h =
      CreateTextureFromImages(good.data(), 0, claimsMore.data(), 0, Format::A8R8G8B8, good.size(), claimsMore.size());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Pixels(h)[0], 0xFF336699u);
  FreeTexture(h);
  EXPECT_EQ(LiveTextureCount, live);
  EXPECT_EQ(LiveBlockCount, blocks);
}

TEST_F(D3DTools, CopiesConvertWholeSurfaces) {
  TextureHandle src = CreateSystemMemTexture(16, 16, Format::A8R8G8B8);
  TextureHandle dst = CreateTexture(16, 16, Format::A4R4G4B4);
  auto* bits = static_cast<uint32_t*>(LockTexture(*src, nullptr));
  // 16 x 16 is allocated without padding, so the surface can be filled as one run of 256 words.
  // Every channel is a multiple of 0x11, which four bits hold exactly, so the copy must read back
  // unchanged.
  for (int i = 0; i < 256; ++i) bits[i] = 0x88442211;
  UnlockTexture(*src);
  EXPECT_EQ(CopyTextureSurface(*src, *dst), 1);
  std::vector<uint32_t> px = Pixels(dst);
  EXPECT_EQ(px[0], 0x88442211u);
  EXPECT_EQ(px[255], 0x88442211u);
  EXPECT_EQ(CopyTextureSurface(nullptr, *dst), 0);
  FreeTexture(src);
  FreeTexture(dst);
}

// Clearing locks the canvas and leaves it locked for the caller, who has to unlock it. A 16-bit
// canvas is locked and reported as success too, but its contents stay as they were.
TEST_F(D3DTools, TheTextCanvasIsZeroedAndLeftLocked) {
  EXPECT_EQ(ClearTextCanvas(), 0);
  struct Case {
    Format format;
    bool zeroed;
  };
  for (const Case& c : {Case{Format::A8R8G8B8, true}, Case{Format::X8R8G8B8, true}, Case{Format::A4R4G4B4, false}}) {
    TextCanvasTexture = CreateSystemMemTexture(512, 512, c.format);
    auto* bits = static_cast<uint8_t*>(LockTexture(*TextCanvasTexture, nullptr));
    // The fill makes leftover bytes visible. The pitch can be asked only while the texture is
    // locked, since it is 0 otherwise.
    std::memset(bits, 0x5A, static_cast<size_t>(GetTexturePitch(TextCanvasTexture)) * 512);
    UnlockTexture(*TextCanvasTexture);
    EXPECT_EQ(ClearTextCanvas(), 1);
    EXPECT_EQ((*TextCanvasTexture)->locked, 1);
    bits = static_cast<uint8_t*>((*TextCanvasTexture)->lockedBits);
    int pitch = GetTexturePitch(TextCanvasTexture);
    EXPECT_EQ(bits[0] == 0, c.zeroed) << static_cast<int>(c.format);
    // This is the last byte of row 511, so the clear has to cover the full allocation and not just
    // its start.
    EXPECT_EQ(bits[static_cast<size_t>(pitch) * 511 + pitch - 1] == 0, c.zeroed);
    UnlockTexture(*TextCanvasTexture);
    FreeTexture(TextCanvasTexture);
    // The global would otherwise keep pointing at the freed handle, and the next clear would use
    // it.
    TextCanvasTexture = nullptr;
  }
}

TEST_F(D3DTools, RenderTargetBindingAndPresent) {
  TextureHandle rt = CreateRenderTarget(64, 64, Format::A8R8G8B8);
  EXPECT_EQ(SetRenderTargetTexture(rt), 1);
  gfx::Surface* bound = nullptr;
  g.device.getRenderTarget(0, &bound);
  EXPECT_EQ(bound, (*rt)->surface);
  bound->release();
  // A null handle selects the back buffer, whereas the empty handle below is refused with 0. Going
  // back to the back buffer also unbinds the target before it is freed.
  EXPECT_EQ(SetRenderTargetTexture(nullptr), 1);
  g.device.getRenderTarget(0, &bound);
  EXPECT_EQ(bound, BackBufferSurface);
  bound->release();
  TextureHandle empty = WrapTexture(nullptr, 1, 1);
  EXPECT_EQ(SetRenderTargetTexture(empty), 0);
  FreeTexture(empty);
  FreeTexture(rt);

  FrameCounter = 41;
  host::SetFixedClock(true);  // a minimum time must not wait on a clock that stands still
  EXPECT_EQ(PresentFrame(0.5f), 1);
  host::SetFixedClock(false);
  // ASSERT stops the test here, because the next line reads the same recorded call and its
  // argument means nothing for another kind.
  ASSERT_EQ(g.device.calls.back().kind, testsupport::GfxCallKind::Present);
  EXPECT_EQ(g.device.calls.back().a, 41u);  // captures are numbered by the frame
  FrameCounter = 0;
  EXPECT_EQ(ClearBackBuffer(0xFF00FF00, gfx::kClearTarget), 1);
  EXPECT_EQ(g.device.calls.back().b, 0xFF00FF00u);
}

TEST(D3DToolsTables, FormatBitsAndNames) {
  struct Case {
    Format format;
    int bits;
    const char* name;
  };
  // A bit count of 0 does not mean the format is unknown: DXT5 and L8 have names but no bit count.
  // Callers that divide by the result or size memory with it must expect 0.
  const Case kCases[] = {
      {Format::R8G8B8, 24, "D3DFMT_R8G8B8"},     {Format::A8R8G8B8, 32, "D3DFMT_A8R8G8B8"},
      {Format::X8R8G8B8, 32, "D3DFMT_X8R8G8B8"}, {Format::D32, 32, "D3DFMT_D32"},
      {Format::R5G6B5, 16, "D3DFMT_R5G6B5"},     {Format::X1R5G5B5, 16, "D3DFMT_X1R5G5B5"},
      {Format::A1R5G5B5, 16, "D3DFMT_A1R5G5B5"}, {Format::A4R4G4B4, 16, "D3DFMT_A4R4G4B4"},
      {Format::D16, 16, "D3DFMT_D16"},           {Format::A8, 8, "D3DFMT_A8"},
      {Format::P8, 8, "D3DFMT_P8"},              {Format::DXT5, 0, "D3DFMT_DXT5"},
      {Format::L8, 0, "D3DFMT_L8"},              {static_cast<Format>(12345), 0, "D3DFMT_UNKNOWN"},
      {Format::Unknown, 0, "D3DFMT_UNKNOWN"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FormatBitsPerPixel(c.format), c.bits) << c.name;
    EXPECT_STREQ(FormatName(c.format), c.name);
  }
}

TEST(D3DToolsTables, TheTexelBiasFollowsTheAdapterVendor) {
  struct Case {
    uint32_t vendor;
    float u0, v0, u1, v1;
  };
  // For vendor 0x1002 the U pair moves from (0.0002, 0) to (0, -0.0002): both ends shift by the
  // same amount, so the width of the texture range stays equal. V is untouched, and vendor 0x10DE
  // keeps all four values.
  const Case kCases[] = {{0x10DE, 0.0002f, 0.000195f, 0.0f, 0.0f}, {0x1002, 0.0f, 0.000195f, -0.0002f, 0.0f}};
  for (const Case& c : kCases) {
    // The rule edits these globals in place, so each case starts again from the same values.
    UvBiasU0 = 0.0002f;
    UvBiasV0 = 0.000195f;
    UvBiasU1 = UvBiasV1 = 0.0f;
    ApplyUvBiasVendorRule(c.vendor);
    EXPECT_EQ(UvBiasU0, c.u0);
    EXPECT_EQ(UvBiasV0, c.v0);
    EXPECT_EQ(UvBiasU1, c.u1);
    EXPECT_EQ(UvBiasV1, c.v1);
  }
  // Only the two U values were changed by the last case, so only they are put back.
  UvBiasU0 = 0.0002f;
  UvBiasU1 = 0.0f;
}

}  // namespace
