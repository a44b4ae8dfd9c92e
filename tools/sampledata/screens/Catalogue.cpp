/*
 * Describes the sample pictures as data and turns the descriptions into image files. The sheet
 * functions append entries, each a path, a size, a file form and two lists of boxes with an ink;
 * the boxes are pixel positions inside the sheet. PaintEntry draws the backdrop list first and the
 * element list over it, with PaintContext supplying cached figure renders and palette maps.
 * EncodeEntry then makes the file bytes, while EncodeNames gives the paths alone and EntryLook a
 * text key of what will be painted. Painting has to come before encoding, since it also flattens
 * transparency for the opaque forms.
 */
#include "screens/Catalogue.h"

#include "screens/SheetKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "formats/image_writer.h"
#include "media/Story.h"

namespace sampledata::screens {

namespace {
using namespace kit;

// Makes one string per byte, so it suits only single-byte characters; a UTF-8 symbol would be
// split into pieces. Such symbols are passed to TextAt as whole strings instead.
std::vector<std::string> Letters(const std::string& s) {
  std::vector<std::string> out;
  for (char c : s) out.emplace_back(1, c);
  return out;
}
// The index of each string is the digit it shows, so AddCells puts digit n in cell n.
std::vector<std::string> Digits() { return Letters("0123456789"); }

// A full-screen or backdrop picture: a gradient with soft lights and a caption.
PictureEntry Backdrop(const std::string& path, int w, int h, Rgba top, Rgba bottom, const std::string& caption) {
  PictureEntry e = Entry(path, w, h, FileForm::PngOpaque);
  // The gradient and the glows go into the backdrop list, so the caption is painted over them
  // whatever the order of the calls here.
  e.backdrop.push_back(InkAt({0, 0, w, h}, Ink::Gradient, top, bottom));
  e.backdrop.push_back(InkAt({w / 8, h / 6, w / 2, h / 2}, Ink::Glow, {255, 255, 255, 60}));
  e.backdrop.push_back(InkAt({w / 2, h / 3, w / 3, h / 2}, Ink::Glow, {255, 230, 180, 50}));
  // For a 640 x 480 picture the caption box is 480 x 80 at (80, 192). Without a caption, faint
  // stripes are the one element.
  if (!caption.empty()) e.elements.push_back(TextAt({w / 8, h * 2 / 5, w * 3 / 4, h / 6}, caption));
  else e.elements.push_back(InkAt({0, 0, w, h}, Ink::Stripes, {255, 255, 255, 24}));
  return e;
}

// A line of `length` characters with blanks at the given places and the letters of
// `words` (repeated) everywhere else.
std::string StatusLine(size_t length, const std::vector<int>& blanks, const std::string& words) {
  std::string line(length, ' ');
  // Counts only the letters placed, so the words run on across a blank: length 5, a blank at 1 and
  // "AB" give "A BAB". `words` must not be empty, because its size is the divisor.
  size_t next = 0;
  for (size_t i = 0; i < length; ++i)
    if (std::find(blanks.begin(), blanks.end(), static_cast<int>(i)) == blanks.end()) line[i] = words[next++ % words.size()];
  return line;
}

// --- Round call, fight call, KO and winner banners -----------------------------

void RoundCallSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\RoundCall_OS\\round\\";
  {
    // Glyph rows: the letters R O U N D F I N A L (glyphs 0-8), the digits, their
    // highlighted forms, the status lines, the caption row and its glitch frames.
    PictureEntry e = Entry(dir + "rd_font00_00", 576, 496);
    // FINAL needs only one N, which ROUND already supplies, so nine glyphs spell both words: R is
    // 0, N is 3, L is 8.
    const std::vector<std::string> word = Letters("ROUNDFIAL");
    AddCells(&e, 0, 0, 56, 56, 9, 9, word);
    // Ten cells of 56 take 560 of the sheet's 576 pixels, so the digits fit on one row although
    // the letter grid above is nine wide.
    AddCells(&e, 0, 56, 56, 56, 10, 10, Digits());
    const Rgba hot{255, 236, 130, 255};
    for (int i = 1; i <= 9; ++i)  // highlighted letter of glyph i - 1 at cell i
      e.elements.push_back(TextAt({56 * (i % 9), 112 + 56 * (i / 9), 56, 56}, word[i - 1], hot));
    // The highlighted forms share a grid nine cells wide, with digit n one column to the right of
    // its number. Digit 0 lands at (56, 168) and digit 9 wraps to (56, 224). Digit 8 would fall on
    // (0, 168), where the loop above put glyph 8 from its cell 9.
    for (int n = 0; n <= 9; ++n) {
      if (n == 8) continue;  // its cell is the highlighted L's
      e.elements.push_back(TextAt({56 * ((n + 1) % 9), 168 + 56 * (n / 9), 56, 56}, std::to_string(n), hot));
    }
    // Two colours of the same small digits side by side: ten cells of 8 pixels fill x 0 to 80, and
    // the second set starts at 80.
    AddCells(&e, 0, 282, 8, 16, 10, 10, Digits(), kSky);
    AddCells(&e, 80, 282, 8, 16, 10, 10, Digits(), kGrey);
    AddCells(&e, 0, 298, 16, 16, 3, 3, Letters("123"), kGold);
    // Status line 1 (7-pixel characters from its second one) and line 2 (5-pixel
    // characters), with their blanks where the typing leaves them.
    const std::string line1 = StatusLine(68, {1, 7, 13, 27, 34, 37, 41}, "ROUNDMATCHWINTWOBOUTSSTAGEARENA");
    // Only characters 1 to 35 of the 68 are drawn, and character 1 maps to x 80. As that one is a
    // blank, the first visible letter is character 2 at x 87.
    for (int i = 1; i <= 35; ++i)
      if (line1[static_cast<size_t>(i)] != ' ')
        e.elements.push_back(TextAt({80 + 7 * (i - 1), 298, 7, 16}, line1.substr(static_cast<size_t>(i), 1), kSky));
    const std::string line2 = StatusLine(100, {3, 7, 13, 15, 20, 23, 31, 37, 40, 46, 52, 59, 63, 66, 71, 76, 79, 84, 88, 94},
                                         "SYSLINKFEEDLIVEGRIDPHASESYNCMODECLEARSIGNALBANKCHECK");
    // Draws the first 87 of the 100 characters, which end at x 435. Blanks are skipped, not closed
    // up, so character i stays at 5 * i.
    for (int i = 0; i < 87; ++i)
      if (line2[static_cast<size_t>(i)] != ' ')
        e.elements.push_back(TextAt({5 * i, 314, 5, 15}, line2.substr(static_cast<size_t>(i), 1), kGrey));
    // The twelve-character caption: seven letters, a blank of width 0, four letters.
    const int widths[12] = {24, 24, 24, 24, 24, 24, 24, 0, 32, 32, 32, 32};
    const std::string caption = "VOLTAGE HIGH";
    // The step adds widths[i] before i moves on, so x is the sum of the widths to the left. The
    // blank has width 0 and gets no element, which puts the H of HIGH at x 168, directly after
    // seven letters of 24.
    for (int i = 0, x = 0; i < 12; x += widths[i], ++i)
      if (widths[i] > 0) e.elements.push_back(TextAt({x, 328, widths[i], 32}, caption.substr(i, 1), kWhite));
    // Four full captions stacked 32 pixels apart: the red value rises through 200, 218 and 236,
    // and the last one is white. They end at y 488, inside the 496 of the sheet.
    for (int step = 0; step < 4; ++step) {
      Rgba c = step == 3 ? kWhite : Rgba{static_cast<uint8_t>(200 + 18 * step), 120, 255, 255};
      e.elements.push_back(TextAt({0, 360 + 32 * step, 288, 32}, "VOLTAGE HIGH", c));
    }
    out->push_back(e);
  }
  {
    // The same word in two colours, one above the other, so a letter and its other form differ
    // only by 80 in y.
    PictureEntry e = Entry(dir + "rd_font00_01", 480, 208);
    AddCells(&e, 0, 0, 96, 80, 5, 5, Letters("BRAWL"), kWhite);
    AddCells(&e, 0, 80, 96, 80, 5, 5, Letters("BRAWL"), kGold);
    e.elements.push_back(TextAt({0, 160, 240, 16}, "ALL SIDES READY", kSky));
    e.elements.push_back(TextAt({0, 176, 240, 16}, "CHANNEL OPEN", kGrey));
    e.elements.push_back(TextAt({0, 192, 240, 16}, "NO HOLDS BARRED", kSky));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "rd_disk00", 480, 480);
    e.elements.push_back(InkAt({0, 0, 304, 304}, Ink::Ring, kSky));
    // Concentric with the ring before it: a margin of 40 on each side of 224 makes up the 304.
    e.elements.push_back(InkAt({40, 40, 224, 224}, Ink::Ring, {255, 255, 255, 200}));
    e.elements.push_back(InkAt({304, 0, 176, 176}, Ink::Ring, kGold));
    e.elements.push_back(InkAt({304, 176, 80, 80}, Ink::Ring, kWhite));
    e.elements.push_back(InkAt({384, 176, 48, 48}, Ink::Disc, kWhite));
    e.elements.push_back(InkAt({0, 304, 176, 176}, Ink::Ring, kSky));
    e.elements.push_back(InkAt({176, 304, 176, 176}, Ink::Ring, kGold));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "rd_disk01", 512, 512);
    e.elements.push_back(InkAt({0, 0, 512, 512}, Ink::Ring, {140, 200, 255, 200}));
    // In the backdrop list, so this inner ring is painted before the outer one even though it is
    // added second.
    e.backdrop.push_back(InkAt({64, 64, 384, 384}, Ink::Ring, {255, 255, 255, 120}));
    out->push_back(e);
  }
  out->push_back(One(Entry(dir + "rd_noise00", 832, 160), InkAt({0, 0, 832, 160}, Ink::Noise, kWhite)));
  out->push_back(One(Entry(dir + "rd_Flare00", 256, 256), InkAt({0, 0, 256, 256}, Ink::Glow, {255, 240, 210, 255})));
  out->push_back(One(Entry(dir + "rd_eff01", 64, 64), InkAt({0, 0, 64, 64}, Ink::Streak, kWhite)));
  for (int n = 0; n < 2; ++n) {
    PictureEntry e = Entry(dir + Fmt("rd_program%02d", n), 512, 512);
    // Each sheet has 32 lines of 16 pixels, which fill its 512. The line number starts at 0 on the
    // first sheet and at 64 on the second, while the hexadecimal value runs on from row 31 to 32:
    // row 1 of the first sheet reads "0001  CHK SUM   PASS 00ABD". The largest value, 63 * 2749,
    // is 2A483, so five digits are enough.
    for (int row = 0; row < 32; ++row) {
      std::string text = Fmt("%04d  ", 64 * n + row) + (row % 3 == 0 ? "SEQ LOAD  BANK " : row % 3 == 1 ? "CHK SUM   PASS " : "VEC SET   ADDR ") +
                         Fmt("%05X", (n * 32 + row) * 2749);
      e.elements.push_back(TextAt({8, 16 * row, 400, 16}, text, row % 4 == 0 ? kSky : kGrey));
    }
    e.elements.front().box = {8, 0, 400, 16};
    out->push_back(e);
  }
  {
    // The leading edge of the wipes and bars: solid on the right, torn toward the left.
    PictureEntry e = Entry(dir + "rd_black00", 512, 128);
    // The three layers are painted in this order. The stripes reach 44 pixels into the solid half,
    // and the gradient then covers the full width.
    e.elements.push_back(InkAt({256, 0, 256, 128}, Ink::Fill, kWhite));
    e.elements.push_back(InkAt({0, 0, 300, 128}, Ink::Stripes, kWhite));
    e.elements.push_back(InkAt({0, 0, 512, 128}, Ink::Gradient, {255, 255, 255, 40}, {255, 255, 255, 160}));
    out->push_back(e);
  }
  // Stage names are written with the stages.
}

