// The sample cast's figures as other parts of the generator draw them: the
// character-list entries, palettes with a clear index 0 and shaded ramps, pictures
// of the asked size standing on their bottom edge, one cast per root stream.
#include <gtest/gtest.h>

#include <set>

#include "Figures.h"

namespace {

using sampledata::FigureCast;
using sampledata::FigurePose;
using sampledata::RgbaPicture;

// Rows and columns holding an opaque pixel.
struct Extent {
  // The start values stand for an empty extent: the minima lie beyond every column and row and the
  // maxima before them, so the first opaque pixel sets all four edges. With no opaque pixel they
  // stay as they are, so check opaque before using them.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int opaque = 0;
};
Extent ExtentOf(const RgbaPicture& p) {
  Extent e;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Byte 3 of each pixel is alpha, and any non-zero value counts as opaque. In a picture 17
      // wide, pixel (2, 1) has its alpha at (17 + 2) * 4 + 3 = 79.
      if (!p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3]) continue;
      e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
      ++e.opaque;
    }
  }
  return e;
}

TEST(SampleFigures, TheCastNamesEveryCharacterOnce) {
  std::set<int> numbers;
  std::set<std::string> names;
  for (const sampledata::CastEntry& e : FigureCast::Entries()) {
    EXPECT_TRUE(numbers.insert(e.number).second) << e.number;
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_GE(e.fighter, 0);
    EXPECT_LT(e.fighter, FigureCast::FighterCount());
    EXPECT_LE(e.name.size(), 32u);
  }
  // These numbers must be in the list; it may hold more. Several numbers may share one fighter, as
  // only numbers and names have to be unique.
  for (int n : {0, 5, 16, 19, 21, 24, 26, 27, 32, 34, 35, 51}) EXPECT_TRUE(numbers.count(n)) << n;
  std::set<std::string> stems;
  for (int f = 0; f < FigureCast::FighterCount(); ++f) EXPECT_TRUE(stems.insert(FigureCast::FighterStem(f)).second);
  EXPECT_EQ(FigureCast::FighterCount(), 6);
}

TEST(SampleFigures, PalettesKeepIndexZeroClearAndDifferBetweenColours) {
  FigureCast cast(sampledata::SampleRandom(5));
  for (int f = 0; f < FigureCast::FighterCount(); ++f) {
    std::set<std::vector<uint8_t>> seen;
    for (int p = 0; p < FigureCast::PaletteCount(); ++p) {
      std::vector<uint8_t> pal = cast.Palette(f, p);
      ASSERT_EQ(pal.size(), 1024u);
      EXPECT_EQ(pal[0] | pal[1] | pal[2], 0) << "index 0 is the clear colour";
      for (int i = 1; i < 256; ++i) {
        // An entry whose three colour bytes are all zero counts as unused, and its fourth byte is
        // then not checked.
        bool used = pal[i * 4] | pal[i * 4 + 1] | pal[i * 4 + 2];
        if (used) {
          EXPECT_EQ(pal[i * 4 + 3], 0);
        }
      }
      EXPECT_TRUE(seen.insert(pal).second) << "fighter " << f << " palette " << p << " repeats another";
      EXPECT_EQ(cast.Materials(f, p).size(), cast.Materials(f, 0).size());
    }
  }
  // Palette 0 is each fighter's own look, whatever the stream; the others follow it.
  FigureCast other(sampledata::SampleRandom(6));
  EXPECT_EQ(other.Palette(2, 0), cast.Palette(2, 0));
  EXPECT_NE(other.Palette(2, 7), cast.Palette(2, 7));
  // The first cast has by now made every palette of every fighter, the fresh one only this
  // palette. Equal bytes show that a palette depends on the seed and not on earlier calls.
  EXPECT_EQ(FigureCast(sampledata::SampleRandom(5)).Palette(2, 7), cast.Palette(2, 7));
}

TEST(SampleFigures, PicturesFitTheAskedSizeAndStandOnTheBottom) {
  FigureCast cast(sampledata::SampleRandom(1));
  struct Size {
    int w, h;
  };
  for (int f = 0; f < FigureCast::FighterCount(); ++f) {
    for (FigurePose pose : {FigurePose::Stand, FigurePose::Walk, FigurePose::Crouch, FigurePose::Jump,
                            FigurePose::Attack, FigurePose::Low, FigurePose::Hit, FigurePose::Down, FigurePose::Win,
                            FigurePose::Guard, FigurePose::Throw, FigurePose::Cast, FigurePose::Portrait}) {
      for (Size s : {Size{64, 96}, Size{200, 120}, Size{17, 9}}) {
        SCOPED_TRACE("fighter " + std::to_string(f) + " pose " + std::to_string(static_cast<int>(pose)) + " size " +
                     std::to_string(s.w) + "x" + std::to_string(s.h));
        RgbaPicture p = cast.Render(f, pose, 3, s.w, s.h, 0.5f);
        ASSERT_EQ(p.width, s.w);
        ASSERT_EQ(p.height, s.h);
        ASSERT_EQ(p.rgba.size(), static_cast<size_t>(s.w) * s.h * 4);
        Extent e = ExtentOf(p);
        // This stops the test before the edges of an empty extent are used.
        ASSERT_GT(e.opaque, 0);
        if (pose == FigurePose::Portrait) {
          // The bounding box must span six tenths of the width or of the height, in whole numbers.
          // At width 64 the limit is 384, so 39 columns pass (390) and 38 do not (380).
          EXPECT_TRUE((e.x1 - e.x0 + 1) * 10 >= s.w * 6 || (e.y1 - e.y0 + 1) * 10 >= s.h * 6) << "a portrait fills its picture";
        } else {
          EXPECT_EQ(e.y1, s.h - 1) << "feet on the bottom edge";
        }
      }
    }
  }
  // A zero width must give an empty picture, not a failure.
  EXPECT_TRUE(cast.Render(0, FigurePose::Stand, 0, 0, 10).rgba.empty());
}

TEST(SampleFigures, TheSixFightersLookDistinct) {
  FigureCast cast(sampledata::SampleRandom(1));
  std::vector<RgbaPicture> stands;
  // One size for all, so the same byte index means the same pixel in every picture.
  for (int f = 0; f < FigureCast::FighterCount(); ++f) stands.push_back(cast.Render(f, FigurePose::Stand, 0, 96, 128));
  for (int a = 0; a < FigureCast::FighterCount(); ++a) {
    for (int b = a + 1; b < FigureCast::FighterCount(); ++b) {
      int both = 0, either = 0;
      for (size_t i = 3; i < stands[a].rgba.size(); i += 4) {
        bool x = stands[a].rgba[i], y = stands[b].rgba[i];
        both += x && y, either += x || y;
      }
      // Shared pixels must stay under 85% of the pixels either figure covers: 849 of 1000 passes,
      // 850 does not. Two empty pictures fail too, as 0 is not less than 0.
      EXPECT_LT(both * 100, either * 85) << "silhouettes of " << a << " and " << b << " nearly coincide";
      EXPECT_NE(cast.Palette(a, 0), cast.Palette(b, 0));
    }
  }
}

}  // namespace
