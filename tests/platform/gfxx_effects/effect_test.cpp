// Effects: reading effect files, techniques and parameters by name, and passes
// drawn on the OpenGL device (llvmpipe when headless).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device.h"
#include "gfxx/effect.h"
#include "support/gfx_images.h"
#include "support/gfx_test_device.h"
#include "support/test_env.h"

namespace {

using gfx::RenderState;
using gfxx::Effect;
using gfxx::EffectHandle;
using testsupport::DrawGfxQuad;
using testsupport::GfxHex;
using testsupport::GfxNear;
using testsupport::GfxTestDevice;
using testsupport::MakeGfxQuad;

// With blending, depth test and culling off, a quad's colour reaches the target unchanged and
// whichever way it is wound. Tests that want blending switch it on in a pass.
void PlainStates(gfx::Device* d) {
  d->setRenderState(RenderState::AlphaBlendEnable, 0);
  d->setRenderState(RenderState::ZEnable, 0);
  d->setRenderState(RenderState::CullMode, static_cast<uint32_t>(gfx::CullMode::None));
}

// Owns an effect reference.
struct EffectRef {
  Effect* e = nullptr;
  ~EffectRef() {
    // A failed creation leaves the pointer null, so there may be nothing to release. A test that
    // releases the effect early has to clear e, or it would be released a second time here.
    if (e) e->release();
  }
  Effect* operator->() const { return e; }
};

// Draws a full-target quad through every pass of the effect's current technique.
void DrawPasses(gfx::Device* d, Effect* e, int w, int h, uint32_t diffuse = 0xFFFFFFFF) {
  // The count comes from begin, and the calls must nest as begin, beginPass, draw, endPass, end. A
  // failed ASSERT returns from this helper only, and the calling test goes on after it.
  uint32_t passes = 0;
  ASSERT_EQ(e->begin(&passes, 0), gfx::kResultOk);
  for (uint32_t p = 0; p < passes; ++p) {
    ASSERT_EQ(e->beginPass(p), gfx::kResultOk);
    ASSERT_EQ(DrawGfxQuad(d, MakeGfxQuad(0, 0, static_cast<float>(w), static_cast<float>(h), diffuse)),
              gfx::kResultOk);
    ASSERT_EQ(e->endPass(), gfx::kResultOk);
  }
  ASSERT_EQ(e->end(), gfx::kResultOk);
}

// Both techniques are well formed as effect text, so creation succeeds. Broken uses an undeclared
// name inside its shader, which comes to light only when a device is there to compile it.
const char kSolid[] = R"(
// A colour parameter painted as it is.
uniform vec4 fColor;
uniform float fScale = 1.0;
technique Paint {
  pass P0 {
    fragment { void main() { oColor0 = fColor * fScale; } }
  }
}
technique Broken {
  pass P0 { fragment { void main() { oColor0 = nothing; } } }
}
)";