// Appends the burst frames, the logo sheets, and the captions shown around a win. The logo letters
// are laid out by one table of source boxes, so a change there moves the letters on both big
// sheets at once.
void KoSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\RoundCall_OS\\Ko\\";
  for (int set = 0; set < 2; ++set) {
    for (int frame = 0; frame < 8; ++frame) {
      PictureEntry e = Entry(dir + Fmt("ko_ef\\ko_ef%02d%02d", set, frame), 320, 240);
      // The radius grows from 40 to 194 while the alpha falls from 230 to 62. From frame 4 on (r =
      // 128) the ring's box is taller than the 240-pixel picture, so its y is negative and the
      // drawing has to cope with boxes that reach outside.
      int r = 40 + frame * 22;
      // 230 - 24 * 7 is 62, so the alpha stays positive for the eight frames; more frames would
      // need a smaller step before the cast to a byte wraps.
      Rgba c = set == 0 ? Rgba{255, 220, 160, static_cast<uint8_t>(230 - frame * 24)}
                        : Rgba{200, 160, 255, static_cast<uint8_t>(230 - frame * 24)};
      e.backdrop.push_back(InkAt({160 - r, 120 - r, 2 * r, 2 * r}, Ink::Ring, c));
      e.backdrop.push_back(InkAt({160 - r / 2, 120 - r / 2, r, r}, Ink::Glow, c));
      e.elements.push_back(InkAt({0, 0, 320, 240}, Ink::Stripes, {c.r, c.g, c.b, 30}));
      e.backdrop.push_back(InkAt({0, 112, 320, 16}, Ink::Streak, c));
      out->push_back(e);
    }
  }
  // Letter pieces of the logo sheets: {source x, source y, width, letter}.
  struct Piece {
    int x, y, w, h;
    const char* letter;
  };
  // Each row is the exact box of one letter, which FitText fills. Letter widths differ, so x
  // values can't be derived from a column number and have to be kept in step by hand.
  const Piece pieces[] = {
      // K.O.
      {0, 0, 160, 112, "K"}, {304, 0, 48, 112, "."}, {160, 0, 144, 112, "O"}, {352, 0, 32, 112, "."},
      // both down: DOUBLE K.O.
      {416, 272, 80, 80, "D"}, {0, 352, 64, 80, "O"}, {64, 352, 64, 80, "U"}, {128, 352, 64, 80, "B"},
      {192, 352, 48, 80, "L"}, {240, 352, 64, 80, "E"}, {304, 352, 96, 80, "K"}, {352, 32, 32, 80, "."},
      {400, 352, 96, 80, "O"},
      // time over: TIME UP
      {384, 192, 96, 80, "T"}, {0, 272, 48, 80, "I"}, {48, 272, 112, 80, "M"}, {160, 272, 80, 80, "E"},
      {240, 272, 96, 80, "U"}, {336, 272, 80, 80, "P"},
      // special finishes and their common tail
      {0, 112, 80, 80, "F"}, {80, 112, 48, 80, "L"}, {128, 112, 48, 80, "A"}, {176, 112, 80, 80, "W"},
      {256, 112, 48, 80, "E"}, {304, 112, 64, 80, "S"}, {368, 112, 48, 80, "S"}, {416, 112, 64, 80, "D"},
      {0, 192, 64, 80, "F"}, {64, 192, 48, 80, "A"}, {112, 192, 64, 80, "T"}, {176, 192, 64, 80, "G"},
      {240, 192, 48, 80, "R"}, {288, 192, 48, 80, "N"}, {336, 192, 48, 80, "D"},
      // perfect
      {0, 432, 80, 80, "P"}, {80, 432, 80, 80, "E"}, {160, 432, 80, 80, "R"}, {240, 432, 80, 80, "F"},
      {320, 432, 80, 80, "C"}, {400, 432, 80, 80, "T"},
  };
  for (int logo = 0; logo < 2; ++logo) {
    PictureEntry e = Entry(dir + Fmt("ko_logo%02d", logo), 512, 512);
    Rgba c = logo == 0 ? kGold : Rgba{255, 255, 255, 255};
    // Both sheets use the same boxes, so ko_logo00 and ko_logo01 are interchangeable in layout and
    // differ only in colour.
    for (const Piece& p : pieces) e.elements.push_back(TextAt({p.x, p.y, p.w, p.h}, p.letter, c));
    out->push_back(e);
  }
  for (int logo = 2; logo < 4; ++logo) {
    // The four boxes are 96, 96, 96 and 128 wide, which add up to the 416 of the sheet.
    PictureEntry e = Entry(dir + Fmt("ko_logo%02d", logo), 416, 80);
    Rgba c = logo == 2 ? kSky : kWhite;
    e.elements.push_back(TextAt({0, 0, 96, 80}, "D", c));
    e.elements.push_back(TextAt({96, 0, 96, 80}, "R", c));
    e.elements.push_back(TextAt({192, 0, 96, 80}, "A", c));
    e.elements.push_back(TextAt({288, 0, 128, 80}, "W", c));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "ko_winf00", 256, 48);
    const char* rows[4] = {"BOUT DECIDED", "RECORD SAVED", "NEXT STAGE SET", "STAND BY"};
    // Four lines of 12 pixels fill the 48 of the sheet, in alternating colours.
    for (int k = 0; k < 4; ++k) e.elements.push_back(TextAt({0, 12 * k, 256, 12}, rows[k], k % 2 ? kGrey : kSky));
    out->push_back(e);
  }
  {
    // Caption glyphs: Y O U W I N L S E, 1 2 P; their entering forms 20 further on.
    PictureEntry e = Entry(dir + "ko_winner00", 480, 256);
    const std::vector<std::string> glyphs = {"Y", "O", "U", "W", "I", "N", "L", "S", "E", "!", "1", "2", "P"};
    // Ten glyphs to a row of 48 x 40 cells. Adding 20 moves a glyph down exactly two rows: "1" is
    // glyph 10 at (0, 40) and its second form is cell 30 at (0, 120). The second forms end at y
    // 160, where the small digits begin.
    for (int g = 0; g < 13; ++g) {
      e.elements.push_back(TextAt({48 * (g % 10), 40 * (g / 10), 48, 40}, glyphs[g], kWhite));
      int h = g + 20;
      e.elements.push_back(TextAt({48 * (h % 10), 40 * (h / 10), 48, 40}, glyphs[g], kSky));
    }
    AddCells(&e, 0, 160, 16, 16, 10, 10, Digits(), kGold);
    const char* labels[5] = {"LIFE BONUS", "TIME BONUS", "COMBO BONUS", "PERFECT BONUS", "TOTAL"};
    for (int k = 0; k < 5; ++k) e.elements.push_back(TextAt({0, 176 + 16 * k, 160, 16}, labels[k], kWhite));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "Ko_player00", 128, 32);
    e.backdrop.push_back(InkAt({0, 0, 128, 32}, Ink::Panel, {40, 60, 110, 220}, kSky));
    e.elements.push_back(TextAt({4, 2, 120, 28}, "WINNER", kWhite));
    out->push_back(e);
  }
}

// --- Battle HUD and combo sheets ---------------------------------------------------

void HudSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\Grp\\Gauge_OS\\";
  {
    PictureEntry e = Entry(dir + "gauge00", 448, 448);
    // One frame for each side, 96 pixels apart. The inner gradient is in the backdrop list, so the
    // frame is painted over it.
    for (int side = 0; side < 2; ++side) {
      Box frame{0, 96 * side, 320, 96};
      e.elements.push_back(InkAt(frame, Ink::Frame, kGrey));
      e.backdrop.push_back(InkAt({frame.x + 4, frame.y + 20, 312, 40}, Ink::Gradient, {20, 24, 40, 160}, {60, 70, 100, 160}));
    }
    e.elements.push_back(InkAt({0, 192, 240, 48}, Ink::Panel, {20, 24, 40, 200}, kGrey));
    e.elements.push_back(InkAt({0, 256, 240, 48}, Ink::Panel, {20, 24, 40, 200}, kGrey));
    e.elements.push_back(InkAt({0, 304, 224, 32}, Ink::Frame, {220, 120, 230, 255}));
    e.elements.push_back(TextAt({0, 344, 144, 24}, "GUARD BREAK", kRed));
    e.elements.push_back(TextAt({144, 344, 144, 24}, "GUARD BREAK", kRed));
    // Four bars of the same size, 16 pixels apart, in two colour pairs that alternate, so the
    // third repeats the first and the fourth the second.
    e.elements.push_back(InkAt({0, 374, 212, 10}, Ink::Gradient, {255, 236, 120, 255}, {230, 150, 40, 255}));
    e.elements.push_back(InkAt({0, 390, 212, 10}, Ink::Gradient, {255, 120, 110, 255}, {180, 40, 40, 255}));
    e.elements.push_back(InkAt({0, 406, 212, 10}, Ink::Gradient, {255, 236, 120, 255}, {230, 150, 40, 255}));
    e.elements.push_back(InkAt({0, 422, 212, 10}, Ink::Gradient, {255, 120, 110, 255}, {180, 40, 40, 255}));
    e.elements.push_back(InkAt({320, 72, 116, 24}, Ink::Gradient, kWhite, kGrey));
    e.elements.push_back(InkAt({320, 104, 116, 24}, Ink::Gradient, kWhite, kGrey));
    e.elements.push_back(InkAt({224, 374, 192, 32}, Ink::Gradient, kWhite, {200, 200, 200, 255}));
    e.elements.push_back(InkAt({224, 406, 192, 32}, Ink::Gradient, kWhite, {200, 200, 200, 255}));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "gauge01", 512, 64);
    e.elements.push_back(TextAt({0, 0, 80, 16}, "1P SCORE", kGold));
    e.elements.push_back(TextAt({80, 0, 80, 16}, "2P SCORE", kGold));
    // Printable ASCII on a grid 32 wide, with row 0 left to the score labels. "A" (65) goes to
    // column 65 % 32 = 1 and row 33 / 32 + 1 = 2, so to (16, 32). The space has no element, and
    // its cell stays empty.
    for (int c = 33; c < 127; ++c)
      e.elements.push_back(TextAt({16 * (c % 32), 16 * ((c - 32) / 32 + 1), 16, 16}, std::string(1, static_cast<char>(c))));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "gauge02", 128, 120);
    const char* rows[5] = {"MAX", "HEAT", "BLOOD HEAT", "SECOND", "SEALED"};
    const Rgba colours[5] = {kGold, kSky, kRed, {220, 120, 230, 255}, kGrey};
    for (int r = 0; r < 5; ++r) e.elements.push_back(TextAt({0, 24 * r, 128, 24}, rows[r], colours[r]));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "gauge03", 192, 96);
    // The digits fill x 0 to 160, and the extra sign of each row follows as cell 10.
    AddCells(&e, 0, 48, 16, 24, 10, 10, Digits());
    e.elements.push_back(TextAt({160, 48, 20, 24}, "."));
    AddCells(&e, 0, 72, 16, 24, 10, 10, Digits(), kGrey);
    e.elements.push_back(TextAt({160, 72, 16, 24}, "%"));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "gauge04", 128, 112);
    // Eight cells to a row, so 8 and 9 wrap to y 16; the words start below them at y 32.
    AddCells(&e, 0, 0, 16, 16, 10, 8, Digits());
    e.elements.push_back(TextAt({0, 32, 48, 16}, "STAGE", kGold));
    e.elements.push_back(TextAt({0, 48, 48, 16}, "ROUND", kGold));
    e.elements.push_back(TextAt({0, 64, 80, 16}, "FINAL ROUND", kRed));
    e.elements.push_back(TextAt({0, 80, 56, 16}, "VERSUS", kSky));
    e.elements.push_back(InkAt({0, 96, 16, 16}, Ink::Disc, kWhite));
    e.elements.push_back(InkAt({16, 96, 16, 16}, Ink::Ring, kGold, kGold));
    e.elements.push_back(InkAt({32, 96, 16, 16}, Ink::Disc, kSky));
    e.elements.push_back(InkAt({48, 96, 16, 16}, Ink::Ring, kGrey));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "gauge05", 128, 120);
    // With four cells to a row the digits end at (32, 80), and the infinity sign takes the space
    // next to 9, at (64, 80).
    AddCells(&e, 0, 0, 32, 40, 10, 4, Digits());
    e.elements.push_back(TextAt({64, 80, 48, 40}, "\xE2\x88\x9E"));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "gauge06", 192, 48);
    const char* styles[4] = {"C", "A", "E", "X"};
    const Rgba colours[4] = {kSky, kRed, kGold, {200, 120, 255, 255}};
    // The disc is inset by 2 and lies in the backdrop, so the ring and the letter cover it.
    for (int i = 0; i < 4; ++i) {
      e.backdrop.push_back(InkAt({48 * i + 2, 2, 44, 44}, Ink::Disc, {20, 24, 40, 220}));
      e.elements.push_back(InkAt({48 * i, 0, 48, 48}, Ink::Ring, colours[i]));
      e.elements.push_back(TextAt({48 * i + 10, 10, 28, 28}, styles[i], colours[i]));
    }
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "gauge07", 32, 128);
    e.elements.push_back(InkAt({0, 0, 32, 32}, Ink::Disc, kGold));
    e.elements.push_back(InkAt({0, 32, 32, 32}, Ink::Disc, kSky));
    e.elements.push_back(InkAt({0, 64, 32, 32}, Ink::Disc, kRed));
    e.elements.push_back(InkAt({0, 96, 32, 32}, Ink::Ring, kGrey));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "gauge08", 192, 160);
    e.elements.push_back(InkAt({0, 0, 112, 112}, Ink::Ring, kSky));
    // A bar on the ring's vertical axis: 50 + 12 / 2 is 56, the middle of 112. The smaller dial
    // repeats this, with 148 + 4 equal to 112 + 40. Both bars are painted under their rings.
    e.backdrop.push_back(InkAt({50, 2, 12, 30}, Ink::Fill, kWhite));
    e.elements.push_back(InkAt({112, 0, 80, 80}, Ink::Ring, kGold));
    e.backdrop.push_back(InkAt({148, 2, 8, 20}, Ink::Fill, kWhite));
    e.elements.push_back(InkAt({112, 80, 80, 80}, Ink::Ring, kWhite));
    out->push_back(e);
  }
  out->push_back(One(Entry(dir + "gauge09", 64, 64), InkAt({0, 0, 64, 64}, Ink::Ring, kGrey)));
  {
    PictureEntry e = Entry(".\\Grp\\Combo\\sys_combo00", 512, 256);
    // Large digits take the left 320 pixels in two colours, and small ones of half the width start
    // at x 320, so digit n is at 32 * n or at 320 + 16 * n.
    AddCells(&e, 0, 0, 32, 56, 10, 10, Digits(), kWhite);
    AddCells(&e, 0, 56, 32, 56, 10, 10, Digits(), kGold);
    AddCells(&e, 320, 0, 16, 32, 10, 10, Digits(), kWhite);
    AddCells(&e, 320, 32, 16, 32, 10, 10, Digits(), kGold);
    e.elements.push_back(TextAt({320, 64, 48, 24}, "HITS", kGold));
    e.elements.push_back(TextAt({368, 64, 64, 24}, "DAMAGE", kSky));
    e.elements.push_back(TextAt({320, 88, 64, 16}, "CLEAN", kRed));
    // The height is not kept in the table because each message is 24 pixels high; the boxes sit
    // where the text is cut, not in a regular grid.
    struct Msg {
      int x, y, w;
      const char* text;
    };
    const Msg messages[18] = {{208, 160, 88, "COUNTER"},   {88, 112, 64, "FIRST"},    {152, 112, 88, "REVERSAL"},
                              {272, 96, 96, "PUNISH"},     {240, 112, 80, "GUARD"},   {320, 112, 64, "BREAK"},
                              {384, 112, 128, "THROW ESCAPE"}, {56, 136, 120, "CROSS UP"}, {208, 160, 176, "COUNTER STRIKE"},
                              {280, 136, 120, "SPARK CANCEL"}, {296, 160, 104, "SHIELD"},  {104, 160, 104, "RECOVER"},
                              {176, 136, 104, "DASH CANCEL"}, {400, 136, 104, "JUST GUARD"}, {0, 160, 104, "OVERHEAD"},
                              {0, 112, 88, "LOW HIT"},      {0, 136, 56, "MAX"},       {352, 184, 128, "CIRCUIT MAX"}};
    for (const Msg& m : messages) e.elements.push_back(TextAt({m.x, m.y, m.w, 24}, m.text, kWhite));
    e.elements.push_back(InkAt({0, 248, 276, 8}, Ink::Gradient, kSky, {40, 80, 160, 255}));
    e.elements.push_back(TextAt({0, 200, 48, 40}, "!", kGold));
    e.elements.push_back(TextAt({48, 200, 48, 40}, "!", kRed));
    e.elements.push_back(TextAt({96, 200, 64, 40}, "HOLD", kSky));
    e.elements.push_back(TextAt({160, 200, 64, 40}, "STUN", kGold));
    e.elements.push_back(TextAt({0, 184, 64, 16}, "DANGER", kRed));
    e.elements.push_back(TextAt({64, 184, 64, 16}, "HELD", kSky));
    e.elements.push_back(TextAt({128, 184, 64, 16}, "DIZZY", kGold));
    e.elements.push_back(InkAt({288, 184, 64, 64}, Ink::Glow, {255, 220, 120, 255}));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(".\\Grp\\Combo\\sys_combo01", 256, 512);
    // Nine frames, 56 pixels apart. The text box moves right by 2 and narrows by 4 per frame, so
    // its middle stays at x 128, while the alpha falls from 255 to 95. The streak behind it keeps
    // its left edge and loses 16 pixels of width per frame.
    for (int f = 0; f < 9; ++f) {
      Rgba c{255, 255, 255, static_cast<uint8_t>(255 - 20 * f)};
      e.backdrop.push_back(InkAt({0, 56 * f + 8, 256 - 16 * f, 40}, Ink::Streak, kSky));
      e.elements.push_back(TextAt({8 + 2 * f, 56 * f + 8, 240 - 4 * f, 40}, "RUSH", c));
    }
    out->push_back(e);
  }
}

