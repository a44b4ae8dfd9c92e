// Text objects: face mapping, measuring, real glyph pixels on the OpenGL device, the
// sprite's batching and states, transforms, lines and injected failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfxx/font.h"
#include "gfxx/font_hooks.h"
#include "support/gfx_recording_device.h"
#include "support/gfx_test_device.h"

namespace {

using gfxx::FontDesc;
using testsupport::GfxRecordingDevice;
using testsupport::GfxTestDevice;

// Height, face, pitch and weight are set here; the other fields keep the defaults FontDesc gives
// them. Weight 400 is the normal weight the bold test compares with 800.
FontDesc Desc(int height, const char* face, uint8_t pitchAndFamily = 0, int weight = 400) {
  FontDesc d;
  d.height = height;
  d.faceName = face;
  d.pitchAndFamily = pitchAndFamily;
  d.weight = weight;
  return d;
}

TEST(FontFaces, WindowsNamesMapToInstalledFaces) {
  struct Case {
    const char* face;
    uint8_t pitch;
    const char* family;
  } cases[] = {
      {"MS Gothic", 0x31, "IPAGothic"},
      {"ms gothic", 0, "IPAGothic"},
      {"Lucida Console", 0x31, "DejaVu Sans Mono"},
      {"Courier New", 0, "DejaVu Sans Mono"},
      {"No Such Face At All", gfxx::kFontFixedPitch | gfxx::kFontFamilyModern, "DejaVu Sans Mono"},
      {"", gfxx::kFontFixedPitch, "DejaVu Sans Mono"},
      {"DejaVu Sans", 0, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    std::string file, family;
    // Starts at -1 so that the check for a non-negative index fails if the resolver leaves it
    // unwritten.
    int index = -1;
    ASSERT_TRUE(gfxx::ResolveFontFace(Desc(16, c.face, c.pitch), &file, &index, &family)) << c.face;
    EXPECT_EQ(family, c.family) << c.face;
    EXPECT_FALSE(file.empty());
    EXPECT_GE(index, 0);
  }
}

// Runs text against a device that records its draws, so tests can look at vertices, colours and
// states without rendering. The fixture owns `font`; a test that creates further fonts or sprites
// releases them itself, before `dev` goes away with the fixture.
class FontOnRecorder : public ::testing::Test {
 protected:
  void TearDown() override {
    // The font goes while its device still exists, because TearDown runs before the members are
    // destroyed. Tests that do not call Make leave the pointer null.
    if (font) font->release();
  }
  // Call it once per test: a second call would overwrite the pointer without releasing the first
  // font. A failed ASSERT here returns from Make alone, and the calling test goes on.
  void Make(const FontDesc& d) { ASSERT_EQ(gfxx::CreateFont(&dev, d, &font), gfxx::Result(gfx::kResultOk)); }
  // Measures with kTextCalcRect, which writes the text's extent into the rectangle in place of
  // drawing. The rectangle starts empty at (10, 20), so the left edge is taken off: a right edge
  // of 40 means a width of 30.
  int Width(const wchar_t* text, uint32_t flags = 0) {
    gfx::Rect r{10, 20, 10, 20};
    font->drawText(nullptr, text, &r, flags | gfxx::kTextCalcRect, 0xFFFFFFFF);
    return r.right - r.left;
  }
  GfxRecordingDevice dev;
  gfxx::Font* font = nullptr;
};

TEST_F(FontOnRecorder, MeasuresFixedPitchTextByItsAdvance) {
  Make(Desc(18, "Lucida Console", 0x31));
  const int one = Width(L"A");
  ASSERT_GT(one, 0);
  EXPECT_EQ(Width(L"ABCDE"), one * 5);
  // Blanks have no ink but keep their full advance, so the width is a sum of advances and not the
  // box around visible pixels.
  EXPECT_EQ(Width(L"     "), one * 5);
  EXPECT_EQ(Width(L""), 0);
  // Measuring draws nothing.
  EXPECT_TRUE(dev.draws.empty());
}

TEST_F(FontOnRecorder, CalcRectKeepsTheCornerAndGivesLinesTimesCellHeight) {
  Make(Desc(18, "Lucida Console", 0x31));
  EXPECT_EQ(font->lineHeight(), 18);
  // Expected line count and length of the longest line in characters. An empty line between two
  // feeds counts, so "A\n\nB" has 3 lines, while a feed at the very end opens no further line, so
  // "AB\n" has 1.
  struct Case {
    const wchar_t* text;
    int lines;
    int widestChars;
  } cases[] = {{L"AB", 1, 2}, {L"AB\nCDEF", 2, 4}, {L"A\r\nB", 2, 1}, {L"A\n\nB", 3, 1}, {L"AB\n", 1, 2}};
  const int one = Width(L"A");
  for (const Case& c : cases) {
    gfx::Rect r{10, 20, 10, 20};
    int h = font->drawText(nullptr, c.text, &r, gfxx::kTextCalcRect, 0xFFFFFFFF);
    // The returned height must agree with the rectangle: three lines of 18 return 54 and put the
    // bottom at 20 + 54 = 74.
    EXPECT_EQ(h, 18 * c.lines);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 20 + 18 * c.lines);
    EXPECT_EQ(r.right, 10 + one * c.widestChars);
  }
  // A single line takes its line feeds as characters without width.
  gfx::Rect r{0, 0, 0, 0};
  EXPECT_EQ(font->drawText(nullptr, L"AB\nCD", &r, gfxx::kTextCalcRect | gfxx::kTextSingleLine, 0), 18);
  // The string has five characters, but the line feed adds nothing, so four advances remain.
  EXPECT_EQ(r.right, one * 4);
}

TEST_F(FontOnRecorder, WordBreakWrapsAtBlanks) {
  Make(Desc(16, "Lucida Console", 0x31));
  const int one = Width(L"A");
  // Seven advances are just enough for "ABC DEF" with its blank, so a line that fills the width
  // exactly must not wrap. "GHI" goes to a second line, which gives 16 * 2 = 32.
  gfx::Rect r{0, 0, one * 7, 0};
  EXPECT_EQ(font->drawText(nullptr, L"ABC DEF GHI", &r, gfxx::kTextCalcRect | gfxx::kTextWordBreak, 0), 16 * 2);
  EXPECT_EQ(r.right, one * 7);
}

TEST_F(FontOnRecorder, HeightIsTheCellHeightAndWeightMakesBoldWider) {
  struct Case {
    int height;
  } cases[] = {{15}, {16}, {23}, {28}};
  for (const Case& c : cases) {
    // A separate pointer, released in each round, because the fixture's `font` can hold one font
    // for the whole test.
    gfxx::Font* f = nullptr;
    ASSERT_EQ(gfxx::CreateFont(&dev, Desc(c.height, "MS Gothic", 49), &f), gfx::kResultOk);
    EXPECT_EQ(f->lineHeight(), c.height);
    f->release();
  }
  Make(Desc(16, "MS Gothic", 49, 400));
  const int normal = Width(L"MMMMMMMMMM");
  gfxx::Font* bold = nullptr;
  ASSERT_EQ(gfxx::CreateFont(&dev, Desc(16, "MS Gothic", 49, 800), &bold), gfx::kResultOk);
  gfx::Rect r{0, 0, 0, 0};
  bold->drawText(nullptr, L"MMMMMMMMMM", &r, gfxx::kTextCalcRect, 0);
  // Equal widths pass as well, so this rules out a bold text that measures narrower than the
  // normal one.
  EXPECT_GE(r.right, normal);
  bold->release();
}

TEST_F(FontOnRecorder, DrawsThroughTheCallersSpriteInOneBatchAndRestoresStates) {
  Make(Desc(18, "Lucida Console", 0x31));
  gfxx::Sprite* sprite = nullptr;
  ASSERT_EQ(gfxx::CreateSprite(&dev, &sprite), gfx::kResultOk);
  // Blending off and a source factor of One differ from what the sprite sets for its batch, so the
  // checks after end() can tell restored states from states left behind.
  dev.setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  dev.setRenderState(gfx::RenderState::SrcBlend, static_cast<uint32_t>(gfx::Blend::One));
  ASSERT_EQ(sprite->begin(gfxx::kSpriteAlphaBlend), gfx::kResultOk);
  gfx::Rect r{4, 6, 100, 30};
  font->drawText(sprite, L"AB", &r, gfxx::kTextNoClip, 0xFF112233);
  font->drawText(sprite, L"CD", &r, gfxx::kTextNoClip, 0xFF445566);
  EXPECT_TRUE(dev.draws.empty());  // queued until the sprite ends
  ASSERT_EQ(sprite->end(), gfx::kResultOk);
  ASSERT_EQ(dev.draws.size(), 1u);  // one glyph page
  const auto& draw = dev.draws[0];
  // Four glyphs from two drawText calls, each a quad of two triangles, make 8 primitives in the
  // single draw.
  EXPECT_EQ(draw.primitiveCount, 8u);
  EXPECT_EQ(draw.alphaBlendEnable, 1u);
  EXPECT_EQ(draw.srcBlend, static_cast<uint32_t>(gfx::Blend::SrcAlpha));
  EXPECT_EQ(draw.destBlend, static_cast<uint32_t>(gfx::Blend::InvSrcAlpha));
  EXPECT_NE(draw.texture, nullptr);
  EXPECT_EQ(draw.vertices[0].diffuse, 0xFF112233u);
  // Each glyph takes four vertices: A has 0 to 3, B has 4 to 7, so vertex 8 is the first one of
  // the second text. Each text keeps its own colour inside the shared batch.
  EXPECT_EQ(draw.vertices[8].diffuse, 0xFF445566u);
  EXPECT_EQ(dev.renderState(gfx::RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(dev.renderState(gfx::RenderState::SrcBlend), static_cast<uint32_t>(gfx::Blend::One));
  // Without a begun sprite the font draws at once through its own.
  font->drawText(nullptr, L"E", &r, gfxx::kTextNoClip, 0xFFFFFFFF);
  // The second draw is recorded without any end() call from the test.
  EXPECT_EQ(dev.draws.size(), 2u);
  // Released here, while the recording device it was created on is still alive.
  sprite->release();
}

TEST_F(FontOnRecorder, AlignmentPlacesTheBlockInTheRectangle) {
  Make(Desc(18, "Lucida Console", 0x31));
  const int w = Width(L"AB");
  // The left edge of the first glyph quad, relative to the left-aligned one.
  auto firstQuad = [&](uint32_t flags, float* x, float* y) {
    // Drops earlier draws, so that index 0 below belongs to this call.
    dev.ClearRecord();
    // The rectangle is 100 wide and 60 high, the numbers the expected offsets below are built
    // from.
    gfx::Rect r{10, 20, 110, 80};
    font->drawText(nullptr, L"AB", &r, flags, 0xFFFFFFFF);
    // On failure this leaves just the lambda, with x and y still at the zeros the caller gave
    // them.
    ASSERT_FALSE(dev.draws.empty());
    *x = dev.draws[0].vertices[0].x;
    *y = dev.draws[0].vertices[0].y;
  };
  float x0 = 0, y0 = 0;
  // Left and top alignment is the reference. Comparing differences cancels whatever offset the
  // first glyph has inside its cell, so the cases need no knowledge of the face.
  firstQuad(gfxx::kTextLeft | gfxx::kTextTop, &x0, &y0);
  // Expected shift from the reference. The halves are divided as integers before the cast, so an
  // odd remainder is dropped; vertical centring gives (60 - 18) / 2 = 21 and bottom alignment 60 -
  // 18 = 42.
  struct Case {
    uint32_t flags;
    float dx, dy;
  } cases[] = {
      {gfxx::kTextCenter, static_cast<float>((100 - w) / 2), 0},
      {gfxx::kTextRight, static_cast<float>(100 - w), 0},
      {gfxx::kTextVCenter, 0, static_cast<float>((60 - 18) / 2)},
      {gfxx::kTextBottom, 0, static_cast<float>(60 - 18)},
      {gfxx::kTextRight | gfxx::kTextBottom, static_cast<float>(100 - w), static_cast<float>(60 - 18)},
  };
  for (const Case& c : cases) {
    float x = 0, y = 0;
    firstQuad(c.flags, &x, &y);
    EXPECT_FLOAT_EQ(x - x0, c.dx) << c.flags;
    EXPECT_FLOAT_EQ(y - y0, c.dy) << c.flags;
  }
}

TEST_F(FontOnRecorder, SpriteTransformMovesQueuedQuads) {
  gfxx::Sprite* sprite = nullptr;
  ASSERT_EQ(gfxx::CreateSprite(&dev, &sprite), gfx::kResultOk);
  ASSERT_EQ(sprite->begin(gfxx::kSpriteAlphaBlend), gfx::kResultOk);
  // A quarter turn backwards about the origin, then down by 640: (x, y) -> (y, 640 - x).
  sprite->setTransform(
      gfxx::SpriteTransform::Rotation(-1.570795f).then(gfxx::SpriteTransform::Translation(0.0f, 640.0f)));
  // A 10 by 4 source drawn at (100, 20) has the corners (100, 20), (110, 20), (100, 24) and (110,
  // 24) before the transform. No texture is needed to check positions.
  gfx::Rect src{0, 0, 10, 4};
  sprite->draw(nullptr, &src, 100.0f, 20.0f, 0xFFFFFFFF);
  ASSERT_EQ(sprite->end(), gfx::kResultOk);
  ASSERT_EQ(dev.draws.size(), 1u);
  const auto& v = dev.draws[0].vertices;
  // Corners in vertex order: top left, top right, bottom left, bottom right, as they were before
  // turning. For example (110, 20) becomes (20, 640 - 110) = (20, 530).
  struct Corner {
    float x, y;
  } want[] = {{20, 540}, {20, 530}, {24, 540}, {24, 530}};
  for (int k = 0; k < 4; ++k) {
    // The recorded vertices lie half a pixel up and to the left of the transformed corners, so 0.5
    // is added back. The tolerance takes up the rounding of the angle and the float arithmetic.
    EXPECT_NEAR(v[k].x + 0.5f, want[k].x, 0.01f) << k;
    EXPECT_NEAR(v[k].y + 0.5f, want[k].y, 0.01f) << k;
  }
  sprite->release();
}

TEST_F(FontOnRecorder, InjectedFailuresAndTheTestsMaker) {
  // The count covers just the next creation, which is why a font can be created normally at the
  // end of this test.
  gfxx::testing::FailNextFontCreations(1);
  gfxx::Font* f = nullptr;
  EXPECT_EQ(gfxx::CreateFont(&dev, Desc(16, "MS Gothic"), &f), gfx::kResultOutOfMemory);
  EXPECT_EQ(f, nullptr);
  gfxx::testing::FailNextSpriteCreations(1);
  gfxx::Sprite* s = nullptr;
  EXPECT_EQ(gfxx::CreateSprite(&dev, &s), gfx::kResultOutOfMemory);
  EXPECT_EQ(s, nullptr);
  gfxx::testing::FailNextLineCreations(1);
  gfxx::Line* l = nullptr;
  EXPECT_EQ(gfxx::CreateLine(&dev, &l), gfx::kResultOutOfMemory);
  EXPECT_EQ(l, nullptr);
  // A missing device or a zero height is reported as a bad argument, distinct from the
  // out-of-memory result of an injected failure.
  EXPECT_EQ(gfxx::CreateFont(nullptr, Desc(16, "MS Gothic"), &f), gfx::kResultInvalidArg);
  EXPECT_EQ(gfxx::CreateFont(&dev, Desc(0, "MS Gothic"), &f), gfx::kResultInvalidArg);

  int made = 0;
  // While a maker is set, CreateFont hands over to it and returns its result. The lambda holds
  // `made` by reference, so it must be removed before this test returns.
  gfxx::testing::SetFontMaker([&](gfx::Device*, const FontDesc&, gfxx::Font** out) {
    ++made;
    *out = nullptr;
    return gfx::kResultFail;
  });
  EXPECT_EQ(gfxx::CreateFont(&dev, Desc(16, "MS Gothic"), &f), gfx::kResultFail);
  // An empty maker brings back normal creation, which the successful call below confirms.
  gfxx::testing::SetFontMaker({});
  EXPECT_EQ(made, 1);
  ASSERT_EQ(gfxx::CreateFont(&dev, Desc(16, "MS Gothic"), &f), gfx::kResultOk);
  f->release();
}

// ---- real pixels ----

class FontPixels : public ::testing::Test {
 protected:
  // Tests draw into a 160 by 64 texture of their own, cleared to opaque black. If a step fails the
  // test body is skipped, but TearDown still runs, hence its null checks.
  void SetUp() override {
    ASSERT_TRUE(dev.ok()) << dev.error();
    target = dev.MakeTarget(160, 64);
    ASSERT_NE(target, nullptr);
    dev.device()->setRenderTarget(0, target->surface());
    dev.device()->clear(gfx::kClearTarget, 0xFF000000, 1.0f, 0);
  }
  void TearDown() override {
    if (font) font->release();
    if (target) target->release();
  }
  // Reads the target back as rows of 160 pixels, so pixel (x, y) is at index y * 160 + x.
  std::vector<uint32_t> Pixels() { return dev.Read(target->surface()); }
  // The box around every pixel that is not black; false for none.
  static bool LitBox(const std::vector<uint32_t>& px, int w, gfx::Rect* box) {
    bool any = false;
    *box = {w, 1 << 20, -1, -1};
    // The box starts inside out, with left and top large and right and bottom at -1, so the first
    // lit pixel sets all four edges. With no lit pixel it stays that way, and callers must check
    // the result before using it.
    for (size_t i = 0; i < px.size(); ++i) {
      // Alpha is masked out, since the cleared background is black with full alpha and must count
      // as unlit.
      if ((px[i] & 0xFFFFFF) == 0) continue;
      int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
      box->left = std::min(box->left, x);
      box->top = std::min(box->top, y);
      // Right and bottom are exclusive, like those of a measured rectangle: a single lit pixel in
      // column 5 gives 5 and 6.
      box->right = std::max(box->right, x + 1);
      box->bottom = std::max(box->bottom, y + 1);
      any = true;
    }
    return any;
  }
  GfxTestDevice dev{160, 64};
  gfx::Texture* target = nullptr;
  gfxx::Font* font = nullptr;
};

TEST_F(FontPixels, ATextLiesInsideItsMeasuredRectangleBlended) {
  ASSERT_EQ(gfxx::CreateFont(dev.device(), Desc(18, "Lucida Console", 0x31), &font), gfx::kResultOk);
  gfx::Rect measured{12, 10, 12, 10};
  font->drawText(nullptr, L"Hg|AW", &measured, gfxx::kTextCalcRect, 0);
  dev.device()->beginScene();
  // This rectangle is just 13 wide, and kTextNoClip lets the text go beyond it. The lit pixels are
  // therefore compared with `measured`, not with `r`.
  gfx::Rect r{12, 10, 12 + 13, 10 + 18};
  font->drawText(nullptr, L"Hg|AW", &r, gfxx::kTextNoClip, 0xFFFF0000);
  dev.device()->endScene();
  std::vector<uint32_t> px = Pixels();
  gfx::Rect lit;
  ASSERT_TRUE(LitBox(px, 160, &lit));
  EXPECT_GE(lit.left, measured.left);
  EXPECT_GE(lit.top, measured.top);
  EXPECT_LE(lit.right, measured.right);
  EXPECT_LE(lit.bottom, measured.bottom);
  // Red only, in full and in anti-aliased steps over the black.
  bool full = false, partial = false;
  for (uint32_t p : px) {
    // Green and blue must stay zero: red text blended over black can change the red channel alone.
    // Glyph edges with partial coverage give the values between 0 and 255.
    EXPECT_EQ(p & 0x00FFFF, 0u);
    uint32_t red = (p >> 16) & 255;
    full = full || red == 255;
    partial = partial || (red > 0 && red < 255);
  }
  EXPECT_TRUE(full);
  EXPECT_TRUE(partial);
}

TEST_F(FontPixels, ClipsToTheRectangleUnlessNoClip) {
  ASSERT_EQ(gfxx::CreateFont(dev.device(), Desc(18, "Lucida Console", 0x31), &font), gfx::kResultOk);
  struct Case {
    uint32_t flags;
    bool outside;
  } cases[] = {{0, false}, {gfxx::kTextNoClip, true}};
  for (const Case& c : cases) {
    // Wipes the previous case's pixels; otherwise LitBox would measure both texts together.
    dev.device()->clear(gfx::kClearTarget, 0xFF000000, 1.0f, 0);
    dev.device()->beginScene();
    gfx::Rect r{10, 10, 30, 28};
    font->drawText(nullptr, L"MMMMMMMM", &r, c.flags, 0xFFFFFFFF);
    dev.device()->endScene();
    gfx::Rect lit;
    ASSERT_TRUE(LitBox(Pixels(), 160, &lit));
    // The right edge is exclusive, so a value above 30 means that a pixel in column 30 or beyond
    // is lit, outside the rectangle.
    EXPECT_EQ(lit.right > 30, c.outside) << c.flags;
    EXPECT_GE(lit.left, 10);
  }
}

TEST_F(FontPixels, VerticalCentringPlacesTheLineInTheMiddle) {
  ASSERT_EQ(gfxx::CreateFont(dev.device(), Desc(16, "Lucida Console", 0x31), &font), gfx::kResultOk);
  gfx::Rect top, centred;
  // The first pass draws at the top, the second centred, each on a cleared target and into its own
  // box.
  for (int pass = 0; pass < 2; ++pass) {
    dev.device()->clear(gfx::kClearTarget, 0xFF000000, 1.0f, 0);
    dev.device()->beginScene();
    gfx::Rect r{0, 0, 160, 64};
    font->drawText(nullptr, L"H", &r, pass ? gfxx::kTextVCenter : 0, 0xFFFFFFFF);
    dev.device()->endScene();
    ASSERT_TRUE(LitBox(Pixels(), 160, pass ? &centred : &top));
  }
  // Subtracting the two tops cancels the gap between the cell's top and the H, leaving the shift
  // of the cell: (64 - 16) / 2 = 24.
  EXPECT_EQ(centred.top - top.top, (64 - 16) / 2);
}

// The game draws with the stage modulating texture and diffuse alpha; a text drawn
// in between must leave it so: an untextured quad of alpha 0 afterwards stays
// invisible, one of alpha 128 blends half.
TEST_F(FontPixels, ATextLeavesTheCallersStageStatesForTheNextDraws) {
  gfx::Device* d = dev.device();
  using gfx::StageArg;
  using gfx::StageOp;
  using gfx::StageState;
  const struct {
    StageState state;
    uint32_t value;
  } stage[] = {{StageState::ColorOp, static_cast<uint32_t>(StageOp::Modulate)},
               {StageState::ColorArg1, static_cast<uint32_t>(StageArg::Texture)},
               {StageState::ColorArg2, static_cast<uint32_t>(StageArg::Diffuse)},
               {StageState::AlphaOp, static_cast<uint32_t>(StageOp::Modulate)},
               {StageState::AlphaArg1, static_cast<uint32_t>(StageArg::Texture)},
               {StageState::AlphaArg2, static_cast<uint32_t>(StageArg::Diffuse)}};
  // Set before the font exists, so that neither creating it nor drawing with it may change them
  // unnoticed.
  for (const auto& s : stage) d->setTextureStageState(0, s.state, s.value);
  ASSERT_EQ(gfxx::CreateFont(d, Desc(16, "Lucida Console", 0x31), &font), gfx::kResultOk);
  d->beginScene();
  gfx::Rect r{0, 0, 40, 16};
  font->drawText(nullptr, L"AB", &r, gfxx::kTextNoClip, 0xFFFFFFFF);
  d->endScene();
  // Reads back each state value first; the quads below then check the effect on real pixels.
  for (const auto& s : stage) {
    uint32_t v = 0;
    ASSERT_EQ(d->getTextureStageState(0, s.state, &v), gfx::kResultOk);
    EXPECT_EQ(v, s.value) << static_cast<int>(s.state);
  }
  d->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  d->setRenderState(gfx::RenderState::SrcBlend, static_cast<uint32_t>(gfx::Blend::SrcAlpha));
  d->setRenderState(gfx::RenderState::DestBlend, static_cast<uint32_t>(gfx::Blend::InvSrcAlpha));
  // With no texture bound, modulating must leave the plain diffuse colour. White with alpha 0x80
  // over black then gives 255 * 128 / 255 = 128, or 0x80 per channel, and alpha 0 leaves black.
  d->setTexture(0, nullptr);
  d->setVertexFormat(gfx::kFvfScreenVertex);
  struct Case {
    uint32_t diffuse;
    uint32_t expected;  // a pixel below the text, black before
  } cases[] = {{0x00FFFFFFu, 0x000000u}, {0x80FFFFFFu, 0x808080u}};
  for (const Case& c : cases) {
    d->beginScene();
    // The quad covers rows 32 to 63, clear of the text, whose rectangle ends at row 16.
    const gfx::TransformedVertex v[4] = {{0, 32, 0, 1, c.diffuse, 0, 0, 0},
                                         {160, 32, 0, 1, c.diffuse, 0, 0, 0},
                                         {0, 64, 0, 1, c.diffuse, 0, 0, 0},
                                         {160, 64, 0, 1, c.diffuse, 0, 0, 0}};
    // Two triangles share the diagonal between vertices 1 and 2. The second runs 3, 2, 1 so that
    // both have the same winding and neither is culled alone.
    const uint32_t idx[6] = {0, 1, 2, 3, 2, 1};
    d->drawIndexedUP(gfx::PrimitiveType::TriangleList, 0, 4, 2, idx, v, sizeof(gfx::TransformedVertex));
    d->endScene();
    // Column 80 of row 48, the middle of the quad and far from its edges.
    const uint32_t p = Pixels()[48 * 160 + 80] & 0xFFFFFF;
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(static_cast<int>(p >> shift & 255), static_cast<int>(c.expected >> shift & 255), 2)
          << std::hex << c.diffuse;
    }
    // The next quad blends over what is there, so it needs black again for its expected value to
    // hold.
    d->clear(gfx::kClearTarget, 0xFF000000, 1.0f, 0);
  }
}

TEST_F(FontPixels, LineDrawsAWideStrip) {
  gfxx::Line* line = nullptr;
  ASSERT_EQ(gfxx::CreateLine(dev.device(), &line), gfx::kResultOk);
  ASSERT_EQ(line->setWidth(4.0f), gfx::kResultOk);
  // Two points as x, y pairs; draw() below takes the number of points, 2, not the number of
  // floats.
  const float pts[] = {20, 32, 120, 32};
  dev.device()->beginScene();
  EXPECT_EQ(line->draw(pts, 2, 0xFF00FF00), gfx::kResultOk);
  dev.device()->endScene();
  gfx::Rect lit;
  ASSERT_TRUE(LitBox(Pixels(), 160, &lit));
  // The strip must span exactly from one end point to the other and be as thick as the width set,
  // with no caps added at the ends.
  EXPECT_EQ(lit.left, 20);
  EXPECT_EQ(lit.right, 120);
  EXPECT_EQ(lit.bottom - lit.top, 4);
  line->release();
}

}  // namespace
