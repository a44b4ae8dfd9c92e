// The effect registry, the frame's bindings and the passes over the scene, on the
// OpenGL device (llvmpipe when headless) with the effect files the port ships.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/AppFrame.h"
#include "support/effect_scene.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

using testsupport::EffectScene;
using testsupport::GfxChannel;
using testsupport::GfxHex;
using testsupport::GfxNear;

// Indexed by effect id, so the order must match the ids that LoadShaderTechniques registers. Slot
// 0 stands for the dummy entry, which has no technique.
const char* const kTechniqueNames[] = {
    nullptr,           "TecCharaDraw",   "TecCharaDrawEx",  "TecCharaDraw_Edge",     "TecMagicCircuitDraw",
    "BgPointBlur",     "TecBloom",       "TecBloom_Make",   "TecBloom_Blt",          "TecBloom_Fill",
    "TecSakuraBloom",  "TecSakuraBloom_Update",             "TecSakuraBloom_Ready",  "TecMono",
    "TecMonoFill",     "TecFade_ExFade0", "TecFade_ExFade1", "TecNormal",            "TecNoise",
    "TecNormalAngle",
};

// The cast turns a negative id into a huge unsigned value, so one comparison rejects both ends.
// Null can also mean an id in range that nothing was registered under, such as 10 in the test of
// shared effects.
EffectEntry* Entry(int id) {
  if (!EffectRegistry || static_cast<unsigned>(id) >= EffectRegistry->count) return nullptr;
  return static_cast<EffectEntry*>(EffectRegistry->PointerAt(static_cast<unsigned>(id)));
}

// Slot 0 stays null, because index 0 means no effect. The newest binding is therefore at count -
// 1, and after the first selection the count is already 2.
EffectBinding* Binding(int index) {
  if (!EffectBindingList || static_cast<unsigned>(index) >= EffectBindingList->count) return nullptr;
  return static_cast<EffectBinding*>(EffectBindingList->PointerAt(static_cast<unsigned>(index)));
}

// The stored floats of a binding's parameter, or empty when it has none of the name.
std::vector<float> ParamFloats(EffectBinding* b, const char* name) {
  // Parameters are stored by handle, so the name is first resolved through the binding's own
  // effect.
  gfxx::EffectHandle h = b->holder.effect->getParameterByName(name);
  for (unsigned i = 0; i < b->params.count; ++i) {
    auto* p = static_cast<EffectParam*>(b->params.PointerAt(i));
    if (p->handle != h) continue;
    // The length comes from the stored byte count, so comparing the result with a literal vector
    // also checks how much was sent: the mono pass sends four floats for fPower, the fade pass
    // one.
    std::vector<float> v(p->byteCount / sizeof(float));
    std::memcpy(v.data(), p->value, v.size() * sizeof(float));
    return v;
  }
  return {};
}

// Hands back the stored pointer without taking a reference. Null means either that no texture
// parameter of that name was set or that a null texture was stored.
gfx::Texture* ParamTexture(EffectBinding* b, const char* name) {
  gfxx::EffectHandle h = b->holder.effect->getParameterByName(name);
  for (unsigned i = 0; i < b->params.count; ++i) {
    auto* p = static_cast<EffectParam*>(b->params.PointerAt(i));
    // Without the isComObject test, the bytes of a numeric parameter could be taken for a pointer.
    if (p->handle != h || !p->isComObject) continue;
    gfx::Texture* t = nullptr;
    std::memcpy(&t, p->value, sizeof t);
    return t;
  }
  return nullptr;
}

// Every command of a layer of the default list, in drawing order.
std::vector<DrawCommand*> Layer(int layer) {
  std::vector<DrawCommand*> out;
  // The layers hang on one chain, each opened by its header in the table. The walk starts behind
  // this layer's header and must stop at the next header or the end mark; otherwise it would cast
  // a header to DrawCommand and run on into other layers.
  DrawLink* l = DefaultDrawList.table[layer].next;
  while (l && l != kDrawListEnd && l->kind != kDrawKindHeader) {
    out.push_back(static_cast<DrawCommand*>(l));
    l = l->next;
  }
  return out;
}

// A managed texture filled with one colour.
TextureHandle Solid(int w, int h, uint32_t argb) {
  TextureHandle t = CreateTexture(w, h, gfx::Format::A8R8G8B8);
  auto* bits = static_cast<uint8_t*>(LockTexture(*t, nullptr));
  for (int y = 0; y < h; ++y) {
    // The pitch is in bytes and may exceed w * 4, so the row offset is added to the byte pointer
    // before the cast.
    auto* row = reinterpret_cast<uint32_t*>(bits + y * GetTexturePitch(t));
    for (int x = 0; x < w; ++x) row[x] = argb;
  }
  UnlockTexture(*t);
  return t;
}