TEST(EffectText, BadTextIsRefusedWithItsReason) {
  // The reason is a fragment that must occur somewhere in the message, so the wording around it
  // may change without breaking the test.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"uniform float a;", "no technique"},
      {"technique T { pass P { fragment { void main() {} }", "not closed"},
      {"technique T { }", "has no pass"},
      {"technique T { pass P { state { SrcBlend = One; } } }", "no fragment block"},
      {"technique T { pass P { fragment { } fragment { } } }", "two fragment blocks"},
      {"technique T { pass P { state { Fog = 1; } fragment { } } }", "unknown state Fog"},
      {"technique T { pass P { state { SrcBlend = Half; } fragment { } } }", "bad value for SrcBlend"},
      {"technique T { pass P { state { Targets = 3; } fragment { } } }", "Targets"},
      {"technique T { pass P { vertex { } } }", "unknown block vertex"},
      {"technique T { pass P { fragment { } } } technique T { pass P { fragment { } } }", "technique T twice"},
      {"uniform mat4 m; technique T { pass P { fragment { } } }", "not a parameter type"},
      {"uniform float a[2]; technique T { pass P { fragment { } } }", "no arrays"},
      {"uniform float a; uniform vec2 a; technique T { pass P { fragment { } } }", "parameter a twice"},
      {"sampler s { Filter = Linear; } technique T { pass P { fragment { } } }", "names no texture parameter"},
      {"uniform sampler2D s; sampler s { Filter = Cubic; } technique T { pass P { fragment { } } }",
       "Filter is Point or Linear"},
      {"} technique T { pass P { fragment { } } }", "without"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Effect* e = nullptr;
    std::string why;
    // No device is passed, which shows that these mistakes are found by reading the text alone.
    // The second half of the check matters as much: the caller gets no half-built effect.
    EXPECT_EQ(gfxx::CreateEffect(nullptr, c.text, &e, &why), gfx::kErrInvalidCall);
    EXPECT_EQ(e, nullptr);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TEST(EffectText, ParametersAreFoundByNameAndKeepTheirValues) {
  // The text mixes in what the reader has to step over: a line comment, a whole technique inside a
  // block comment, and a plain helper function that is neither a parameter nor a technique.
  const char text[] = R"(
uniform float fPower;   // one float
uniform vec4 fEdge;
uniform int iMode;
uniform sampler2D tex_a;
/* technique Hidden { pass P { fragment { } } } is a comment */
float Helper(float x) { return x; }
technique T { pass P { fragment { void main() { oColor0 = vec4(Helper(fPower)); } } } }
)";
  EffectRef e;
  std::string why;
  ASSERT_EQ(gfxx::CreateEffect(nullptr, text, &e.e, &why), gfx::kResultOk) << why;
  EXPECT_EQ(e->getParameterByName("fMissing"), nullptr);
  // A null name is an ordinary miss and gives a null handle, just like an unknown name.
  EXPECT_EQ(e->getParameterByName(nullptr), nullptr);
  EffectHandle power = e->getParameterByName("fPower");
  EffectHandle edge = e->getParameterByName("fEdge");
  EffectHandle mode = e->getParameterByName("iMode");
  EffectHandle tex = e->getParameterByName("tex_a");
  ASSERT_TRUE(power && edge && mode && tex);
  gfxx::EffectParamType type;
  ASSERT_TRUE(e->getParameterType(tex, &type));
  EXPECT_EQ(type, gfxx::EffectParamType::Texture);

  // More bytes than the parameter holds are cut to its size; fewer set the start.
  const float four[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  EXPECT_EQ(e->setValue(power, four, sizeof four), gfx::kResultOk);
  // The nines mark what getValue leaves alone. The parameter is a single float, so 4 of the 16
  // bytes are written and got[1] stays 9.
  float got[4] = {9, 9, 9, 9};
  EXPECT_EQ(e->getValue(power, got, sizeof got), gfx::kResultOk);
  EXPECT_EQ(got[0], 0.25f);
  EXPECT_EQ(got[1], 9.0f);
  // Eight bytes set the first two components of the vec4. The third reads back as 0 and not as the
  // 9 left in the buffer, so it comes from the parameter itself.
  EXPECT_EQ(e->setValue(edge, four, 8), gfx::kResultOk);
  EXPECT_EQ(e->getValue(edge, got, sizeof got), gfx::kResultOk);
  EXPECT_EQ(got[0], 0.25f);
  EXPECT_EQ(got[1], 0.5f);
  EXPECT_EQ(got[2], 0.0f);
  int m = 3;
  EXPECT_EQ(e->setValue(mode, &m, sizeof m), gfx::kResultOk);
  int gotMode = 0;
  e->getValue(mode, &gotMode, sizeof gotMode);
  EXPECT_EQ(gotMode, 3);
  EXPECT_EQ(e->setValue(nullptr, four, 4), gfx::kErrInvalidCall);

  // A texture parameter holds a reference to its texture until it is replaced.
  gfx::Texture* t = nullptr;
  ASSERT_EQ(gfx::Texture::Create(4, 4, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t), gfx::kResultOk);
  // For a texture, setValue takes the address of a texture pointer, and the size is that of the
  // pointer. Passing the address of a null pointer, as below, empties the parameter and drops its
  // reference.
  EXPECT_EQ(e->setValue(tex, &t, sizeof t), gfx::kResultOk);
  EXPECT_EQ(t->refCount(), 2u);
  gfx::Texture* none = nullptr;
  EXPECT_EQ(e->setValue(tex, &none, sizeof none), gfx::kResultOk);
  EXPECT_EQ(t->refCount(), 1u);
  EXPECT_EQ(e->setTexture(tex, t), gfx::kResultOk);
  e->release();
  // The effect is already released, so the pointer is cleared to keep the destructor of EffectRef
  // from releasing it again.
  e.e = nullptr;
  EXPECT_EQ(t->refCount(), 1u);  // the effect's reference went with it
  t->release();
}

TEST(EffectText, WithoutADeviceNoTechniqueIsUsable) {
  EffectRef e;
  // Creation works without a device and without a string for the reason.
  ASSERT_EQ(gfxx::CreateEffect(nullptr, kSolid, &e.e, nullptr), gfx::kResultOk);
  // The technique is in the text but cannot be compiled here, so the lookup gives null, and begin
  // then has no technique to start.
  EXPECT_EQ(e->getTechniqueByName("Paint"), nullptr);
  uint32_t passes = 0;
  EXPECT_EQ(e->begin(&passes, 0), gfx::kErrInvalidCall);
}

TEST(EffectFile, IsReadThroughTheHostPathsAndMayBeMissing) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFile(dir.path() + "/Shader/sh_test.txt", kSolid));
  std::string folder = dir.path();
  Effect* e = nullptr;
  std::string why;
  // The program's form of the path, names in another case.
  std::string path = folder + "\\shader\\SH_TEST.txt";
  ASSERT_EQ(gfxx::CreateEffectFromFile(nullptr, path.c_str(), &e, &why), gfx::kResultOk) << why;
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->getParameterByName("fColor"), nullptr);
  e->release();
  // Cleared so that the null check after the failed load does not see the pointer just released.
  e = nullptr;
  std::string missing = folder + "\\Shader\\sh_none.txt";
  // A missing file gives kResultFail, whereas bad text gives kErrInvalidCall, so a caller can tell
  // the two apart.
  EXPECT_EQ(gfxx::CreateEffectFromFile(nullptr, missing.c_str(), &e, &why), gfx::kResultFail);
  EXPECT_EQ(e, nullptr);
  EXPECT_NE(why.find("sh_none.txt"), std::string::npos);
}