// Appends small pictures that are not tied to one screen: glows, a fade tile, the demo caption,
// direction icons and special glyphs.
void SystemSheets(std::vector<PictureEntry>* out) {
  {
    PictureEntry e = Entry(".\\Grp\\system\\Flare00", 512, 352);
    // The parts of this sheet are cut by position, so the order of the calls has no meaning beyond
    // the order of painting.
    e.elements.push_back(InkAt({0, 0, 288, 192}, Ink::Glow, {255, 200, 120, 255}));
    e.elements.push_back(InkAt({480, 32, 32, 256}, Ink::Gradient, {255, 255, 255, 255}, {255, 220, 160, 40}));
    e.elements.push_back(InkAt({0, 208, 144, 144}, Ink::Ring, {255, 230, 170, 255}));
    e.elements.push_back(InkAt({288, 192, 80, 80}, Ink::Glow, kWhite));
    e.elements.push_back(InkAt({480, 0, 32, 32}, Ink::Glow, kWhite));
    e.elements.push_back(InkAt({288, 0, 192, 192}, Ink::Ring, {200, 220, 255, 255}));
    e.elements.push_back(InkAt({144, 208, 144, 144}, Ink::Glow, {255, 180, 120, 255}));
    out->push_back(e);
  }
  out->push_back(One(Entry(".\\Grp\\system\\fade_black00", 64, 64), InkAt({0, 0, 64, 64}, Ink::Fill, {8, 8, 8, 255})));
  out->push_back(One(Entry(".\\Grp\\system\\P00dem40", 256, 64), TextAt({0, 0, 256, 64}, "DEMO PLAY", kWhite)));
  {
    // Direction icons in numpad order (0 neutral).
    PictureEntry e = Entry(".\\grp\\system\\monitor", 256, 32);
    const char* arrows[10] = {"\xE2\x97\x8F", "\xE2\x86\x99", "\xE2\x86\x93", "\xE2\x86\x98", "\xE2\x86\x90",
                              "\xE2\x97\x8B", "\xE2\x86\x92", "\xE2\x86\x96", "\xE2\x86\x91", "\xE2\x86\x97"};
    // The array index is the direction digit and also the column: 6, the right arrow, is at x 150.
    // Ten cells of 25 use 250 of the 256 pixels.
    for (int d = 0; d < 10; ++d) e.elements.push_back(TextAt({25 * d, 0, 25, 25}, arrows[d], kWhite));
    out->push_back(e);
  }
  {
    // Special glyphs of the typed texts: the marks of the codes 0x8740-0x8743 as
    // 64 x 32 cells and the one of 0x81DD as a 32 x 32 cell at (0, 64) for the win
    // quotes; the story cuts 0x81DD from (64, 32), the left half of 0x8743's cell,
    // so that cell holds both marks.
    PictureEntry e = Entry(".\\grp\\FontEx00", 128, 96);
    // The numbered marks run down the left column first and then down the right one. The fourth is
    // drawn only 32 wide, at x 96, to leave the left half of its cell to the other mark.
    e.elements.push_back(TextAt({0, 0, 64, 32}, "\xE2\x91\xA0", kGold));
    e.elements.push_back(TextAt({0, 32, 64, 32}, "\xE2\x91\xA1", kGold));
    e.elements.push_back(TextAt({64, 0, 64, 32}, "\xE2\x91\xA2", kGold));
    e.elements.push_back(TextAt({96, 32, 32, 32}, "\xE2\x91\xA3", kGold));
    e.elements.push_back(TextAt({0, 64, 32, 32}, "\xE2\x88\x82", kWhite));
    e.elements.push_back(TextAt({64, 32, 32, 32}, "\xE2\x88\x82", kWhite));
    out->push_back(e);
  }
}

// --- Boot, title, VS, continue and challenger ----------------------------------

void BootAndTitle(std::vector<PictureEntry>* out) {
  out->push_back(Backdrop(".\\grp\\logo\\vane_logo00", 640, 480, {10, 14, 30, 255}, {40, 60, 110, 255}, "VANE ARCADE SYSTEM"));
  out->push_back(Backdrop(".\\grp\\logo\\logo00", 640, 480, {0, 0, 0, 255}, {60, 20, 30, 255}, "CIRCUIT VOLTAGE"));
  out->push_back(Backdrop(".\\grp\\logo\\logo01", 640, 480, {240, 240, 245, 255}, {160, 170, 190, 255}, "PRESENTED BY THE CREW"));
  out->push_back(Backdrop(".\\grp\\system\\CVOSRZ_AOU", 640, 480, {20, 20, 20, 255}, {70, 70, 90, 255}, "ON SHOW"));
  // Two layers of the same 640 x 256 size, meant to line up: the name ends at y 168 and the
  // subtitle starts at 176, so neither covers the other when both are drawn at one place.
  for (int n = 0; n < 2; ++n) {
    PictureEntry e = Entry(Fmt(".\\grp\\title_OS\\title_mainlogo%02d", n), 640, 256);
    if (n == 0) {
      e.backdrop.push_back(InkAt({120, 40, 400, 176}, Ink::Glow, {120, 180, 255, 160}));
      e.elements.push_back(TextAt({40, 48, 560, 120}, "CIRCUIT VOLTAGE", kWhite));
    } else {
      e.elements.push_back(TextAt({160, 176, 320, 40}, "OVERDRIVE SESSION", kGold));
    }
    out->push_back(e);
  }
}