// Since g is declared before scene, it is built first and destroyed last. Handles passed through
// Keep are freed in TearDown, while both still exist, so a test must not free a kept handle
// itself.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the device
    // without checking it again.
    ASSERT_TRUE(g.ok()) << "no OpenGL device";
    ASSERT_TRUE(scene.ok());
  }
  void TearDown() override {
    for (TextureHandle h : handles_) FreeTexture(h);
  }
  TextureHandle Keep(TextureHandle h) {
    handles_.push_back(h);
    return h;
  }
  testsupport::GfxTestGraphics g{640, 480};
  EffectScene scene;
  std::vector<TextureHandle> handles_;
};

TEST_F(Effects, EveryTechniqueOfTheShippedFilesLoadsUnderItsId) {
  LoadShaderTechniques();
  ASSERT_NE(EffectRegistry, nullptr);
  ASSERT_EQ(EffectRegistry->count, 20u);
  EXPECT_EQ(Entry(0)->technique, nullptr);
  for (int id = 1; id <= 19; ++id) {
    SCOPED_TRACE(kTechniqueNames[id]);
    EffectEntry* e = Entry(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, id);
    EXPECT_STREQ(e->techniqueName, kTechniqueNames[id]);
    EXPECT_NE(e->technique, nullptr);
    EXPECT_EQ(FindEffectEntry(kTechniqueNames[id]), e);
  }
  // Names are exact; null or unknown names find the dummy.
  EXPECT_EQ(FindEffectEntry("tecmono"), Entry(0));
  EXPECT_EQ(FindEffectEntry(nullptr), Entry(0));
  EXPECT_EQ(GetEffectBinding(0), nullptr);
  // No pass texture is there to load.
  EXPECT_EQ(FadeMaskTexture, nullptr);
  ReleaseShaderTechniques();
  EXPECT_EQ(EffectRegistry, nullptr);
  // With the registry gone, a selection must fail and leave the index at 0 rather than reach
  // through the null pointer.
  EXPECT_EQ(SelectEffect("TecMono"), nullptr);
  EXPECT_EQ(CurrentEffectIndex, 0);
}

TEST_F(Effects, ATechniqueRegisteredTwiceSharesOneEffect) {
  RegisterEffect("TecBloom", ".\\Shader\\sh_mono.txt", 6);
  RegisterEffect("TecBloom", ".\\Shader\\sh_mono.txt", 21);
  RegisterEffect("TecBloom_Make", ".\\Shader\\sh_mono.txt", 7);
  ASSERT_NE(Entry(6), nullptr);
  ASSERT_NE(Entry(21), nullptr);
  // The count is the highest id plus one, 21 + 1, not the number of registrations; the ids between
  // hold null.
  EXPECT_EQ(EffectRegistry->count, 22u);
  EXPECT_EQ(Entry(10), nullptr);
  // Sharing goes by technique and file together: the same pair under ids 6 and 21 gives one
  // effect, while the same file with another technique, id 7, gives a second.
  EXPECT_EQ(Entry(6)->holder.effect, Entry(21)->holder.effect);
  EXPECT_EQ(Entry(6)->technique, Entry(21)->technique);
  // Another technique of the same file has an effect of its own.
  EXPECT_NE(Entry(7)->holder.effect, Entry(6)->holder.effect);
  // Registering an id anew replaces its entry; the shared effect lives on.
  RegisterEffect("TecBloom", ".\\Shader\\sh_mono.txt", 6);
  EXPECT_EQ(Entry(6)->holder.effect, Entry(21)->holder.effect);
}

// Three ways to end up without a technique: the file is absent (13), its text is only the bare
// word "technique" (15), or the file is good but has no technique of that name (16). Each still
// gets an entry under its id, but selecting it by name fails.
TEST_F(Effects, AMissingOrBrokenFileLeavesItsEntryWithoutTechnique) {
  ASSERT_TRUE(scene.AddFile("Shader/sh_broken.txt", std::vector<uint8_t>{'t', 'e', 'c', 'h', 'n', 'i', 'q', 'u', 'e'}));
  RegisterEffect("TecMono", ".\\Shader\\sh_none.txt", 13);
  RegisterEffect("TecFade_ExFade0", ".\\Shader\\sh_broken.txt", 15);
  RegisterEffect("TecNothing", ".\\Shader\\sh_mono.txt", 16);
  for (int id : {13, 15, 16}) {
    ASSERT_NE(Entry(id), nullptr);
    EXPECT_EQ(Entry(id)->technique, nullptr);
  }
  EXPECT_STREQ(Entry(13)->techniqueName, "");  // the effect was not made
  EXPECT_STREQ(Entry(16)->techniqueName, "TecNothing");
  EXPECT_EQ(SelectEffect("TecMono"), nullptr);
  EXPECT_EQ(SelectEffect("TecNothing"), nullptr);
  EXPECT_EQ(CurrentEffectIndex, 0);
  EXPECT_EQ(GetEffectBinding(16), nullptr);
}

