// The text rasteriser: faces found by family, no stand-in for a missing one, and
// UTF-8 read safely.
#include <gtest/gtest.h>

#include "formats/text_raster.h"

namespace {

TEST(TextRaster, AFamilyThatIsNotInstalledIsAnErrorNotAnotherFace) {
  std::string error;
  EXPECT_EQ(testsupport::TextFace::Open("No Such Family Anywhere", &error), nullptr);
  EXPECT_NE(error.find("No Such Family Anywhere"), std::string::npos);
}

TEST(TextRaster, BothHouseFacesOpenAndDrawInk) {
  for (const char* family : {"DejaVu Sans", "IPAGothic"}) {
    SCOPED_TRACE(family);
    std::string error;
    auto face = testsupport::TextFace::Open(family, &error);
    ASSERT_NE(face, nullptr) << error;
    face->SetPixelSize(20);
    const std::string text = family[0] == 'I' ? "\xE6\x97\xA5\xE6\x9C\xAC" : "Ag";  // two kanji, or "Ag"
    EXPECT_GT(face->Measure(text), 0);
    int l = 0, t = 0, r = 0, b = 0;
    face->InkBox(text, &l, &t, &r, &b);
    EXPECT_LT(l, r);
    EXPECT_LT(t, 0);  // ink above the baseline
    testsupport::GreyBitmap cover(64, 32);
    face->Draw(&cover, text, 2, 24);
    int inked = 0;
    for (uint8_t v : cover.values) inked += v > 0;
    EXPECT_GT(inked, 20);
  }
}

TEST(TextRaster, DrawingPastTheEdgesIsClipped) {
  std::string error;
  auto face = testsupport::TextFace::Open("DejaVu Sans", &error);
  ASSERT_NE(face, nullptr) << error;
  face->SetPixelSize(40);
  testsupport::GreyBitmap cover(8, 8);
  face->Draw(&cover, "WWW", -20, 30);  // starts left of, and reaches below and right of, the bitmap
  EXPECT_EQ(cover.values.size(), 64u);
}

TEST(TextRaster, Utf8DecodesAndReplacesBadBytes) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  const Case cases[] = {
      {"A", U"A"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE3\x81\x82", U"\u3042"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xE3\x81", U"\uFFFD\uFFFD"},      // cut short
      {"\x80" "A", U"\uFFFDA"},           // a stray continuation byte
      {"\xC3" "A", U"\uFFFDA"},           // a lead byte without its continuation
  };
  for (const Case& c : cases) EXPECT_EQ(testsupport::DecodeUtf8(c.in), c.out) << c.in;
  for (char32_t c : {U'A', U'\u00E9', U'\u3042', U'\U0001F600'})
    EXPECT_EQ(testsupport::DecodeUtf8(testsupport::EncodeUtf8(c)), std::u32string(1, c));
}

}  // namespace