// Appends the parts of the versus screen. The two mask pictures are opaque, so their shape is
// carried by black and white and not by transparency.
void VsSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\vsdemo_OS\\";
  out->push_back(One(Entry(dir + "vs_ber00", 512, 8), InkAt({0, 0, 512, 8}, Ink::Gradient, kSky, {30, 60, 140, 255})));
  {
    PictureEntry e = Entry(dir + "vs_style00", 240, 256);
    const char* names[4] = {"CIRCUIT STYLE", "ACTIVE STYLE", "EXTRA STYLE", "SPECIAL STYLE"};
    const Rgba colours[4] = {kSky, kRed, kGold, {200, 120, 255, 255}};
    // The names are rows of 24 pixels ending at y 96. The emblems below go three to a row, so the
    // fourth is at (0, 176) and ends exactly at the sheet's 256.
    for (int row = 0; row < 4; ++row) {
      e.elements.push_back(TextAt({0, 24 * row, 160, 24}, names[row], colours[row]));
      Box b{(row % 3) * 80, (row / 3) * 80 + 96, 80, 80};
      e.elements.push_back(InkAt(b, Ink::Ring, colours[row]));
      e.backdrop.push_back(InkAt({b.x + 20, b.y + 20, 40, 40}, Ink::Disc, colours[row]));
    }
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "vs_color00", 64, 64);
    e.elements.push_back(TextAt({0, 0, 64, 16}, "COLOR", kGold));
    // Four digits to a row, one row below the caption: 9 is at column 1, row 3, so at (16, 48).
    for (int d = 0; d < 10; ++d)
      e.elements.push_back(TextAt({(d % 4) * 16, (d / 4 + 1) * 16, 16, 16}, std::to_string(d)));
    out->push_back(e);
  }
  out->push_back(One(Entry(dir + "vs_black00", 512, 256), InkAt({0, 0, 512, 256}, Ink::Gradient, {255, 255, 255, 60}, {255, 255, 255, 255})));
  out->push_back(Backdrop(dir + "vs_cutbg00", 256, 512, {20, 30, 60, 255}, {90, 30, 40, 255}, ""));
  for (int side = 0; side < 2; ++side) {
    // Alpha-only masks: the blue byte is the alpha punched out of the cut-in target,
    // so the cut-in shows through the black window.
    PictureEntry e = Entry(dir + Fmt("vs_mask%02d", side), 256, 512, FileForm::PngOpaque);
    e.backdrop.push_back(InkAt({0, 0, 256, 512}, Ink::Fill, {0, 0, 0, 255}));
    // Four strips make a white border, 32 high at the top and bottom and 16 wide at the sides,
    // around a black window of 224 x 448.
    for (Box frame : {Box{0, 0, 256, 32}, Box{0, 480, 256, 32}, Box{0, 32, 16, 448}, Box{240, 32, 16, 448}})
      e.elements.push_back(InkAt(frame, Ink::Fill, kWhite));
    out->push_back(e);
  }
}

// Appends the pictures for the continue countdown, the game over screen and the arrival of a
// challenger. Numbered files come from loops, so a change in a loop's bound also changes which
// files exist.
void ContinueAndChallenger(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\continue_OS\\";
  {
    PictureEntry e = Entry(dir + "continue_count00", 512, 224);
    // Eight cells to a row put 8 and 9 at the start of the second row, and the colon follows as
    // cell 10 at (128, 80).
    AddCells(&e, 0, 0, 64, 80, 10, 8, Digits());
    e.elements.push_back(TextAt({128, 80, 64, 80}, ":"));
    // Only eight cells are drawn here, so the small row holds the digits 0 to 7.
    AddCells(&e, 0, 160, 48, 64, 8, 8, Digits(), kGrey);
    out->push_back(e);
  }
  for (int n = 0; n < 6; ++n) {
    PictureEntry e = Entry(dir + Fmt("continue_crack%02d_0", n), 640, 480);
    // Picture n holds the lines of picture n - 1 and one more pair, so shown in order the cracks
    // add up. Positions depend on k alone, which keeps the earlier cracks in place.
    for (int k = 0; k <= n; ++k) {
      e.backdrop.push_back(InkAt({40 + 70 * k, 60 + 50 * (k % 3), 200, 8}, Ink::Streak, kWhite));
      e.backdrop.push_back(InkAt({100 + 70 * k, 220 - 30 * (k % 4), 8, 160}, Ink::Gradient, kWhite, {255, 255, 255, 30}));
    }
    e.elements.push_back(InkAt({0, 0, 640, 480}, Ink::Stripes, {255, 255, 255, 20}));
    out->push_back(e);
  }
  out->push_back(One(Entry(dir + "continue_line00", 512, 8), InkAt({0, 0, 512, 8}, Ink::Gradient, kRed, {120, 20, 20, 255})));
  out->push_back(One(Entry(dir + "continue_logo00", 512, 128), TextAt({0, 0, 512, 128}, "CONTINUE?", kWhite)));
  out->push_back(One(Entry(dir + "continue_noise00", 512, 512), InkAt({0, 0, 512, 512}, Ink::Noise, kWhite)));
  for (int n = 0; n < 10; ++n) {
    PictureEntry e = Entry(dir + Fmt("break\\continue_break%02d_0", n), 320, 240);
    int r = 30 + 14 * n;
    e.elements.push_back(InkAt({160 - r, 120 - r * 3 / 4, 2 * r, r * 3 / 2}, Ink::Ring, {255, 120, 80, static_cast<uint8_t>(250 - 20 * n)}));
    e.elements.front().box = {0, 0, 320, 240};
    e.backdrop.push_back(InkAt({0, 0, 320, 240}, Ink::Glow, {255, 90, 60, 120}));
    out->push_back(e);
  }
  {
    out->push_back(One(Entry(".\\grp\\gameover_OS\\gameover_blood00", 512, 128), InkAt({0, 0, 512, 128}, Ink::Streak, {170, 10, 20, 255})));
    out->push_back(One(Entry(".\\grp\\gameover_OS\\gameover_logo00", 640, 128), TextAt({0, 0, 640, 128}, "GAME OVER", kWhite)));
    out->push_back(One(Entry(".\\grp\\gameover_OS\\gameover_Line00", 512, 8), InkAt({0, 0, 512, 8}, Ink::Gradient, kWhite, kGrey)));
  }
  const std::string cha = ".\\grp\\challenger_OS\\";
  for (int n = 0; n < 40; ++n) {
    PictureEntry e = Entry(cha + Fmt("Emblem\\cha_Emb%02d", n), 128, 256);
    // 7 and 44 have no common factor, so the forty emblems get forty different radii between 20
    // and 63. At most 63 means the ring's box is never wider than the 128 of the picture.
    int r = 20 + (n * 7) % 44;
    e.elements.push_back(InkAt({64 - r, 128 - r, 2 * r, 2 * r}, Ink::Ring, {255, static_cast<uint8_t>(80 + 4 * n), 60, 255}));
    e.elements.front().box = {0, 0, 128, 256};
    e.elements.front().ink = Ink::Glow;
    // The ring with the varying radius is this one, in the backdrop; the element painted over it
    // is a glow across the full picture.
    e.backdrop.push_back(InkAt({64 - r, 128 - r, 2 * r, 2 * r}, Ink::Ring, kGold));
    out->push_back(e);
  }
  {
    out->push_back(One(Entry(cha + "cha_Flare00", 128, 128), InkAt({0, 0, 128, 128}, Ink::Glow, {255, 200, 160, 255})));
    out->push_back(One(Entry(cha + "cha_riple00", 256, 256), InkAt({0, 0, 256, 256}, Ink::Ring, kWhite)));
    out->push_back(One(Entry(cha + "cha_noise00", 512, 512), InkAt({0, 0, 512, 512}, Ink::Noise, kWhite)));
  }
  for (int n = 0; n < 24; ++n) {
    // The cast's bodies in white, four poses each.
    PictureEntry e = Entry(cha + Fmt("silhouette\\cha_silh%02d", n), 256, 512);
    // The index goes through the whole cast in one pose before the next pose starts. With a cast
    // of 6, picture 7 would be fighter 1 in the Attack pose.
    const FigurePose poses[4] = {FigurePose::Stand, FigurePose::Attack, FigurePose::Win, FigurePose::Cast};
    Element body = InkAt({0, 0, 256, 512}, Ink::Figure, kWhite);
    body.shot.fighter = n % FigureCast::FighterCount();
    body.shot.pose = poses[(n / FigureCast::FighterCount()) % 4];
    body.shot.phase = 0.5f;
    // Makes DrawFigure replace the figure's own colours with the element's white and keep only its
    // alpha as the shape.
    body.shot.silhouette = true;
    e.elements.push_back(body);
    e.elements.push_back(InkAt({0, 0, 256, 512}, Ink::Glow, {255, 255, 255, 40}));
    out->push_back(e);
  }
  const char* fonts[4] = {"A NEW CHALLENGER STEPS IN", "THE ARENA CHANGES HANDS. HOLD THE LINE OR LOSE THE CROWN",
                          "SECOND PLAYER ENTERED", "ALL BETS ARE OFF. THE NEXT BOUT DECIDES WHO STAYS STANDING"};
  // The longer sentences get twice the width; the number here is both the picture's width and the
  // box of its text, so the two always agree.
  const int fontWidths[4] = {256, 512, 256, 512};
  for (int n = 0; n < 4; ++n) {
    out->push_back(One(Entry(cha + Fmt("cha_Font%02d", n), fontWidths[n], 16), TextAt({0, 0, fontWidths[n], 16}, fonts[n], kWhite)));
  }
  for (int n = 0; n < 2; ++n) {
    out->push_back(One(Entry(cha + Fmt("cha_Line%02d", n), 512, 32), InkAt({0, 0, 512, 32}, Ink::Streak, n ? kGold : kRed)));
  }
  const char* titles[4] = {"CHALLENGER", "CHALLENGER", "INCOMING", "INCOMING"};
  // Pictures 0 and 1 carry one word and 2 and 3 the other, each in red and then in white.
  for (int n = 0; n < 4; ++n) {
    out->push_back(One(Entry(cha + Fmt("cha_Title%02d", n), 512, 64), TextAt({0, 0, 512, 64}, titles[n], n % 2 ? kWhite : kRed)));
  }
}

// --- Battle effect and pass textures ----------------------------------------------

void EffectSheets(std::vector<PictureEntry>* out) {
  {
    // Ring bands (32 x 64 columns at y 192, also the glow bands), a glow dot, a
    // streak, a star and the eight orbiting confusion marks.
    PictureEntry e = Entry(".\\Grp\\system\\EFF00", 256, 256);
    const Rgba colours[3] = {kWhite, kSky, kGold};
    // Each band keeps its colour from end to end and goes only from alpha 30 to opaque.
    for (int k = 0; k < 3; ++k)
      e.elements.push_back(InkAt({32 * k, 192, 32, 64}, Ink::Gradient, {colours[k].r, colours[k].g, colours[k].b, 30}, colours[k]));
    e.elements.push_back(InkAt({32, 0, 24, 24}, Ink::Glow, kWhite));
    e.elements.push_back(InkAt({33, 161, 30, 30}, Ink::Streak, kWhite));
    e.elements.push_back(TextAt({0, 128, 16, 16}, "\xE2\x98\x85", kGold));
    // Eight marks of 32 pixels fill the full height of the sheet at its right edge, in alternating
    // colours.
    for (int n = 0; n < 8; ++n) e.elements.push_back(TextAt({208, 32 * n, 48, 32}, "\xE2\x98\x85", n % 2 ? kGold : kWhite));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(".\\Grp\\system\\EFF01", 256, 128);
    e.elements.push_back(InkAt({0, 0, 64, 64}, Ink::Glow, kWhite));
    e.elements.push_back(InkAt({0, 64, 64, 64}, Ink::Streak, kWhite));
    const Rgba sparks[3] = {{255, 230, 150, 255}, {150, 210, 255, 255}, {255, 140, 120, 255}};
    for (int k = 0; k < 3; ++k) {
      e.elements.push_back(InkAt({64 * (k + 1), 64, 64, 64}, Ink::Glow, sparks[k]));
      e.backdrop.push_back(InkAt({64 * (k + 1), 92, 64, 8}, Ink::Streak, kWhite));
    }
    out->push_back(e);
  }
  {
    // Two rows of seven frames of a burst, each a 30 x 30 cell inside a 32 x 32 one.
    PictureEntry e = Entry(".\\Grp\\system\\EF21", 224, 64);
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 7; ++col) {
        // The radius goes from 4 to 16 over the seven frames. At the last one the ring's box is 32
        // wide and starts one pixel outside the 30 x 30 cell, so it fills the 32 x 32 square and
        // does not reach its neighbour.
        int r = 4 + 2 * col;
        Box cell{col * 32 + 1, row * 32 + 1, 30, 30};
        e.backdrop.push_back(InkAt({cell.x + 15 - r, cell.y + 15 - r, 2 * r, 2 * r}, Ink::Ring, row ? kSky : kGold));
        e.elements.push_back(InkAt(cell, Ink::Glow, {255, 255, 255, static_cast<uint8_t>(220 - 20 * col)}));
      }
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(".\\Grp\\system\\win_mark00", 256, 256);
    // Sixteen frames, four to a row, with the radius growing from 8 to 23 around the centre of a
    // 64-pixel cell, so the ring stays inside its cell.
    for (int a = 0; a < 16; ++a) {
      Box cell{(a % 4) * 64, (a / 4) * 64, 64, 64};
      int r = 8 + 1 * a;
      e.elements.push_back(InkAt({cell.x + 32 - r, cell.y + 32 - r, 2 * r, 2 * r}, Ink::Ring, kGold));
      e.backdrop.push_back(InkAt({cell.x + 16, cell.y + 16, 32, 32}, Ink::Glow, kWhite));
    }
    out->push_back(e);
  }
  out->push_back(One(Entry(".\\Grp\\_NewFx\\RingEff", 256, 256), InkAt({0, 0, 256, 256}, Ink::Ring, kWhite)));
  for (int n = 0; n < 2; ++n) {
    // Normal maps of a water drop: the slope of a dome in red and green.
    PictureEntry e = Entry(Fmt(".\\grp\\_NewFx\\WaterDrop%02d", n), 128, 128, FileForm::PngOpaque);
    e.elements.push_back(InkAt({0, 0, 128, 128}, Ink::Fill, {128, 128, 255, 255}));
    e.backdrop.clear();
    out->push_back(e);
  }
  {
    out->push_back(One(Entry(".\\grp\\_NewFx\\EXFADE08", 256, 256, FileForm::PngOpaque), InkAt({0, 0, 256, 256}, Ink::Noise, kWhite)));
    PictureEntry f = Entry(".\\grp\\EXFADE", 256, 256, FileForm::PngOpaque);
    f.elements.push_back(InkAt({0, 0, 256, 256}, Ink::Gradient, {8, 8, 8, 255}, kWhite));
    f.backdrop.clear();
    out->push_back(f);
    out->push_back(One(Entry(".\\grp\\_NewFx\\cha_noise00", 256, 256, FileForm::PngOpaque), InkAt({0, 0, 256, 256}, Ink::Noise, kWhite)));
  }
}