TEST_F(Effects, BindingsAreNumberedFromOneAndFreedAtTheFrameEnd) {
  LoadShaderTechniques();
  EXPECT_EQ(SelectEffect("TecUnknown"), nullptr);
  EXPECT_EQ(CurrentEffectIndex, 0);
  // A failed selection adds nothing to the list, not even the empty slot 0.
  EXPECT_EQ(EffectBindingList->count, 0u);
  EffectBinding* first = SelectEffect("TecMono");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CurrentEffectIndex, 1);
  EXPECT_EQ(Binding(0), nullptr);
  EXPECT_EQ(Binding(1), first);
  EffectBinding* second = SelectEffect("TecMono");
  EXPECT_EQ(CurrentEffectIndex, 2);
  // Selecting the same technique twice gives two bindings, so draws queued in one frame can each
  // keep their own parameter values until they are rendered.
  EXPECT_NE(second, first);
  // A command records the index current when it is submitted.
  SubmitColourRect(nullptr, 0, 0, 8, 8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 5);
  EXPECT_EQ(Layer(5)[0]->state.effectIndex, 2);
  SelectEffect(nullptr);
  EXPECT_EQ(CurrentEffectIndex, 0);

  // Unknown parameters are dropped; textures are held until the bindings go.
  TextureHandle t = Keep(Solid(4, 4, 0xFFFFFFFF));
  gfx::Texture* tex = (*t)->texture;
  // Read before the texture is bound to anything, as the baseline for the two reference checks
  // below.
  uint32_t refs = tex->refCount();
  const float one = 1.0f;
  SetEffectParam(first, "fNoSuchParameter", &one, sizeof one, 0);
  SetEffectParam(first, "fPower", &one, sizeof one, 0);
  SetEffectParam(first, "tex_r", &tex, sizeof tex, 1);
  EXPECT_EQ(first->params.count, 2u);
  EXPECT_EQ(tex->refCount(), refs + 1);
  // Bound by index: the values reach the effect.
  EXPECT_EQ(BindEffectBinding(0), nullptr);
  EXPECT_EQ(BindEffectBinding(3), nullptr);
  EXPECT_EQ(BindEffectBinding(-1), nullptr);
  EXPECT_EQ(BindEffectBinding(1), first);
  float power[4] = {};
  first->holder.effect->getValue(first->holder.effect->getParameterByName("fPower"), power, sizeof power);
  EXPECT_EQ(power[0], 1.0f);
  // This drops the bindings' hold on the texture, but BindEffectBinding has also handed it to the
  // effect, so the count can be back at the baseline only after ReleaseShaderTechniques.
  ClearEffectBindings();
  EXPECT_EQ(EffectBindingList->count, 0u);
  EXPECT_EQ(CurrentEffectIndex, 0);
  // The effect keeps the texture it was given until it is set again or released.
  ReleaseShaderTechniques();
  EXPECT_EQ(tex->refCount(), refs);
  // The first selection of the next frame gets index 1 again.
  LoadShaderTechniques();
  SelectEffect("TecMono");
  EXPECT_EQ(CurrentEffectIndex, 1);
}