// Gives each test a device with a 16 x 16 target bound to slot 0. An effect held in a test body is
// released before TearDown runs, and the device goes last, with the fixture itself.
class EffectPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dev.ok()) << dev.error();
    target = dev.MakeTarget(16, 16);
    ASSERT_NE(target, nullptr);
    // Set only once the device and the target exist. TearDown also runs after a failed SetUp, and
    // it uses this pointer to tell whether there is anything to unbind.
    d = dev.device();
    ASSERT_EQ(d->setRenderTarget(0, target->surface()), gfx::kResultOk);
    PlainStates(d);
  }
  void TearDown() override {
    if (d) {
      // Both slots are emptied before the target's reference is given up. Slot 1 is included
      // because a test that stops early may leave its second target bound.
      d->setRenderTarget(0, nullptr);
      d->setRenderTarget(1, nullptr);
    }
    if (target) target->release();
  }
  // A failure to create is recorded here without stopping the test, so callers check e.e before
  // they use it.
  EffectRef Load(const char* text) {
    EffectRef e;
    std::string why;
    EXPECT_EQ(gfxx::CreateEffect(d, text, &e.e, &why), gfx::kResultOk) << why;
    return e;
  }
  GfxTestDevice dev{16, 16};
  gfx::Device* d = nullptr;
  gfx::Texture* target = nullptr;
};

TEST_F(EffectPixels, APassDrawsWithTheParametersSet) {
  EffectRef e = Load(kSolid);
  ASSERT_NE(e.e, nullptr);
  EffectHandle paint = e->getTechniqueByName("Paint");
  ASSERT_NE(paint, nullptr);
  ASSERT_EQ(e->setTechnique(paint), gfx::kResultOk);
  const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  e->setValue(e->getParameterByName("fColor"), colour, sizeof colour);
  d->clear(gfx::kClearTarget, 0xFF000000, 1.0f, 0);
  DrawPasses(d, e.e, 16, 16);
  std::vector<uint32_t> px = dev.Read(target->surface());
  // The green value 0.5 falls between 0x7F and 0x80 in 8 bits, hence a comparison that allows a
  // small difference.
  EXPECT_TRUE(GfxNear(px[0], 0xFFFF8000)) << GfxHex(px[0]);
  // The uniform's default holds until it is set.
  const float half = 0.5f;
  // The scale multiplies all four channels, alpha too. Full red and alpha become about 0x80 and
  // green about 0x40, and with blending off that alpha is stored as it is.
  e->setValue(e->getParameterByName("fScale"), &half, sizeof half);
  DrawPasses(d, e.e, 16, 16);
  px = dev.Read(target->surface());
  EXPECT_TRUE(GfxNear(px[5], 0x80804000)) << GfxHex(px[5]);
  // After End the fixed-function stages draw again: an untextured quad is its diffuse.
  ASSERT_EQ(DrawGfxQuad(d, MakeGfxQuad(0, 0, 16, 16, 0xFF0000FF)), gfx::kResultOk);
  px = dev.Read(target->surface());
  EXPECT_TRUE(GfxNear(px[0], 0xFF0000FF)) << GfxHex(px[0]);
}