// --- Pause menu and command list -------------------------------------------------

void PauseAndCommandSheets(std::vector<PictureEntry>* out) {
  {
    // BMP entries carry the extension in their path, while ".png" is added at encoding. A masked
    // entry must end in a four-character extension, because the name of the mask is formed by
    // cutting it off: this one gives pause_win00_m.bmp.
    PictureEntry e = Entry(".\\grp\\pause_win00.bmp", 544, 192, FileForm::BmpMasked);
    e.elements.push_back(InkAt({0, 0, 544, 192}, Ink::Panel, {16, 22, 44, 220}, kSky));
    e.backdrop.push_back(InkAt({8, 8, 528, 20}, Ink::Gradient, {60, 90, 160, 255}, {20, 30, 60, 255}));
    e.elements.push_back(TextAt({16, 6, 200, 22}, "PAUSE", kWhite));
    out->push_back(e);
  }
  const std::string dir = ".\\grp\\command\\";
  {
    // Sheet 0: connector cells, header pieces, condition tags, input glyphs, style
    // labels and emblems, side labels, arrows and the scroll track.
    PictureEntry e = Entry(dir + "sys_com00.bmp", 960, 416, FileForm::Bmp);
    // Cell 0 has a line over its upper half and the others over the full height. Cells 2 and 3
    // also have a branch from x 14 to the right edge, since 14 + 18 is 32.
    for (int k = 0; k < 5; ++k) {
      Box b{32 * k, 0, 32, 32};
      e.elements.push_back(InkAt({b.x + 14, b.y, 4, k == 0 ? 16 : 32}, Ink::Fill, kGrey));
      if (k >= 2 && k <= 3) e.backdrop.push_back(InkAt({b.x + 14, b.y + 14, 18, 4}, Ink::Fill, kGrey));
    }
    e.elements.push_back(InkAt({192, 0, 112, 32}, Ink::Gradient, kGrey, {60, 60, 70, 255}));
    e.elements.push_back(InkAt({464, 0, 16, 64}, Ink::Fill, kWhite));
    e.elements.push_back(InkAt({480, 0, 48, 72}, Ink::Gradient, {40, 60, 110, 255}, {10, 14, 30, 255}));
    struct Tag {
      int x, y, w, h;
      const char* text;
    };
    const Tag tags[] = {{32, 32, 80, 16, "HIT中"},     {112, 32, 80, 16, "掴み中"},  {192, 32, 80, 16, "設置後"},
                        {272, 32, 80, 16, "着地時"},   {352, 32, 80, 16, "BEMAX"},   {32, 48, 80, 16, "ガード中追"},
                        {112, 48, 112, 16, "バックダッシュ中追"}};
    for (const Tag& t : tags) e.elements.push_back(TextAt({t.x, t.y, t.w, t.h}, t.text, kGold));
    // Clockwise from up, unlike the numpad order of the monitor sheet, so an index from one sheet
    // can't be used with the other.
    const char* arrows[8] = {"\xE2\x86\x91", "\xE2\x86\x97", "\xE2\x86\x92", "\xE2\x86\x98",
                             "\xE2\x86\x93", "\xE2\x86\x99", "\xE2\x86\x90", "\xE2\x86\x96"};
    for (int k = 0; k < 8; ++k) e.elements.push_back(TextAt({32 + 24 * k, 96, 24, 24}, arrows[k], kWhite));
    const char* buttons[4] = {"A", "B", "C", "D"};
    const Rgba buttonColours[4] = {kSky, kGold, kRed, {120, 230, 120, 255}};
    // The buttons go on with the arrows' grid of 24 pixels from x 32: eight arrows end at 224,
    // where A starts, and the three signs after D start at 320, cell 12.
    for (int k = 0; k < 4; ++k) {
      e.backdrop.push_back(InkAt({224 + 24 * k + 1, 97, 22, 22}, Ink::Disc, buttonColours[k]));
      e.elements.push_back(TextAt({224 + 24 * k + 4, 100, 16, 16}, buttons[k], kWhite));
    }
    e.elements.push_back(TextAt({320, 96, 24, 24}, "\xE2\x80\xA6", kWhite));
    e.elements.push_back(TextAt({344, 96, 24, 24}, "or", kWhite));
    e.elements.push_back(TextAt({368, 96, 24, 24}, "+", kWhite));
    e.elements.push_back(TextAt({408, 96, 64, 48}, "COMMAND", kGold));
    e.elements.push_back(InkAt({480, 96, 32, 48}, Ink::Gradient, {60, 90, 160, 255}, {20, 30, 60, 255}));
    const char* styles[10] = {"CIRCUIT STYLE", "ACTIVE STYLE", "EXTRA STYLE", "STYLE 3", "STYLE 4",
                              "STYLE 5", "STYLE 6", "STYLE 7", "SPECIAL STYLE", "FINAL STYLE"};
    for (int st = 0; st < 10; ++st) e.elements.push_back(TextAt({32, 168 + 24 * st, 208, 24}, styles[st], kWhite));
    // The emblems begin in column 5, at x 320, and the tenth ends exactly at 960, the width of the
    // sheet.
    for (int st = 0; st < 10; ++st) {
      Box b{64 * (st + 5), 192, 64, 64};
      if (b.x + b.w > 960) continue;
      e.elements.push_back(InkAt(b, Ink::Ring, st % 2 ? kGold : kSky));
    }
    e.elements.push_back(TextAt({240, 168, 96, 24}, "1P SIDE", kSky));
    e.elements.push_back(TextAt({336, 168, 96, 24}, "2P SIDE", kRed));
    e.elements.push_back(TextAt({240, 192, 24, 24}, "\xE2\x97\x80", kWhite));
    e.elements.push_back(TextAt({264, 192, 24, 24}, "\xE2\x96\xB6", kWhite));
    e.elements.push_back(InkAt({0, 32, 16, 224}, Ink::Frame, kGrey));
    e.elements.push_back(InkAt({16, 32, 16, 144}, Ink::Frame, kGrey));
    out->push_back(e);
  }
  // Both sheets have the same frame and gradient; sheet 3 adds stripes. In this BMP form
  // PaintEntry turns whatever is left transparent into black.
  for (int sheet : {1, 3}) {
    PictureEntry e = Entry(dir + Fmt("sys_com%02d.bmp", sheet), 512, 64, FileForm::Bmp);
    e.elements.push_back(InkAt({0, 0, 512, 64}, Ink::Frame, kWhite));
    e.backdrop.push_back(InkAt({4, 4, 504, 56}, Ink::Gradient, {70, 70, 90, 255}, {20, 20, 30, 255}));
    if (sheet == 3) e.backdrop.push_back(InkAt({4, 4, 504, 56}, Ink::Stripes, {255, 255, 255, 30}));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "sys_com02.bmp", 512, 144, FileForm::Bmp);
    struct Tag {
      int x, y, w;
      const char* text;
    };
    // As on sheet 0, the boxes are listed by hand; here the height is 24 for each tag, so the
    // table leaves it out.
    const Tag tags[] = {{0, 0, 48, "空中可"},       {48, 0, 64, "ホールド可"},   {112, 0, 64, "追加入力有"},
                        {176, 0, 96, "100%"},        {272, 0, 96, "150%"},         {368, 0, 64, "Aに移行"},
                        {432, 0, 64, "Bに移行"},     {0, 24, 48, "空中"},          {48, 24, 80, "ガード中"},
                        {128, 24, 128, "バックダッシュ中"}, {0, 48, 112, "MH"},     {112, 48, 128, "BH"},
                        {240, 48, 208, "MHB"},       {48, 48, 64, "HEAT"},         {0, 72, 256, "LA"},
                        {256, 72, 256, "LA空中"},    {0, 120, 96, "ナイフの近くで"}, {96, 120, 112, "空中受身可能時"}};
    for (const Tag& t : tags) e.elements.push_back(TextAt({t.x, t.y, t.w, 24}, t.text, kGold));
    // Badges of the entry types.
    e.elements.push_back(TextAt({0, 96, 80, 24}, "EX", {120, 120, 255, 255}));
    e.elements.push_back(TextAt({80, 96, 96, 24}, "ARC DRIVE", {255, 120, 255, 255}));
    e.elements.push_back(TextAt({176, 96, 176, 24}, "ANOTHER ARC DRIVE", {255, 120, 255, 255}));
    e.elements.push_back(TextAt({352, 96, 80, 24}, "LAST ARC", {255, 120, 120, 255}));
    out->push_back(e);
  }
}

// --- Character select (shared pictures) ------------------------------------------

void SelectSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\c_sel_OS\\";
  out->push_back(Backdrop(dir + "csel_bg00", 640, 640, {16, 20, 46, 255}, {70, 30, 60, 255}, ""));
  {
    PictureEntry e = Entry(dir + "csel_bg01", 512, 672);
    // A band of 28 pixels every 56, so bands and gaps are equal. Each band fades to alpha 0 in the
    // same colour, and twelve of them fill the 672 of the height.
    for (int k = 0; k < 12; ++k) e.elements.push_back(InkAt({0, 56 * k, 512, 28}, Ink::Gradient, {120, 160, 255, 40}, {120, 160, 255, 0}));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "color_mask00", 256, 128);
    e.elements.push_back(InkAt({0, 0, 256, 128}, Ink::Gradient, {0, 0, 0, 0}, {0, 0, 0, 220}));
    // These two colours are the ones painted, in place of the pair given above. The red, green and
    // blue are equal at both ends, so only the alpha changes, from 0 to 230.
    e.elements.back().colour = {30, 30, 40, 0};
    e.elements.back().colour2 = {30, 30, 40, 230};
    out->push_back(e);
    out->push_back(One(Entry(dir + "color_mask01", 256, 256), InkAt({0, 0, 256, 256}, Ink::Gradient, {20, 26, 50, 230}, {40, 20, 40, 200})));
  }
  {
    PictureEntry e = Entry(dir + "csel_Part00", 512, 256);
    e.elements.push_back(InkAt({0, 184, 224, 64}, Ink::Panel, {30, 40, 80, 200}, kSky));
    e.elements.push_back(InkAt({224, 184, 224, 64}, Ink::Panel, {30, 40, 80, 200}, kSky));
    e.elements.push_back(TextAt({304, 48, 192, 16}, "SELECT YOUR FIGHTER", kWhite));
    e.elements.push_back(InkAt({304, 16, 112, 16}, Ink::Gradient, kSky, {30, 60, 140, 255}));
    e.elements.push_back(InkAt({304, 32, 112, 16}, Ink::Gradient, kRed, {140, 30, 30, 255}));
    e.elements.push_back(TextAt({304, 64, 96, 16}, "TIME", kGold));
    e.elements.push_back(TextAt({288, 128, 48, 32}, "\xE2\x88\x9E", kWhite));
    // Ten digits of 24 pixels end at x 240. The point and the infinity sign sit further along the
    // same row, at 264 and 288.
    AddCells(&e, 0, 128, 24, 32, 10, 10, Digits(), kWhite);
    e.elements.push_back(TextAt({264, 128, 24, 32}, ".", kWhite));
    e.elements.push_back(InkAt({304, 80, 16, 16}, Ink::Glow, kWhite));
    e.elements.push_back(InkAt({320, 80, 16, 16}, Ink::Glow, kGold));
    // Colour bars: plain and highlighted.
    e.elements.push_back(InkAt({0, 160, 304, 16}, Ink::Gradient, {80, 90, 120, 255}, {30, 30, 50, 255}));
    e.elements.push_back(InkAt({0, 176, 304, 8}, Ink::Gradient, kGold, {160, 110, 30, 255}));
    out->push_back(e);
  }
  for (int n = 0; n < 2; ++n) {
    const int w = n == 0 ? 32 : 16;
    PictureEntry e = Entry(dir + Fmt("csel_Chain%02d", n), w, 640);
    // A link is as wide as the strip and twice as high: 10 links at width 32 and 20 at width 16.
    // Both counts come out even, so the chain ends on a whole link and can repeat.
    for (int k = 0; k < 640 / (w * 2); ++k)
      e.backdrop.push_back(InkAt({0, k * w * 2, w, w * 2}, Ink::Ring, kGrey));
    e.elements.push_back(InkAt({w / 2 - 1, 0, 2, 640}, Ink::Fill, {200, 200, 210, 255}));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "csel_Eg00", 512, 224);
    for (int c = 0; c < 7; ++c) e.elements.push_back(InkAt({0, 32 * c, 512, 32}, Ink::Streak, {static_cast<uint8_t>(120 + 20 * c), 180, 255, 255}));
    out->push_back(e);
  }
  out->push_back(One(Entry(dir + "csel_ef00", 128, 128), InkAt({0, 0, 128, 128}, Ink::Ring, kSky)));
  {
    PictureEntry e = Entry(dir + "csel_Cursor00", 512, 192);
    // Frames 0 to 9 are the first cursor, 10 to 19 the second, 20 and 21 the same two with their
    // labels, and 22 and 23 are gold. Eight to a row, so frame 20 is at (256, 128).
    for (int f = 0; f < 24; ++f) {
      Box b{(f % 8) * 64, (f / 8) * 64, 64, 64};
      Rgba c = f < 10 ? kSky : f < 20 ? kRed : (f == 20 ? kSky : f == 21 ? kRed : kGold);
      // The inset goes from 2 to 5 and starts again at each ten, so both cursors shrink in the
      // same steps. Frame 13 gives 2 + 3 / 3 = 3.
      int t = 2 + (f % 10) / 3;
      e.elements.push_back(InkAt({b.x + t, b.y + t, 64 - 2 * t, 64 - 2 * t}, Ink::Frame, c));
      if (f == 20 || f == 21) e.elements.push_back(TextAt({b.x + 4, b.y + 2, 24, 16}, f == 20 ? "1P" : "2P", c));
    }
    out->push_back(e);
  }
  for (int n = 0; n < 2; ++n) {
    PictureEntry e = Entry(dir + Fmt("csel_Disk%02d", n), 512, 512);
    e.elements.push_back(InkAt({51, 51, 409, 409}, Ink::Ring, n ? kGold : kSky));
    if (n == 0)
      for (int k = 0; k < 6; ++k) {
        const char* marks[6] = {"C", "A", "E", "X", "S", "C"};
        // One mark every 60 degrees, clockwise from the top. The cosine is subtracted because y
        // grows downward: mark 0 is centred at (256, 96), and the box then starts 24 to the left
        // of and above the centre.
        double a = 3.14159265 * k / 3;
        int cx = 256 + static_cast<int>(160 * std::sin(a)), cy = 256 - static_cast<int>(160 * std::cos(a));
        e.backdrop.push_back(TextAt({cx - 24, cy - 24, 48, 48}, marks[k], kWhite));
      }
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "csel_style00", 512, 332);
    e.elements.push_back(InkAt({0, 32, 256, 32}, Ink::Gradient, kSky, {20, 40, 90, 255}));
    e.elements.push_back(InkAt({256, 32, 256, 32}, Ink::Gradient, kRed, {90, 20, 20, 255}));
    e.elements.push_back(InkAt({0, 300, 256, 32}, Ink::Gradient, kGrey, {40, 40, 50, 255}));
    const char* names[4] = {"CIRCUIT", "ACTIVE", "EXTRA", "SPECIAL"};
    // The boxes follow the order of the names and not the order on the sheet, so a name and its
    // place have to be changed together.
    const Box places[4] = {{384, 64, 112, 32}, {272, 64, 112, 32}, {272, 96, 112, 32}, {384, 96, 112, 32}};
    for (int p = 0; p < 4; ++p) e.elements.push_back(TextAt(places[p], names[p], kWhite));
    for (int p = 0; p < 5; ++p) e.elements.push_back(InkAt({272 + 32 * p, 128, 32, 32}, Ink::Ring, p % 2 ? kGold : kSky));
    // The four style badges, 56 x 56 from y 224.
    const char* badges[4] = {"A", "C", "E", "X"};
    for (int b = 0; b < 4; ++b) {
      e.elements.push_back(InkAt({56 * b, 224, 56, 56}, Ink::Disc, b % 2 ? kGold : kSky));
      e.elements.push_back(TextAt({56 * b + 12, 236, 32, 32}, badges[b], kWhite));
    }
    out->push_back(e);
  }
}

// --- Route map, win result, ranking, name entry ------------------------------------

void RouteMapSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\nextstage_OS\\";
  {
    // The map: land, sea and roads, with a marker on each of its 21 places.
    PictureEntry e = Entry(dir + "map_m00", 512, 512);
    e.backdrop.push_back(InkAt({0, 0, 512, 512}, Ink::Gradient, {30, 70, 120, 255}, {20, 40, 80, 255}));
    e.backdrop.push_back(InkAt({40, 90, 300, 360}, Ink::Disc, {90, 130, 80, 255}));
    e.backdrop.push_back(InkAt({250, 60, 230, 260}, Ink::Disc, {110, 140, 90, 255}));
    e.backdrop.push_back(InkAt({380, 170, 110, 110}, Ink::Disc, {120, 150, 100, 255}));
    const int places[21][2] = {{346, 308}, {100, 352}, {99, 300}, {96, 274}, {247, 255}, {254, 405}, {269, 311},
                               {146, 196}, {189, 347}, {204, 293}, {163, 259}, {371, 162}, {305, 125}, {300, 175},
                               {306, 352}, {357, 218}, {308, 254}, {251, 202}, {204, 193}, {208, 147}, {434, 225}};
    // The table gives the centre of each marker, and 6 is subtracted to get the corner of a
    // 12-pixel disc: (346, 308) is drawn from (340, 302).
    for (const auto& pl : places) e.elements.push_back(InkAt({pl[0] - 6, pl[1] - 6, 12, 12}, Ink::Disc, kGold));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "map_m01", 256, 128);
    const char* labels[16] = {"HARBOR",  "NEON WARD", "SNOW PASS", "TEMPLE", "RAIL YARD", "ORCHARD", "OLD MILL", "SEA GATE",
                              "CAPITAL", "MINES",     "FOUNTAIN", "TOWER",  "MARKET",    "CANYON",  "DOCKS",    "SHRINE"};
    // Two columns, filled row by row: label 5 is at (128, 32). Sixteen labels take eight rows of
    // 16, the full height.
    for (int n = 0; n < 16; ++n) e.elements.push_back(TextAt({(n % 2) * 128, (n / 2) * 16, 128, 16}, labels[n], kWhite));
    out->push_back(e);
  }
  {
    out->push_back(One(Entry(dir + "map_m02", 32, 32), InkAt({0, 0, 32, 32}, Ink::Ring, kRed)));
    out->push_back(One(Entry(dir + "map_m03", 64, 64), InkAt({0, 0, 64, 64}, Ink::Ring, kSky)));
    // One empty pixel on each side of the 30-pixel bar, inside a width of 32.
    out->push_back(One(Entry(dir + "map_m04", 32, 256), InkAt({1, 0, 30, 256}, Ink::Gradient, {255, 255, 255, 0}, {200, 230, 255, 255})));
  }
  {
    out->push_back(One(Entry(dir + "map_Bar00", 336, 34), InkAt({0, 0, 333, 34}, Ink::Panel, {20, 30, 60, 220}, kSky)));
    PictureEntry n = Entry(dir + "map_Bar01", 256, 120);
    // Filled column by column, five numbers to a column, unlike the labels above. The last, "16",
    // starts the fourth column at (192, 0).
    for (int row = 0; row < 16; ++row)
      n.elements.push_back(TextAt({(row / 5) * 64, (row % 5) * 24, 64, 24}, Fmt("%02d", row + 1), kGold));
    out->push_back(n);
  }
  out->push_back(Backdrop(dir + "map_BG01", 640, 480, {10, 20, 40, 255}, {40, 60, 100, 255}, ""));
  out->push_back(One(Entry(dir + "map_ef00", 128, 128), InkAt({0, 0, 128, 128}, Ink::Glow, kWhite)));
  for (int n = 0; n < 2; ++n) {
    PictureEntry e = Entry(dir + Fmt("map_Shutter%02d", n), 512, 512, FileForm::PngOpaque);
    e.backdrop.push_back(InkAt({0, 0, 512, 512}, Ink::Gradient, {60, 64, 80, 255}, {24, 26, 34, 255}));
    e.elements.push_back(InkAt({0, 0, 512, 512}, Ink::Stripes, {255, 255, 255, 24}));
    out->push_back(e);
  }
  {
    PictureEntry e = Entry(dir + "nextstage00", 256, 128);
    // The distinct letters of NEXT STAGE in order of first use; E and T serve twice. Four cells to
    // a row, so S, A and G are on the second row.
    AddCells(&e, 0, 0, 64, 64, 7, 4, Letters("NEXTSAG"), kWhite);
    out->push_back(e);
    out->push_back(One(Entry(dir + "nextstage02", 128, 16), TextAt({0, 0, 128, 16}, "NEXT STAGE", kGold)));
    PictureEntry b = Entry(dir + "nextstage03", 512, 128);
    b.elements.push_back(TextAt({0, 0, 512, 64}, "NEXT STAGE", kGold));
    b.elements.push_back(TextAt({0, 64, 512, 64}, "NEXT STAGE", kWhite));
    out->push_back(b);
  }
}

// Appends the pictures of the win screen, some as glyph sheets from which captions are put
// together and some as finished captions.
void WinSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\win_os\\";
  {
    out->push_back(One(Entry(dir + "win_cast00", 512, 64), TextAt({0, 0, 512, 64}, "VICTORY  VICTORY  VICTORY", {255, 255, 255, 160})));
    out->push_back(One(Entry(dir + "win_spell00", 512, 64), TextAt({0, 0, 512, 64}, "THE CIRCUIT HOLDS", {255, 230, 160, 160})));
  }
  for (int n = 0; n < 2; ++n) {
    // Caption letters 72 x 48: the winner's words.
    PictureEntry e = Entry(dir + Fmt("win_font%02d", n), 576, 96);
    // Sixteen different characters, enough for YOU WIN, LOSE and PERFECT and the player numbers.
    // Eight to a row of 72 x 48 fills the sheet, and both sheets have the same layout.
    AddCells(&e, 0, 0, 72, 48, 16, 8, Letters("YOUWINLSEPRFCT12"), n ? kGold : kWhite);
    out->push_back(e);
  }
  for (int n = 1; n <= 2; ++n) {
    PictureEntry e = Entry(dir + Fmt("win_win%02d", n), 512, 80);
    // Here the cells spell the caption from left to right, repeated letters included, so a cell is
    // a position in the word and not a glyph number.
    AddCells(&e, 0, 0, 64, 80, 8, 8, Letters("WINNER!!"), n == 1 ? kGold : kRed);
    out->push_back(e);
  }
  {
    out->push_back(One(Entry(dir + "win_light00", 256, 256), InkAt({0, 0, 256, 256}, Ink::Glow, kWhite)));
    out->push_back(One(Entry(dir + "win_line00", 512, 8), InkAt({0, 0, 512, 8}, Ink::Gradient, kGold, {120, 80, 20, 255})));
    PictureEntry p = Entry(dir + "win_player00", 256, 32);
    // Each player has one half of the sheet, so the second player's label is 128 pixels to the
    // right.
    p.elements.push_back(TextAt({0, 0, 128, 32}, "1P", kSky));
    p.elements.push_back(TextAt({128, 0, 128, 32}, "2P", kRed));
    out->push_back(p);
    out->push_back(One(Entry(dir + "win_white00", 64, 64), InkAt({0, 0, 64, 64}, Ink::Fill, kWhite)));
  }
  for (int n = 0; n < 2; ++n) {
    PictureEntry e = Entry(dir + Fmt("win_wave%02d", n), 512, 512, FileForm::PngOpaque);
    // The two pictures differ in their gradient only; the streaks and stripes are the same.
    e.backdrop.push_back(InkAt({0, 0, 512, 512}, Ink::Gradient, n ? Rgba{40, 20, 60, 255} : Rgba{20, 30, 70, 255},
                               n ? Rgba{120, 40, 60, 255} : Rgba{60, 120, 170, 255}));
    for (int k = 0; k < 8; ++k) e.backdrop.push_back(InkAt({0, 64 * k + 24, 512, 16}, Ink::Streak, {255, 255, 255, 70}));
    e.elements.push_back(InkAt({0, 0, 512, 512}, Ink::Stripes, {255, 255, 255, 16}));
    out->push_back(e);
  }
}