TEST_F(Effects, PassParametersFollowTheirArguments) {
  LoadShaderTechniques();
  TextureWrapper* s = *SceneRenderTargets[0];
  // The targets are 1024 by 512 although the screen is 640 by 480, so screen positions become
  // texture coordinates through iw and ih, not through the screen size.
  ASSERT_EQ(s->desc.width, 1024);
  const float iw = 1.0f / 1024, ih = 1.0f / 512;

  // A negative power is sent as 0; the pass draws the texture full screen at 800.
  ASSERT_EQ(DrawMonoPass(SceneRenderTargets[0], 0xFF808080, -2.0f), 1);
  // The pass puts the index back to 0 after submitting, so a later plain draw does not pick up its
  // effect.
  EXPECT_EQ(CurrentEffectIndex, 0);
  // Bindings are numbered in call order, so the indices below depend on the order of the passes: 1
  // and 2 mono, 3 fade, 4 noise, 5 the first bloom. A pass inserted between them shifts those
  // after it.
  EffectBinding* mono = Binding(1);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(ParamFloats(mono, "fPower"), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(ParamTexture(mono, "tex_r"), s->texture);
  ASSERT_EQ(Layer(800).size(), 1u);
  DrawCommand* c = Layer(800)[0];
  EXPECT_EQ(c->state.effectIndex, 1);
  EXPECT_EQ(c->vertices[3].x, 640.0f);
  EXPECT_EQ(c->vertices[3].y, 480.0f);
  EXPECT_EQ(c->vertices[0].diffuse, 0xFF808080u);
  DrawMonoPass(nullptr, 0xFFFFFFFF, 0.5f);
  EXPECT_EQ(ParamFloats(Binding(2), "fPower"), (std::vector<float>{0.5f, 0.5f, 0.5f, 0}));

  ASSERT_EQ(DrawFadePass(nullptr, -1.0f, 12), 1);
  EXPECT_EQ(ParamFloats(Binding(3), "fPower"), (std::vector<float>{0.0f}));
  EXPECT_EQ(Layer(12)[0]->state.effectIndex, 3);

  // Without the noise picture the noise pass submits nothing.
  NoisePassParams noise{10, 20, 100, 50, -3.0f, 0.75f, nullptr, 30};
  // The binding is made and filled even though nothing is drawn, which lets the parameters be
  // checked without a noise picture.
  EXPECT_EQ(DrawNoisePass(&noise), 0);
  EffectBinding* nb = Binding(4);
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(ParamFloats(nb, "fPower"), (std::vector<float>{0.0f}));
  EXPECT_EQ(ParamFloats(nb, "fValue"), (std::vector<float>{0.75f}));
  // The origin is moved to the middle of its texel, (10 + 0.5) / 1024 and (20 + 0.5) / 512, and
  // the size is half a texel short, 99.5 / 1024 and 49.5 / 512. The scales are powers of two, so
  // these floats can be compared exactly.
  EXPECT_EQ(ParamFloats(nb, "diff_uv"), (std::vector<float>{iw * 0.5f + iw * 10, ih * 0.5f + ih * 20}));
  EXPECT_EQ(ParamFloats(nb, "diff_wh"), (std::vector<float>{iw * 100 - iw * 0.5f, ih * 50 - ih * 0.5f}));
  EXPECT_EQ(ParamFloats(nb, "diff_texel"), (std::vector<float>{iw, ih}));
  EXPECT_EQ(ParamTexture(nb, "temp_texture"), (*SceneRenderTargets[1])->texture);
  EXPECT_TRUE(Layer(30).empty());
  EXPECT_EQ(CurrentEffectIndex, 0);

  // Bloom: the mode picks the technique; the source's rectangle is in its own texels.
  TextureHandle src = Keep(Solid(64, 32, 0xFFFFFFFF));
  BloomPassParams bloom{2, 0, 32, 640, 204, 1.0f, 0.5f, src, 8, 4, 32, 16, 0xFF404040, nullptr, 716};
  EXPECT_EQ(DrawBloomPass(&bloom), 1);
  EffectBinding* bb = Binding(5);
  EXPECT_EQ(bb->technique, Entry(kEffectBloomBlt)->technique);
  // Scaled by the 64 by 32 source, not by the scene target: (8 + 0.5) / 64 = 0.1328125 and (4 +
  // 0.5) / 32 = 0.140625.
  EXPECT_EQ(ParamFloats(bb, "src_uv"), (std::vector<float>{0.5f / 64 + 8.0f / 64, 0.5f / 32 + 4.0f / 32}));
  EXPECT_EQ(ParamFloats(bb, "src_texel"), (std::vector<float>{1.0f / 64, 1.0f / 32}));
  EXPECT_EQ(ParamTexture(bb, "temp_textureB"), (*SceneRenderTargets[2])->texture);
  ASSERT_EQ(Layer(716).size(), 1u);
  EXPECT_EQ(Layer(716)[0]->texture, nullptr);
  EXPECT_EQ(Layer(716)[0]->vertices[0].diffuse, 0xFF404040u);
  // Mode 2 was covered above; 7 lies outside the known modes and must fall back to the same
  // technique as 0.
  const int modes[] = {0, 1, 3, 7};
  const int ids[] = {kEffectBloom, kEffectBloomMake, kEffectBloomFill, kEffectBloom};
  for (int i = 0; i < 4; ++i) {
    bloom.mode = modes[i];
    bloom.source = nullptr;
    DrawBloomPass(&bloom);
    EXPECT_EQ(Binding(static_cast<int>(EffectBindingList->count) - 1)->technique, Entry(ids[i])->technique);
  }
  EXPECT_EQ(ParamTexture(Binding(static_cast<int>(EffectBindingList->count) - 1), "src_texture"), nullptr);

  // Without the distortion map the point blur submits nothing.
  PointBlurPassParams blur{0, 0, 640, 480, 320.0f, 208.0f, 0.02f, 1.0f, {0, 0}, 0.25f, nullptr, 11};
  EXPECT_EQ(DrawPointBlurPass(&blur), 0);
  EffectBinding* pb = Binding(static_cast<int>(EffectBindingList->count) - 1);
  // The centre carries no half-texel shift: 320 / 1024 = 0.3125 and 208 / 512 = 0.40625.
  EXPECT_EQ(ParamFloats(pb, "diff_centeruv"), (std::vector<float>{iw * 320.0f, ih * 208.0f}));
  EXPECT_EQ(ParamFloats(pb, "fColorHosei"), (std::vector<float>{0.25f}));
  EXPECT_EQ(ParamFloats(pb, "fPower"), (std::vector<float>{0.02f}));
}

TEST_F(Effects, TheNormalAnglePassTurnsItsQuadAboutTheCentre) {
  LoadShaderTechniques();
  TextureHandle map = Keep(Solid(32, 16, 0x808080FF));
  NormalAnglePassParams p{};
  p.centreX = 100;
  p.centreY = 200;
  p.width = 40;
  // An odd height makes the two halves differ: the top edge lies 10 above the centre and the
  // bottom edge 11 below it.
  p.height = 21;
  p.power = 24.0f;
  p.angle = 0.25f;  // a quarter turn: +x becomes +y
  p.normalMap = map;
  p.argb = 0xFFFFFFFF;
  p.layer = 456;
  ASSERT_EQ(DrawNormalAnglePass(&p), 1);
  ASSERT_EQ(Layer(456).size(), 1u);
  DrawCommand* c = Layer(456)[0];
  // Corners about the centre: a = -20, b = -10 (21 >> 1), turned and moved.
  const float want[4][2] = {{110, 180}, {110, 220}, {89, 180}, {89, 220}};
  // The vertex order is top left, top right, bottom left, bottom right, as seen before the turn.
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // A quarter turn takes (a, b) to (-b, a). The first corner (-20, -10) becomes (10, -20) and
  // lands on (110, 180); the last, (20, 11), becomes (-11, 20) and lands on (89, 220). The
  // tolerance absorbs the rounding of the sine and cosine.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c->vertices[i].x, want[i][0], 1e-3) << i;
    EXPECT_NEAR(c->vertices[i].y, want[i][1], 1e-3) << i;
    EXPECT_EQ(c->vertices[i].rhw, 1.0f);
    EXPECT_EQ(c->vertices[i].u, uv[i][0]);
    EXPECT_EQ(c->vertices[i].v, uv[i][1]);
    EXPECT_EQ(c->vertices[i].specular, 0u);
  }
  EXPECT_EQ(c->texture, (*SceneRenderTargets[1])->texture);
  EffectBinding* b = Binding(1);
  const float iw = 1.0f / 1024, ih = 1.0f / 512;
  // Holds the quad's two turned edges in texture coordinates: 40 pixels along e1 give (0, 40 /
  // 512) and 21 pixels along e2 give (-21 / 1024, 0). The x parts scale by iw and the y parts by
  // ih, whichever edge they belong to.
  std::vector<float> m = ParamFloats(b, "diff_texel_matrix");
  ASSERT_EQ(m.size(), 4u);
  // e1 = (0, 1), e2 = (-1, 0).
  EXPECT_NEAR(m[0], 0.0f, 1e-6);
  EXPECT_NEAR(m[1], ih * 40, 1e-6);
  EXPECT_NEAR(m[2], -iw * 21, 1e-6);
  EXPECT_NEAR(m[3], 0.0f, 1e-6);
  // Measured from the first turned corner, (110, 180), not from the centre: 110.5 / 1024 and 180.5
  // / 512.
  std::vector<float> uv0 = ParamFloats(b, "diff_uv");
  EXPECT_NEAR(uv0[0], iw * 0.5f + iw * 110, 1e-6);
  EXPECT_NEAR(uv0[1], ih * 0.5f + ih * 180, 1e-6);
  // This is the extent of the whole screen, not of the quad: 639.5 / 1024 and 479.5 / 512.
  EXPECT_EQ(ParamFloats(b, "diff_size"), (std::vector<float>{640 * iw - iw * 0.5f, 480 * ih - ih * 0.5f}));
  EXPECT_EQ(ParamFloats(b, "normal_texel"), (std::vector<float>{1.0f / 32, 1.0f / 16}));
  EXPECT_EQ(ParamFloats(b, "fPower"), (std::vector<float>{24.0f}));
}