TEST_F(EffectPixels, ABrokenTechniqueIsNotFoundWhileTheOthersWork) {
  EffectRef e = Load(kSolid);
  ASSERT_NE(e.e, nullptr);
  // The lookup is where a broken shader shows itself to the caller: the result is null, as for an
  // unknown name, and lastError holds the technique and pass that failed.
  EXPECT_EQ(e->getTechniqueByName("Broken"), nullptr);
  EXPECT_NE(e->lastError().find("technique Broken, pass P0"), std::string::npos) << e->lastError();
  EXPECT_EQ(e->getTechniqueByName("Missing"), nullptr);
  EXPECT_NE(e->getTechniqueByName("Paint"), nullptr);
}

TEST_F(EffectPixels, PassStatesAreSetAndPutBack) {
  const char text[] = R"(
technique Add {
  pass P0 {
    state { AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; BlendOp = Add; }
    fragment { void main() { oColor0 = vec4(0.25, 0.0, 0.0, 1.0); } }
  }
}
)";
  EffectRef e = Load(text);
  ASSERT_NE(e.e, nullptr);
  ASSERT_EQ(e->setTechnique(e->getTechniqueByName("Add")), gfx::kResultOk);
  // This value differs from the One that the pass sets, so the check at the end can tell a
  // restored state from one that was left behind.
  d->setRenderState(RenderState::SrcBlend, static_cast<uint32_t>(gfx::Blend::SrcAlpha));
  d->clear(gfx::kClearTarget, 0xFF004000, 1.0f, 0);
  DrawPasses(d, e.e, 16, 16);
  std::vector<uint32_t> px = dev.Read(target->surface());
  // The pass adds red 0.25, which is about 0x40, to the green 0x40 already there. Alpha adds up to
  // 2 and is clamped to 1.
  EXPECT_TRUE(GfxNear(px[0], 0xFF404000)) << GfxHex(px[0]);
  uint32_t v = 0;
  d->getRenderState(RenderState::AlphaBlendEnable, &v);
  // Zero is what PlainStates set before the effect ran.
  EXPECT_EQ(v, 0u);
  d->getRenderState(RenderState::SrcBlend, &v);
  EXPECT_EQ(v, static_cast<uint32_t>(gfx::Blend::SrcAlpha));
}

TEST_F(EffectPixels, ATextureThatIsTheBoundTargetIsReadAsItWasBeforeEachPass) {
  // Each pass shifts the picture one pixel right, reading the target it draws into.
  const char text[] = R"(
uniform sampler2D tex_scene;
sampler tex_scene { Filter = Point; Address = Clamp; }
vec4 Left() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  return texelFetch(tex_scene, ivec2(max(p.x - 1, 0), p.y), 0);
}
technique Shift {
  pass P0 { fragment { void main() { oColor0 = Left(); } } }
  pass P1 { fragment { void main() { oColor0 = Left(); } } }
}
)";
  EffectRef e = Load(text);
  ASSERT_NE(e.e, nullptr);
  ASSERT_EQ(e->setTechnique(e->getTechniqueByName("Shift")), gfx::kResultOk);
  // Column 0 red, the rest black.
  d->clear(gfx::kClearTarget, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(DrawGfxQuad(d, MakeGfxQuad(0, 0, 1, 16, 0xFFFF0000)), gfx::kResultOk);
  // The same texture is now both the source of the shader and the target in slot 0, which is the
  // situation under test.
  e->setTexture(e->getParameterByName("tex_scene"), target);
  DrawPasses(d, e.e, 16, 16);
  // Empties the parameter, so the effect no longer holds a reference to the fixture's target.
  e->setTexture(e->getParameterByName("tex_scene"), nullptr);
  std::vector<uint32_t> px = dev.Read(target->surface());
  // Two shifts of the picture as it was: red has spread to column 2 (column 0 reads
  // itself). Pass 1 saw what pass 0 drew, and neither saw its own drawing.
  for (int x = 0; x < 6; ++x) {
    // Pass 0 turns column 1 red because it reads column 0, and pass 1 turns column 2 red because
    // it reads the new column 1. A pass that read its own output could carry the red further, and
    // one that read the first picture twice would stop at column 1.
    uint32_t want = (x == 0 || x == 1 || x == 2) ? 0xFFFF0000 : 0xFF000000;
    EXPECT_TRUE(GfxNear(px[static_cast<size_t>(8 * 16 + x)], want)) << x << ": " << GfxHex(px[8 * 16 + x]);
  }
}