// Appends the ranking and name entry pictures. The font sheet holds several grids with different
// cell sizes, each with its own way to get from a character to a position.
void RankingSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\ranking_OS\\";
  for (int n = 0; n < 2; ++n) {
    out->push_back(One(Entry(dir + Fmt("rank_circle%02d", n), 256, 256), InkAt({0, 0, 256, 256}, Ink::Ring, n ? kGold : kSky)));
  }
  {
    PictureEntry e = Entry(dir + "rank_font00", 576, 480);
    // The first place's glyph 64 x 48, then places 2 to 10 at 48 x 48.
    e.elements.push_back(TextAt({0, 0, 64, 48}, "1ST", kGold));
    // k starts at 1 for the second place, so the text is k + 1 and the x leaves room for the wider
    // first glyph: the tenth place is at 64 + 48 * 8 = 448.
    for (int k = 1; k <= 9; ++k) e.elements.push_back(TextAt({64 + 48 * (k - 1), 0, 48, 48}, std::to_string(k + 1), kWhite));
    // Large glyphs 32 x 48 (16 to a row from character 32) and small ones 24 x 32 (21 to a row, from row 9).
    for (int c = 33; c < 91; ++c)
      e.elements.push_back(TextAt({((c - 32) % 16) * 32, ((c - 32) / 16) * 48 + 56, 32, 48}, std::string(1, static_cast<char>(c))));
    // Both alphabets stop at "Z" (90) and index by the character minus 32. "A" has index 33: the
    // large one is at (32, 152), from column 1 and row 2, and this small one at (288, 320), from
    // column 12 and row 10.
    for (int c = 33; c < 91; ++c)
      e.elements.push_back(TextAt({((c - 32) % 21) * 24, ((c - 32) / 21 + 9) * 32, 24, 32}, std::string(1, static_cast<char>(c)), kGold));
    const char* styles[5] = {"CIRCUIT", "ACTIVE", "EXTRA", "SPECIAL", "FINAL"};
    // The names go down from y 240 in steps of 16, while the emblems go to the right from x 144 in
    // steps of 32.
    for (int st = 0; st < 5; ++st) {
      e.elements.push_back(TextAt({32, (st + 15) * 16, 112, 16}, styles[st], kSky));
      e.elements.push_back(InkAt({st * 32 + 144, 240, 32, 32}, Ink::Ring, st % 2 ? kGold : kSky));
    }
    e.elements.push_back(InkAt({0, 416, 512, 32}, Ink::Gradient, {60, 90, 160, 200}, {10, 14, 30, 200}));
    e.elements.push_back(InkAt({0, 470, 512, 10}, Ink::Gradient, kSky, {20, 40, 80, 255}));
    e.elements.push_back(InkAt({368, 448, 144, 16}, Ink::Frame, kGrey));
    e.elements.push_back(TextAt({0, 448, 48, 16}, "COLOR", kGold));
    // The digits start at column 3, x 48, right where the box of the COLOR label ends.
    for (int d = 0; d < 10; ++d) e.elements.push_back(TextAt({(d + 3) * 16, 448, 16, 16}, std::to_string(d)));
    out->push_back(e);
  }
  out->push_back(One(Entry(dir + "rank_line00", 512, 8), InkAt({0, 0, 512, 8}, Ink::Gradient, kSky, {20, 40, 80, 255})));
  // The six pictures are described alike apart from the path and get their differences from the
  // random stream at painting.
  for (int n = 0; n < 6; ++n) {
    out->push_back(One(Entry(dir + Fmt("rank_noise%02d", n), 512, 256), InkAt({0, 0, 512, 256}, Ink::Noise, kWhite)));
  }
  {
    out->push_back(One(Entry(dir + "rank_title01_0", 640, 64), InkAt({0, 0, 640, 64}, Ink::Gradient, {40, 70, 140, 230}, {10, 20, 50, 230})));
    out->push_back(One(Entry(dir + "rank_title00", 256, 64), TextAt({0, 0, 256, 64}, "RANKING", kGold)));
  }
  out->push_back(One(Entry(".\\grp\\system\\P07Nam00", 256, 32), TextAt({0, 0, 256, 32}, "ENTER YOUR NAME", kWhite)));
}

// --- Story windows, ending backgrounds and the staff roll ---------------------------

void StorySheets(std::vector<PictureEntry>* out) {
  {
    PictureEntry e = Entry(".\\story\\window\\st_win00", 256, 256);
    e.elements.push_back(InkAt({0, 0, 32, 204}, Ink::Gradient, {20, 30, 60, 200}, {10, 14, 30, 230}));
    e.elements.push_back(InkAt({32, 0, 96, 204}, Ink::Panel, {30, 40, 80, 210}, kSky));
    e.elements.push_back(InkAt({0, 204, 128, 32}, Ink::Gradient, {60, 90, 160, 230}, {20, 30, 60, 230}));
    out->push_back(e);
  }
  for (int n = 0; n < 3; ++n) {
    // Message windows with the three frames of the "more" cursor at (440, 488).
    PictureEntry e = Entry(Fmt(".\\story\\window\\window%02d", n), 512, 512);
    Rgba edge = n == 0 ? kSky : n == 1 ? kGold : kRed;
    e.backdrop.push_back(InkAt({0, 0, 512, 160}, Ink::Panel, {16, 20, 40, 210}, edge));
    // Three cells of 24 pixels end exactly in the sheet's lower right corner. The middle frame is
    // white and the outer two have the colour of the window's edge.
    for (int k = 0; k < 3; ++k) e.elements.push_back(TextAt({440 + 24 * k, 488, 24, 24}, "\xE2\x96\xBC", k == 1 ? kWhite : edge));
    out->push_back(e);
  }
  const Rgba tops[6] = {{30, 20, 50, 255}, {10, 30, 60, 255}, {60, 30, 20, 255}, {20, 50, 40, 255}, {50, 50, 70, 255}, {70, 20, 40, 255}};
  for (int n = 0; n < 6; ++n)
    out->push_back(Backdrop(Fmt(".\\Grp\\Ending\\ed_bg\\ed_chaBG%02d_00", n), 640, 480, tops[n], {200, 170, 140, 255}, ""));
  {
    // Credit pages: each strip of the staff roll's table drawn where the table cuts it.
    int pages = 1;
    // The highest page number sets how many sheets there are. Starting from 1 gives one sheet even
    // if the table is empty or no line has a page.
    for (const media::StaffLine& l : media::StaffRollLines()) pages = std::max(pages, l.page + 1);
    for (int page = 0; page < pages; ++page) {
      PictureEntry e = Entry(Fmt(".\\grp\\ending\\ed_staff%02d", page), 512, 512);
      // Counts the lines drawn on this page, not the lines of the table, so every fourth visible
      // line is gold and skipped ones don't disturb the pattern.
      int k = 0;
      for (const media::StaffLine& l : media::StaffRollLines()) {
        if (l.page != page || l.text.empty()) continue;
        // Centres a line of 24 pixels in its strip: texV 100 and texH 40 put it at y 108.
        e.elements.push_back(TextAt({16, l.texV + (l.texH - 24) / 2, 480, 24}, l.text, k++ % 4 == 0 ? kGold : kWhite));
      }
      out->push_back(e);
    }
  }
  {
    PictureEntry e = Entry(".\\grp\\ending\\ed_stafflogo", 512, 448);
    e.elements.push_back(TextAt({176, 320, 272, 80}, "CIRCUIT VOLTAGE", kWhite));
    e.elements.push_back(InkAt({0, 320, 176, 128}, Ink::Ring, kGold));
    out->push_back(e);
  }
}
}  // namespace


// Fields not set here, such as the second colour and the figure shot, keep the defaults of
// Element.
Element TextAt(Box b, const std::string& text, Rgba colour) {
  Element e;
  e.box = b;
  e.ink = Ink::Text;
  e.colour = colour;
  e.text = text;
  return e;
}

// Which fields count depends on the ink: DrawElement reads the second colour only for gradients
// and for the edge of a panel.
Element InkAt(Box b, Ink ink, Rgba colour, Rgba colour2) {
  Element e;
  e.box = b;
  e.ink = ink;
  e.colour = colour;
  e.colour2 = colour2;
  return e;
}

// Fills a grid row by row: with perRow 8, cell 9 is one column and one row from the start. The
// texts repeat when there are fewer than cells, and an empty list gives empty texts. perRow must
// not be zero.
void AddCells(PictureEntry* e, int x, int y, int w, int h, int count, int perRow, const std::vector<std::string>& texts,
              Rgba colour) {
  for (int i = 0; i < count; ++i) {
    Box b{x + (i % perRow) * w, y + (i / perRow) * h, w, h};
    e->elements.push_back(TextAt(b, texts.empty() ? std::string() : texts[static_cast<size_t>(i) % texts.size()], colour));
  }
}

// The entries come out in the order of these calls. A caller that paints them all from one random
// stream gets different noise pictures when the order changes.
std::vector<PictureEntry> ScreenPictureCatalogue() {
  std::vector<PictureEntry> out;
  BootAndTitle(&out);
  RoundCallSheets(&out);
  KoSheets(&out);
  HudSheets(&out);
  SystemSheets(&out);
  VsSheets(&out);
  ContinueAndChallenger(&out);
  EffectSheets(&out);
  PauseAndCommandSheets(&out);
  SelectSheets(&out);
  RouteMapSheets(&out);
  WinSheets(&out);
  RankingSheets(&out);
  StorySheets(&out);
  return out;
}

// Renders a figure once per fighter, pose and phase and returns a reference to the cached picture.
// The phase counts in thousandths, so 0.5 and 0.5004 share one render. It is always made with
// palette 0; other palettes are applied later by Recolour, which saves a render for each.
const Picture& PaintContext::Pose(int fighter, FigurePose pose, float phase) {
  const auto key = std::make_tuple(fighter, static_cast<int>(pose), static_cast<int>(phase * 1000));
  auto it = poses_.find(key);
  if (it != poses_.end()) return it->second;
  const bool portrait = pose == FigurePose::Portrait;
  RgbaPicture r = cast_->Render(fighter, pose, 0, portrait ? 512 : 256, 512, phase);
  Picture p(r.width, r.height);
  for (size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = {r.rgba[4 * i], r.rgba[4 * i + 1], r.rgba[4 * i + 2], r.rgba[4 * i + 3]};
  return poses_.emplace(key, std::move(p)).first->second;
}

// Maps a colour of palette 0 to the colour at the same index of another palette, building the map
// on first use. It works on colours because the rendered picture no longer holds indices. A colour
// that isn't in palette 0 comes back unchanged, and the alpha is always the caller's.
Rgba PaintContext::Recolour(int fighter, int palette, Rgba c) {
  if (palette == 0) return c;
  auto key = std::make_pair(fighter, palette);
  auto it = recolours_.find(key);
  if (it == recolours_.end()) {
    const std::vector<uint8_t> from = cast_->Palette(fighter, 0), to = cast_->Palette(fighter, palette);
    std::map<uint32_t, Rgba> map;
    // Runs from 255 down to 1, so when two indices share a colour the lower one is written last
    // and wins. Index 0 is left out.
    for (size_t i = 256; i-- > 1;)
      map[static_cast<uint32_t>(from[4 * i] << 16 | from[4 * i + 1] << 8 | from[4 * i + 2])] = {to[4 * i], to[4 * i + 1], to[4 * i + 2], 255};
    it = recolours_.emplace(key, std::move(map)).first;
  }
  auto hit = it->second.find(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b));
  return hit == it->second.end() ? c : Rgba{hit->second.r, hit->second.g, hit->second.b, c.a};
}