// ---- pixels ----

uint32_t Luma(uint32_t c) {
  // Pure red gives 0.299 * 255 = 76.245, which rounds to 76, so the expected grey is 0xFF4C4C4C.
  float y = 0.299f * GfxChannel(c, 16) + 0.587f * GfxChannel(c, 8) + 0.114f * GfxChannel(c, 0);
  auto v = static_cast<uint32_t>(std::lround(y));
  return 0xFF000000u | v << 16 | v << 8 | v;
}

// The bands sit in layer 0, below the mono passes at 800, so a pass finds them already drawn.
void ColourBands() {
  SubmitColourRect(nullptr, 0, 0, 640, 160, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0);
  SubmitColourRect(nullptr, 0, 160, 640, 160, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0);
  SubmitColourRect(nullptr, 0, 320, 640, 160, 0xFF2060C0, 0xFF2060C0, 0xFF2060C0, 0xFF2060C0, 0);
}

TEST_F(Effects, TheMonoPassTurnsAColouredSceneGrey) {
  LoadShaderTechniques();
  scene.Bind(0xFF000000);
  ColourBands();
  DrawMonoPass(SceneRenderTargets[0], 0xFFFFFFFF, 1.0f);
  scene.Render();
  std::vector<uint32_t> px = scene.Read(0);
  const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF2060C0};
  for (int band = 0; band < 3; ++band) {
    // Columns 0 and 639 show that the pass reaches both screen edges; the rows 80, 240 and 400 are
    // the middles of the bands.
    for (int x : {0, 319, 639}) {
      uint32_t got = EffectScene::At(px, x, band * 160 + 80);
      EXPECT_TRUE(GfxNear(got, Luma(colours[band]), 2)) << band << "," << x << ": " << GfxHex(got);
    }
  }
  // Outside the screen the target is untouched.
  EXPECT_EQ(EffectScene::At(px, 700, 10), 0xFF000000u);
}