TEST_F(EffectPixels, APassWritesTheTargetsItNames) {
  const char text[] = R"(
technique Two {
  pass P0 {
    state { Targets = 0 1; }
    fragment { void main() { oColor0 = vec4(1.0, 0.0, 0.0, 1.0); oColor1 = vec4(0.0, 0.0, 1.0, 1.0); } }
  }
}
technique One {
  pass P0 { fragment { void main() { oColor0 = vec4(0.0, 1.0, 0.0, 1.0); oColor1 = vec4(1.0); } } }
}
)";
  gfx::Texture* second = dev.MakeTarget(16, 16);
  ASSERT_NE(second, nullptr);
  // Slot 1 is bound for the whole test, so what keeps the later draws out of it is the pass and
  // not a missing target.
  ASSERT_EQ(d->setRenderTarget(1, second->surface()), gfx::kResultOk);
  d->clear(gfx::kClearTarget, 0xFF000000, 1.0f, 0);
  EffectRef e = Load(text);
  ASSERT_NE(e.e, nullptr);
  ASSERT_EQ(e->setTechnique(e->getTechniqueByName("Two")), gfx::kResultOk);
  DrawPasses(d, e.e, 16, 16);
  EXPECT_TRUE(GfxNear(dev.Read(target->surface())[3], 0xFFFF0000));
  EXPECT_TRUE(GfxNear(dev.Read(second->surface())[3], 0xFF0000FF));
  // A pass of target 0 alone leaves target 1 as it was; so does a plain draw.
  ASSERT_EQ(e->setTechnique(e->getTechniqueByName("One")), gfx::kResultOk);
  DrawPasses(d, e.e, 16, 16);
  ASSERT_EQ(DrawGfxQuad(d, MakeGfxQuad(0, 0, 4, 4, 0xFFFFFF00)), gfx::kResultOk);
  // Index 20 is row 1, column 4, just right of the 4 x 4 yellow quad, so it still shows the green
  // of the pass. Index 3 on the next line lies inside the quad and would turn yellow if the plain
  // draw reached slot 1.
  EXPECT_TRUE(GfxNear(dev.Read(target->surface())[20], 0xFF00FF00));
  EXPECT_TRUE(GfxNear(dev.Read(second->surface())[3], 0xFF0000FF));
  d->setRenderTarget(1, nullptr);
  second->release();
}

TEST_F(EffectPixels, BeginAndPassesKeepTheirOrder) {
  EffectRef e = Load(kSolid);
  ASSERT_NE(e.e, nullptr);
  uint32_t passes = 0;
  EXPECT_EQ(e->begin(&passes, 0), gfx::kErrInvalidCall);  // no technique yet
  ASSERT_EQ(e->setTechnique(e->getTechniqueByName("Paint")), gfx::kResultOk);
  // A technique is chosen but begin has not run, so no pass may open yet.
  EXPECT_EQ(e->beginPass(0), gfx::kErrInvalidCall);
  ASSERT_EQ(e->begin(&passes, 0), gfx::kResultOk);
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(e->begin(&passes, 0), gfx::kErrInvalidCall);
  // Paint has a single pass, so index 1 is out of range. The refusal leaves no pass open, which is
  // why endPass fails next.
  EXPECT_EQ(e->beginPass(1), gfx::kErrInvalidCall);
  EXPECT_EQ(e->endPass(), gfx::kErrInvalidCall);
  ASSERT_EQ(e->beginPass(0), gfx::kResultOk);
  EXPECT_EQ(e->beginPass(0), gfx::kErrInvalidCall);
  // Changes may be committed while a pass is open. The refused second beginPass above has not
  // closed it.
  EXPECT_EQ(e->commitChanges(), gfx::kResultOk);
  EXPECT_EQ(e->end(), gfx::kResultOk);  // ends the open pass too
  EXPECT_EQ(e->end(), gfx::kErrInvalidCall);
}

}  // namespace