namespace {
// The figure of a shot scaled (nearest) into the box.
void DrawFigure(Picture* p, const Element& el, PaintContext* context) {
  const FigureShot& s = el.shot;
  const Picture& src = context->Pose(s.fighter, s.pose, s.phase);
  const Box b = el.box;
  // Fit: the whole source inside the box, bottom-aligned (portraits centred).
  // Crop: the box filled, cutting the source's middle rows or columns.
  const float fx = static_cast<float>(b.w) / src.width, fy = static_cast<float>(b.h) / src.height;
  // The smaller factor fits the whole source, the larger one fills the box. A 256 x 512 source in
  // a 128 x 128 box has factors 0.5 and 0.25: fitted it becomes 64 x 128, cropped 128 x 256.
  const float scale = s.crop ? std::max(fx, fy) : std::min(fx, fy);
  const int dw = std::max(1, static_cast<int>(src.width * scale)), dh = std::max(1, static_cast<int>(src.height * scale));
  const int ox = b.x + (b.w - dw) / 2;
  int oy = s.pose == FigurePose::Portrait ? b.y + (b.h - dh) / 2 : b.y + b.h - dh;
  // cropFocus is the share of the figure's height that should lie at the middle of the box, and
  // the clamp stops the figure from leaving the box's top or bottom bare. With a height of 256, a
  // box of 128 at y 0 and a focus of 0.5, oy is 64 - 128 = -64, within -128 to 0.
  if (s.crop) oy = std::clamp(b.y + b.h / 2 - static_cast<int>(s.cropFocus * dh), b.y + b.h - dh, b.y);
  // The loops cover only the overlap of the scaled figure and the box, so a cropped figure never
  // paints outside its element.
  for (int y = std::max(oy, b.y); y < std::min(oy + dh, b.y + b.h); ++y) {
    for (int x = std::max(ox, b.x); x < std::min(ox + dw, b.x + b.w); ++x) {
      // Half a pixel is added so that the centre of the target pixel picks the source pixel.
      // Rounding can still step over the edge, which the check below catches.
      int sx = static_cast<int>((x - ox + 0.5f) / scale), sy = static_cast<int>((y - oy + 0.5f) / scale);
      if (s.mirror) sx = src.width - 1 - sx;
      if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
      Rgba c = src.at(sx, sy);
      if (c.a == 0) continue;
      // Has to come before the silhouette and the tint, because the lookup needs the exact colour
      // the figure was rendered in.
      c = context->Recolour(s.fighter, s.palette, c);
      if (s.silhouette) c = {el.colour.r, el.colour.g, el.colour.b, c.a};
      // A tint of 255 leaves a channel as it is, and the element's alpha scales the figure's: 128
      // makes an opaque pixel about half transparent. The tint's own alpha is not used.
      c = {static_cast<uint8_t>(c.r * s.tint.r / 255), static_cast<uint8_t>(c.g * s.tint.g / 255),
           static_cast<uint8_t>(c.b * s.tint.b / 255), static_cast<uint8_t>(c.a * el.colour.a / 255)};
      Blend(p, x, y, c);
    }
  }
}

// The palette's materials as bands across the box.
void DrawSwatch(Picture* p, const Element& el, PaintContext* context) {
  std::vector<FigureMaterial> m = context->cast()->Materials(el.shot.fighter, el.shot.palette);
  if (m.empty()) return;
  // Shows four materials at most; a longer list is cut and a shorter one gives wider bands.
  const int n = static_cast<int>(std::min<size_t>(m.size(), 4));
  for (int i = 0; i < n; ++i) {
    // Both edges come from the same formula, so neighbouring bands meet without a gap or overlap.
    // A width of 10 with four bands has edges at 0, 2, 5, 7 and 10.
    int x0 = el.box.x + el.box.w * i / n, x1 = el.box.x + el.box.w * (i + 1) / n;
    FillBox(p, {x0, el.box.y, x1 - x0, el.box.h}, {std::max<uint8_t>(m[i].r, 8), m[i].g, m[i].b, 255});
  }
}

// Chooses the drawing for one element. Only Noise takes numbers from the random stream, so adding
// other inks to an entry doesn't change the noise painted after it.
void DrawElement(Picture* p, const Element& el, PaintContext* context, SampleRandom* rng) {
  Faces* faces = context->faces();
  switch (el.ink) {
    case Ink::Figure: DrawFigure(p, el, context); break;
    case Ink::Swatch: DrawSwatch(p, el, context); break;
    case Ink::Text: FitText(p, faces, el.box, el.text, el.colour); break;
    case Ink::Fill: FillBox(p, el.box, el.colour); break;
    case Ink::Gradient: GradientBox(p, el.box, el.colour, el.colour2); break;
    case Ink::Panel:
      FillBox(p, el.box, el.colour);
      FrameBox(p, el.box, el.colour2, 2);
      break;
    // The thickness is a sixteenth of the shorter side but at least 2: a 320 x 96 box gets 6
    // pixels and a 32 x 16 box gets 2.
    case Ink::Frame: FrameBox(p, el.box, el.colour, std::max(2, std::min(el.box.w, el.box.h) / 16)); break;
    case Ink::Disc: Disc(p, el.box, el.colour); break;
    case Ink::Ring: Ring(p, el.box, el.colour, 0.18f); break;
    case Ink::Glow: Glow(p, el.box, el.colour); break;
    case Ink::Streak: Streak(p, el.box, el.colour); break;
    case Ink::Noise: Noise(p, el.box, rng, 255); break;
    case Ink::Stripes: Stripes(p, el.box, el.colour, 12); break;
  }
}
}  // namespace

// Starts from a fully transparent picture, so whatever no element covers has alpha 0 until the
// form decides what becomes of it.
Picture PaintEntry(const PictureEntry& entry, PaintContext* context, SampleRandom* rng) {
  Picture p(entry.width, entry.height, {0, 0, 0, 0});
  for (const Element& el : entry.backdrop) DrawElement(&p, el, context, rng);
  for (const Element& el : entry.elements) DrawElement(&p, el, context, rng);
  if (entry.form != FileForm::Png) {
    // Opaque forms: transparent pixels become black.
    for (Rgba& px : p.pixels) {
      // The masked form keeps its alpha and its unscaled colours, as EncodeEntry writes the alpha
      // to a second file.
      if (entry.form == FileForm::BmpMasked) continue;
      // Multiplying by the alpha is the same as laying the pixel over black: (200, 100, 50) at
      // alpha 128 becomes (100, 50, 25), fully opaque.
      px = {static_cast<uint8_t>(px.r * px.a / 255), static_cast<uint8_t>(px.g * px.a / 255),
            static_cast<uint8_t>(px.b * px.a / 255), 255};
    }
  }
  return p;
}

namespace {
// 8-bit palette BMPs for pictures of at most 256 colours (figures, masks), else 24 bits.
testsupport::BmpKind BmpKindFor(const Picture& p) {
  std::set<uint32_t> colours;
  for (const Rgba& c : p.pixels) {
    colours.insert(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b));
    // Stops at the 257th colour, so large pictures full of colours are decided early. Exactly 256
    // still fits a palette. Alpha is not counted.
    if (colours.size() > 256) return testsupport::BmpKind::Rgb24;
  }
  return testsupport::BmpKind::Palette8;
}
}  // namespace

// Gives the paths EncodeEntry would write, in the same order but without data, so a caller can
// learn the names without painting. The two functions must be changed together.
std::vector<PictureFile> EncodeNames(const PictureEntry& entry) {
  switch (entry.form) {
    case FileForm::Png:
    case FileForm::PngOpaque: return {{entry.path + ".png", {}}};
    case FileForm::Bmp: return {{entry.path, {}}};
    case FileForm::BmpMasked: {
      // Cuts the last four characters without looking at them, so the path has to end in an
      // extension like ".bmp"; one shorter than four characters would make the length wrap around.
      std::string base = entry.path.substr(0, entry.path.size() - 4);
      return {{entry.path, {}}, {entry.maskPath.empty() ? base + "_m.bmp" : entry.maskPath, {}}};
    }
  }
  return {};
}

// Puts the size, the form and each element's drawing fields into one string, so entries with equal
// strings describe the same picture under different paths. A new field that affects painting has
// to be added here too, or different pictures would seem equal.
std::string EntryLook(const PictureEntry& entry) {
  std::string look = std::to_string(entry.width) + "x" + std::to_string(entry.height) + "/" +
                     std::to_string(static_cast<int>(entry.form));
  bool noise = false;
  // The bar before each list keeps the layers apart: the same element in the backdrop and among
  // the elements gives different strings.
  for (const auto* list : {&entry.backdrop, &entry.elements}) {
    look += "|";
    for (const Element& e : *list) {
      noise = noise || e.ink == Ink::Noise;
      const FigureShot& s = e.shot;
      char buffer[256];
      // Phase and crop focus are cut to thousandths; for the phase this matches the key of the
      // pose cache. The tint's alpha is left out because DrawFigure doesn't use it.
      std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d:%d:%02x%02x%02x%02x/%02x%02x%02x%02x:%d,%d,%d,%d,%d%d%d,%d,%02x%02x%02x;",
                    e.box.x, e.box.y, e.box.w, e.box.h, static_cast<int>(e.ink), e.colour.r, e.colour.g, e.colour.b,
                    e.colour.a, e.colour2.r, e.colour2.g, e.colour2.b, e.colour2.a, s.fighter,
                    static_cast<int>(s.pose), s.palette, static_cast<int>(s.phase * 1000), s.crop, s.mirror,
                    s.silhouette, static_cast<int>(s.cropFocus * 1000), s.tint.r, s.tint.g, s.tint.b);
      look += buffer + e.text + ";";
    }
  }
  // Noise depends on the random stream and not on the description alone, so the path is added to
  // keep two noise pictures from counting as equal.
  if (noise) look += "@" + entry.path;
  return look;
}

// Expects the picture that PaintEntry made for this same entry, already flattened for the opaque
// forms. It returns two files for the masked form and one for the others.
std::vector<PictureFile> EncodeEntry(const PictureEntry& entry, const Picture& picture) {
  std::vector<PictureFile> files;
  switch (entry.form) {
    case FileForm::Png:
      files.push_back({entry.path + ".png", testsupport::WritePng(picture, testsupport::PngKind::Rgba)});
      break;
    case FileForm::PngOpaque:
      // Written without an alpha channel, which loses nothing here because PaintEntry has already
      // set each pixel's alpha to 255.
      files.push_back({entry.path + ".png", testsupport::WritePng(picture, testsupport::PngKind::Rgb)});
      break;
    case FileForm::Bmp: files.push_back({entry.path, testsupport::WriteBmp(picture, BmpKindFor(picture))}); break;
    case FileForm::BmpMasked: {
      Picture colour = picture, mask = picture;
      for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const Rgba& px = picture.pixels[i];
        // Splits the pixel: the colour file keeps the red, green and blue as painted, and the mask
        // holds the alpha as a grey value, so 0 is black and 255 is white.
        colour.pixels[i] = {px.r, px.g, px.b, 255};
        mask.pixels[i] = {px.a, px.a, px.a, 255};
      }
      std::string base = entry.path.substr(0, entry.path.size() - 4);
      files.push_back({entry.path, testsupport::WriteBmp(colour, BmpKindFor(colour))});
      // The kind is chosen for each file separately. A mask has at most 256 grey values, so it is
      // always written with a palette, even when its colour file needs 24 bits.
      files.push_back({entry.maskPath.empty() ? base + "_m.bmp" : entry.maskPath, testsupport::WriteBmp(mask, BmpKindFor(mask))});
      break;
    }
  }
  return files;
}

}  // namespace sampledata::screens