TEST_F(Effects, EachPassReadsTheSceneAsThePassBeforeLeftIt) {
  LoadShaderTechniques();
  scene.Bind(0xFF000000);
  ColourBands();
  // Two half-strength passes in one render: each batch reads a copy of the scene
  // made just before it, so the second sees the first's result and the colours go
  // three quarters of the way to grey.
  DrawMonoPass(SceneRenderTargets[0], 0xFFFFFFFF, 0.5f);
  DrawMonoPass(SceneRenderTargets[0], 0xFFFFFFFF, 0.5f);
  scene.Render();
  std::vector<uint32_t> px = scene.Read(0);
  uint32_t red = EffectScene::At(px, 100, 80);
  float y = 0.299f * 255;
  // Expected red is 63.75 + 57.2, about 121. Had the second pass read the scene as it was before
  // the first, red would have stayed near 127.5 + 38.1 = 165.6, far outside the tolerance.
  EXPECT_NEAR(GfxChannel(red, 16), 255 * 0.25f + y * 0.75f, 2.5) << GfxHex(red);
  EXPECT_NEAR(GfxChannel(red, 8), y * 0.75f, 2.5) << GfxHex(red);
}

TEST_F(Effects, TheFadePassShowsThePictureThroughTheMask) {
  // The mask: a left-to-right ramp over the picture's 640 columns.
  std::vector<uint32_t> ramp(640 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 640; ++x) {
      uint32_t v = static_cast<uint32_t>(x * 255 / 639);
      ramp[static_cast<size_t>(y) * 640 + x] = 0xFF000000u | v << 16 | v << 8 | v;
    }
  // The file has to be in place before LoadShaderTechniques, which is what loads FadeMaskTexture.
  ASSERT_TRUE(scene.AddFile("grp/EXFADE.png", testsupport::GfxMakePng(640, 4, ramp)));
  LoadShaderTechniques();
  ASSERT_NE(FadeMaskTexture, nullptr);
  TextureHandle picture = Keep(Solid(640, 480, 0xFFFF0000));
  // At half power the picture shows where the mask is dark: column 250 has mask value 250 * 255 /
  // 639 = 99 and is red, column 380 has 151 and stays black. The columns between them, around the
  // edge of the fade, are not probed.
  struct Case {
    float power;
    int x;
    uint32_t want;
  } cases[] = {
      {0.0f, 10, 0xFF000000}, {0.0f, 630, 0xFF000000}, {0.5f, 10, 0xFFFF0000}, {0.5f, 250, 0xFFFF0000},
      {0.5f, 380, 0xFF000000}, {0.5f, 630, 0xFF000000}, {1.0f, 10, 0xFFFF0000}, {1.0f, 630, 0xFFFF0000},
  };
  for (float power : {0.0f, 0.5f, 1.0f}) {
    scene.Bind(0xFF000000);
    DrawFadePass(picture, power, 3);
    scene.Render();
    ClearEffectBindings();
    std::vector<uint32_t> px = scene.Read(0);
    for (const Case& c : cases) {
      // One render per power serves all of its probes; cases for the other powers are passed over.
      if (c.power != power) continue;
      uint32_t got = EffectScene::At(px, c.x, 240);
      EXPECT_TRUE(GfxNear(got, c.want, 2)) << power << " at " << c.x << ": " << GfxHex(got);
    }
  }
}

TEST_F(Effects, WithoutTechniquesTheMonoAndFadePassesStillDraw) {
  // No technique was registered: every selection fails.
  TextureHandle green = Keep(Solid(640, 480, 0xFF00FF00));
  TextureHandle red = Keep(Solid(640, 480, 0xFFFF0000));
  scene.Bind(0xFF000000);
  EXPECT_EQ(DrawMonoPass(green, 0xFFFFFFFF, 1.0f), 1);
  EXPECT_EQ(DrawFadePass(red, 0.5f, 900), 1);
  NoisePassParams noise{0, 0, 640, 480, 1.0f, 1.0f, nullptr, 950};
  // Unlike mono and fade, the noise, bloom and normal angle passes return 0 here. Their layer,
  // 950, lies above the fade at 900, so a stray draw could also spoil the pixel read below.
  EXPECT_EQ(DrawNoisePass(&noise), 0);
  BloomPassParams bloom{1, 0, 0, 640, 480, 1.0f, 1.0f, nullptr, 0, 0, 0, 0, 0xFFFFFFFF, nullptr, 950};
  EXPECT_EQ(DrawBloomPass(&bloom), 0);
  NormalAnglePassParams normal{};
  normal.width = normal.height = 64;
  normal.layer = 950;
  EXPECT_EQ(DrawNormalAnglePass(&normal), 0);
  EXPECT_EQ(EffectBindingList->count, 0u);
  scene.Render();
  std::vector<uint32_t> px = scene.Read(0);
  // Mono at 800 under the fade at 900: the fade's picture drawn whole, unfaded.
  EXPECT_TRUE(GfxNear(EffectScene::At(px, 320, 240), 0xFFFF0000)) << GfxHex(EffectScene::At(px, 320, 240));
  // The second round must hold the mono pass alone: a fade still queued at 900 would cover the
  // green picture.
  ClearDrawList(nullptr);
  scene.Bind(0xFF000000);
  DrawMonoPass(green, 0xFFFFFFFF, 1.0f);
  scene.Render();
  px = scene.Read(0);
  EXPECT_TRUE(GfxNear(EffectScene::At(px, 320, 240), 0xFF00FF00)) << GfxHex(EffectScene::At(px, 320, 240));
}

}  // namespace

namespace {

// A white square in the middle of a black scene, and the scene after the passes.
class ScenePasses : public Effects {
 protected:
  void SetUp() override {
    Effects::SetUp();
    // Flat pictures for the passes that need one: mid-grey noise and distortion
    // (no push) and a flat normal map.
    std::vector<uint32_t> grey(64 * 64, 0xFF808080u);
    // Both pictures must be added before LoadShaderTechniques, because NoiseTexture and
    // NoiseDistortionTexture are loaded there.
    ASSERT_TRUE(scene.AddFile("grp/_NewFx/EXFADE08.png", testsupport::GfxMakePng(64, 64, grey)));
    ASSERT_TRUE(scene.AddFile("grp/_NewFx/cha_noise00.png", testsupport::GfxMakePng(64, 64, grey)));
    LoadShaderTechniques();
    ASSERT_NE(NoiseTexture, nullptr);
    ASSERT_NE(NoiseDistortionTexture, nullptr);
    flat = Keep(Solid(64, 64, 0xFF8080FFu));
  }
  // Covers x 300 to 339 and y 220 to 259 in layer 0, below the passes at 20 and 21. It is drawn
  // anew for each case, so no case starts from the result of another.
  void Square() {
    scene.Bind(0xFF000000);
    SubmitColourRect(nullptr, 300, 220, 40, 40, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0);
  }
  TextureHandle flat = nullptr;
};

TEST_F(ScenePasses, PassesAtNoStrengthLeaveTheSceneAndBloomGlows) {
  struct Case {
    const char* name;
    // The lambdas must capture nothing to convert to this plain function pointer, which is why the
    // flat map comes in as an argument.
    void (*submit)(TextureHandle flat);
  } cases[] = {
      {"noise", [](TextureHandle) {
         // Here 5.0 goes to fPower and 0.0 to fValue, so a zero value alone must be enough to
         // cancel the noise.
         NoisePassParams p{0, 0, 640, 480, 5.0f, 0.0f, nullptr, 20};
         EXPECT_EQ(DrawNoisePass(&p), 1);
       }},
      {"point blur", [](TextureHandle) {
         PointBlurPassParams p{0, 0, 640, 480, 320.0f, 240.0f, 0.02f, 0.0f, {0, 0}, 0.0f, nullptr, 20};
         EXPECT_EQ(DrawPointBlurPass(&p), 1);
       }},
      {"normal angle", [](TextureHandle map) {
         // Power and angle are both nonzero here; it is the flat map that must yield no
         // displacement. The quad, 128 pixels wide and turned by an eighth, then has to put the
         // scene back exactly where it was.
         NormalAnglePassParams p{};
         p.centreX = 320;
         p.centreY = 240;
         p.width = p.height = 128;
         p.power = 24.0f;
         p.angle = 0.125f;
         p.normalMap = map;
         p.argb = 0xFFFFFFFFu;
         p.layer = 20;
         EXPECT_EQ(DrawNormalAnglePass(&p), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Square();
    c.submit(flat);
    scene.Render();
    // Releases the bindings and the textures they hold, and starts the numbering at 1 again for
    // the next case.
    ClearEffectBindings();
    std::vector<uint32_t> px = scene.Read(0);
    // The centre and two opposite corners lie just inside the square, (290, 240) and (320, 270)
    // lie 10 pixels or so outside it, and (10, 10) is far away. A shift or smear of the scene
    // would show first at the points near the edges.
    for (auto [x, y] : {std::pair{320, 240}, {301, 221}, {338, 258}, {290, 240}, {320, 270}, {10, 10}}) {
      uint32_t want = x >= 300 && x < 340 && y >= 220 && y < 260 ? 0xFFFFFFFFu : 0xFF000000u;
      EXPECT_TRUE(GfxNear(EffectScene::At(px, x, y), want, 8)) << x << "," << y << ": " << GfxHex(EffectScene::At(px, x, y));
    }
  }

  // Bloom: the square's light is put into the bloom buffer (fill, layer 20) and the
  // blurred buffer added back (make, layer 21): a glow just outside the square, none
  // far from it.
  Square();
  // The order rests on the layers: the fill at 20 must run before the make at 21, which reads the
  // buffer that the fill writes.
  BloomPassParams fill{3, 0, 0, 640, 480, 1.0f, 1.0f, nullptr, 0, 0, 0, 0, 0xFFFFFFFFu, nullptr, 20};
  BloomPassParams make{1, 0, 0, 640, 480, 2.0f, 1.0f, nullptr, 0, 0, 0, 0, 0xFFFFFFFFu, nullptr, 21};
  EXPECT_EQ(DrawBloomPass(&fill), 1);
  EXPECT_EQ(DrawBloomPass(&make), 1);
  scene.Render();
  std::vector<uint32_t> px = scene.Read(0);
  // Column 298 is two pixels left of the square and black without bloom, so its light can only
  // come from the blur. Column 200 is 100 pixels away, out of the glow's reach, and must stay
  // exactly black.
  EXPECT_GT(GfxChannel(EffectScene::At(px, 298, 240), 16), 20) << GfxHex(EffectScene::At(px, 298, 240));
  EXPECT_EQ(EffectScene::At(px, 200, 240), 0xFF000000u);
  EXPECT_TRUE(GfxNear(EffectScene::At(px, 320, 240), 0xFFFFFFFFu));
  // The fill left the scene as it was and wrote the bloom buffer.
  EXPECT_GT(GfxChannel(EffectScene::At(scene.Read(1), 320, 240), 16), 200);
}

}  // namespace
