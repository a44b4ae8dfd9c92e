// Win quotes: the file read into records, the .wmt copy, the choice, the message
// clean-up, the canvas and the typed drawing read back from the draw list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "app/BitmapFont.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/RoundJudge.h"
#include "formats/battle_tables_writer.h"
#include "formats/fnt_writer.h"
#include "formats/story_script_writer.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/SceneManager.h"
#include "scenes/WinQuotes.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace {

const std::string A = "\x82\xA0";    // two-byte characters
const std::string I = "\x82\xA2";
const std::string U = "\x82\xA4";
const std::string kBreak = "\x81\xA1";  // starts a new line

// ---- the file to records ----

TEST(WinQuoteFile, LinesBecomeRecords) {
  const std::string longVoice(40, 'v');
  const std::string longText(300, 'x');
  struct Case {
    const char* name;
    std::string text;
    int count;
    int opponent, flags, picture;
    std::string voice, quote;
  };
  // An opponent of -1 is stored in a byte and reads back as 255. The voice loses what follows its
  // last dot, so "a.b.c" gives "a.b", and is cut to 31 characters; the text is cut to 255. Only
  // "//" at the start of a line, after optional blanks, makes a comment: after the voice it is
  // quote text. A voice that ends its line gets an empty quote and must not take the next line as
  // its text.
  const Case cases[] = {
      {"any opponent", "-1 0 3 hello.ogg " + A + I + "\r\nEND\r\n", 1, 255, 0, 3, "hello", A + I},
      {"fields", "7 257 12 v01.wav  " + A + " " + I + "\r\n", 1, 7, 257, 12, "v01", A + " " + I},
      {"voice cut", "0 0 0 " + longVoice + ".ogg t\r\n", 1, 0, 0, 0, std::string(31, 'v'), "t"},
      {"text cut", "0 0 0 v " + longText + "\r\n", 1, 0, 0, 0, "v", std::string(255, 'x')},
      {"comments", "// head\r\n\r\n  // more\r\n2 1 0 v\t//x\r\n", 1, 2, 1, 0, "v", "//x"},
      {"no END, no line end", "3 2 1 a.b.c " + U, 1, 3, 2, 1, "a.b", U},
      {"END first", "END\r\n1 0 0 v t\r\n", 0, 0, 0, 0, "", ""},
      {"voice at the line end", "4 0 0 v\r\n5 0 0 w t\r\n", 2, 4, 0, 0, "v", ""},
      {"empty", "", 0, 0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseWinQuotes(c.text.c_str()), c.count);
    EXPECT_EQ(WinQuoteCount, c.count);
    // Slot 0 is checked even when no record is expected. The rows share one global table, so "END
    // first" passes only if the parser clears what the row before it left there.
    const WinQuote& q = WinQuoteTable[0];
    EXPECT_EQ(q.opponent, c.opponent);
    EXPECT_EQ(q.unused, 0);
    EXPECT_EQ(q.flags, c.flags);
    EXPECT_EQ(q.picture, c.picture);
    EXPECT_EQ(std::string(q.voice), c.voice);
    EXPECT_EQ(std::string(q.text), c.quote);
  }
  EXPECT_EQ(ParseWinQuotes("4 0 0 v\r\n5 0 0 w t\r\n"), 2);
  EXPECT_EQ(WinQuoteTable[1].opponent, 5);
  EXPECT_EQ(std::string(WinQuoteTable[1].text), "t");
}

// The lines are numbered 0 to 100, so the last one finds no slot. Slot 99 must still hold opponent
// 99, which shows that the extra line was dropped and did not overwrite the last record.
TEST(WinQuoteFile, LinesPastAHundredRecordsAreIgnored) {
  std::string text;
  for (int i = 0; i < 101; ++i) text += std::to_string(i) + " 0 0 v t\r\n";
  EXPECT_EQ(ParseWinQuotes(text.c_str()), kWinQuoteSlots);
  EXPECT_EQ(WinQuoteTable[99].opponent, 99);
}

// Runs the loader in a temporary folder, because it reads story/battle and writes data by relative
// path. The list has one fighter, number 3, whose name "hero" forms the file names. Winner and the
// side's exVariant pick the quote file, so both are set before each test and put back after it.
class WinQuoteLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    testsupport::MakeDirs(dir_ / "story/battle");
    testsupport::MakeDirs(dir_ / "data");
    testsupport::CharaSelectPlan list;
    list.entries.push_back(testsupport::CharaSelectEntryPlan::Of(3, "hero", "hero"));
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
    Winner = 0;
    SideArcadeProgress[0].exVariant = 0;
  }
  void TearDown() override {
    FreeCharaList();
    Winner = 255;
    SideArcadeProgress[0].exVariant = 0;
  }
  std::vector<uint8_t> Wmt() {
    std::string s = testsupport::ReadFile(dir_ / "data/hero.wmt");
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  // Must stay above cwd_, which is built from its path; members are also destroyed in reverse
  // order, so cwd_ goes first.
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(WinQuoteLoad, TheCopyHoldsTheCountAndTheRecords) {
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/battle/hero_win.txt",
                                     testsupport::WriteWinQuoteText({{-1, 1, 2, "ab.ogg", "あ"}, {5, 0, 0, "c", "d"}})));
  EXPECT_EQ(LoadWinQuotes(3), 1);
  ASSERT_EQ(WinQuoteCount, 2);
  std::vector<uint8_t> wmt = Wmt();
  // The copy is a four-byte count, low byte first, then 294 bytes a record: opponent 1, unused 1,
  // flags 2, picture 2, voice 32, text 256. The text therefore starts 38 bytes into a record.
  ASSERT_EQ(wmt.size(), 4u + 2 * 294u);
  EXPECT_EQ(std::vector<uint8_t>(wmt.begin(), wmt.begin() + 4), (std::vector<uint8_t>{2, 0, 0, 0}));
  const uint8_t first[8] = {255, 0, 1, 0, 2, 0, 'a', 'b'};
  EXPECT_EQ(std::memcmp(wmt.data() + 4, first, 8), 0);
  EXPECT_EQ(wmt[4 + 8], 0);  // the voice's terminator
  // The quote was given as a UTF-8 literal, yet the record holds the two-byte form 0x82 0xA0.
  EXPECT_EQ(std::memcmp(wmt.data() + 4 + 38, A.data(), 2), 0);
  EXPECT_EQ(wmt[4 + 294], 5);
  // The records are written just as they lie in memory, so a new field or padding in WinQuote
  // would change the file format.
  EXPECT_EQ(std::memcmp(wmt.data() + 4, WinQuoteTable, 2 * 294), 0);
}

// The two files hold different numbers of records, so the count alone tells which was read. The
// second load also shows that a load replaces the table: the count falls from 2 to 1.
TEST_F(WinQuoteLoad, TheExSideReadsItsOwnFile) {
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/battle/hero_win.txt", "1 0 0 v t\r\n"));
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/battle/heroEx_win.txt", "2 0 0 v t\r\n3 0 0 v t\r\n"));
  SideArcadeProgress[0].exVariant = 1;
  LoadWinQuotes(3);
  EXPECT_EQ(WinQuoteCount, 2);
  Winner = 255;  // a draw has no winner side: the plain file
  LoadWinQuotes(3);
  EXPECT_EQ(WinQuoteCount, 1);
}

TEST_F(WinQuoteLoad, WithoutAFileTheTableIsEmptyAndTheCopyOnlyCounts) {
  // Fills the table first, so that the zero count and the cleared slot below can only come from
  // the load.
  ParseWinQuotes("1 0 0 v t\r\n");
  EXPECT_EQ(LoadWinQuotes(3), 1);
  EXPECT_EQ(WinQuoteCount, 0);
  EXPECT_EQ(WinQuoteTable[0].opponent, 0);
  EXPECT_EQ(Wmt(), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// ---- the choice ----

class WinQuoteChoice : public ::testing::Test {
 protected:
  // A fixed seed makes the random choices repeat from run to run.
  void SetUp() override {
    saved_ = GameMode;
    SeedRandomStream(5, kGlobalRandomStream);
    ParseWinQuotes(nullptr);
  }
  void TearDown() override {
    GameMode = saved_;
    HumanLost = 0;
    LoserChara = 0;
  }
  // Writes records straight into the table, setting just the two fields the choice is tested on.
  // The table is emptied first because WinQuoteCount serves as the write index.
  void Quotes(std::vector<std::pair<int, int>> opponentAndFlags) {
    ParseWinQuotes(nullptr);
    for (auto [opponent, flags] : opponentAndFlags) {
      WinQuote& q = WinQuoteTable[WinQuoteCount++];
      q.opponent = static_cast<uint8_t>(opponent);
      q.flags = static_cast<uint16_t>(flags);
    }
  }
  uint32_t saved_ = 0;
};

TEST_F(WinQuoteChoice, PriorityOpponentAndArcadeOutcomeDecide) {
  struct Case {
    const char* name;
    uint32_t mode;
    int humanLost;
    std::vector<std::pair<int, int>> quotes;
    std::vector<int> possible;
  };
  // The loser is character 4, so opponent 9 never fits, while 255 fits anyone. With nothing
  // suitable the choice falls back to index 0. Flag bit 0 lifts a quote after an arcade win and
  // bit 1 after an arcade loss; outside the arcade bit 0 gives no advantage. With 0x101 a quote
  // only draws level with a plain one after a win, and yields to 0x100 after a loss. In tag and
  // team battles a named opponent is not matched, so even opponent 4 ends in the fallback.
  const Case cases[] = {
      {"other opponent only", GameMode::VsPlayer, 0, {{9, 0}, {4, 0}}, {1}},
      {"any opponent", GameMode::VsPlayer, 0, {{9, 0}, {255, 0}}, {1}},
      {"nothing qualifies", GameMode::VsPlayer, 0, {{9, 0}}, {0}},
      {"arcade win outranks", GameMode::Arcade, 0, {{255, 0}, {255, 1}}, {1}},
      {"win quote outside the arcade", GameMode::VsPlayer, 0, {{255, 0}, {255, 1}}, {0}},
      {"loss outranks win", GameMode::Arcade, 1, {{255, 1}, {255, 0}, {255, 2}}, {2}},
      {"loss quote after a win", GameMode::Arcade, 0, {{255, 2}, {255, 0}}, {1}},
      {"bit 8 with bit 0: after a win, lowest", GameMode::Arcade, 0, {{255, 0x101}, {255, 0}}, {0, 1}},
      {"bit 8 with bit 0 after a loss", GameMode::Arcade, 1, {{255, 0x101}, {255, 0x100}}, {1}},
      {"tag battle", GameMode::TagBattle, 0, {{9, 0}, {4, 0}}, {0}},
      {"team battle", GameMode::TeamBattle, 0, {{9, 0}, {4, 0}}, {0}},
      {"no records", GameMode::VsPlayer, 0, {}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.mode;
    HumanLost = static_cast<uint8_t>(c.humanLost);
    LoserChara = 4;
    Quotes(c.quotes);
    std::vector<bool> seen(8, false);
    // Equal candidates are drawn at random, so one call proves little. In 64 calls either of two
    // equal quotes is practically certain to turn up, and the loop below demands that each
    // possible index was seen and no other. Passing no usage table keeps the calls independent of
    // each other.
    for (int n = 0; n < 64; ++n) seen[ChooseWinQuote(nullptr)] = true;
    for (int i = 0; i < 8; ++i) {
      bool wanted = std::find(c.possible.begin(), c.possible.end(), i) != c.possible.end();
      EXPECT_EQ(seen[i], wanted) << "quote " << i;
    }
  }
}

TEST_F(WinQuoteChoice, TheLeastUsedIsChosenAndCounted) {
  GameMode = GameMode::VsPlayer;
  Quotes({{255, 0}, {255, 0}, {255, 0}});
  // The slots past the third are zero, lower than any of these, so the choice must look only at
  // loaded records.
  uint8_t usage[kWinQuoteSlots] = {5, 2, 3};
  EXPECT_EQ(ChooseWinQuote(usage), 1);
  EXPECT_EQ(usage[1], 3);
  // Now 1 and 2 are used equally: either, each raised.
  int a = ChooseWinQuote(usage), b = ChooseWinQuote(usage);
  // Both stand at 3. The first call raises its pick to 4, which leaves the other as the single
  // least used, so the second call must take it.
  EXPECT_NE(a, b);
  EXPECT_EQ(usage[1], 4);
  EXPECT_EQ(usage[2], 4);
  // One more count would wrap a byte from 255 to 0 and make the most used quote the least used.
  uint8_t full[kWinQuoteSlots] = {255, 255, 255};
  EXPECT_LE(ChooseWinQuote(full), 2);
  EXPECT_EQ(full[0] + full[1] + full[2], 3 * 255);  // saturated
}

TEST_F(WinQuoteChoice, TwoEqualQuotesAreChosenAboutEquallyOften) {
  GameMode = GameMode::VsPlayer;
  Quotes({{255, 0}, {255, 0}});
  int first = 0;
  // About 1000 hits are expected with a standard deviation near 22, so the limits of 900 and 1100
  // leave more than four deviations on each side.
  for (int n = 0; n < 2000; ++n) first += ChooseWinQuote(nullptr) == 0;
  EXPECT_GT(first, 900);
  EXPECT_LT(first, 1100);
}

// ---- the clean-up ----

// A heap copy of exactly the text and its NUL, so a read past the end is caught.
std::vector<char> Exact(const std::string& text) {
  std::vector<char> v(text.begin(), text.end());
  v.push_back(0);
  return v;
}

// The cleaned text is a heap block the caller must release, so it is copied before the free. A
// null result becomes "(null)", which keeps it apart from the empty string wanted for empty input.
std::string Clean(const std::string& text, int mode) {
  std::vector<char> in = Exact(text);
  char* out = CleanMessageText(in.data(), mode);
  std::string s = out ? out : "(null)";
  HeapFreeCounted(out);
  return s;
}

TEST(CleanMessage, ModesRubyAndCuts) {
  struct Case {
    const char* name;
    std::string text;
    int mode;
    std::string want;
  };
  // The mode decides what ends a message. Mode 0 keeps CR LF and stops at a backslash; mode 1
  // stops at CR and drops the backslash; mode 2 drops CR LF and reads on. Ruby between angle
  // brackets is removed, and to the end of the text if it is never closed. A lead byte without its
  // second byte is left out.
  const Case cases[] = {
      {"ruby dropped", A + "<" + I + U + ">" + U, 1, A + U},
      {"CR ends mode 1", A + "\r\n" + I, 1, A},
      {"CR LF kept in mode 0", A + "\r\n" + I, 0, A + "\r\n" + I},
      {"CR dropped in mode 2", A + "\r\n" + I, 2, A + I},
      {"backslash ends mode 0", A + "\\" + I, 0, A},
      {"backslash dropped in mode 1", A + "\\" + I, 1, A + I},
      {"ends inside a two-byte character", A + "\x82", 1, A},
      {"unclosed ruby", A + "<" + I, 1, A},
      {"empty", "", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Clean(c.text, c.mode), c.want);
  }
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += A;
  // 600 bytes go in, and the result must fill the limit exactly.
  EXPECT_EQ(Clean(longText, 1).size(), kCleanMessageBytes);
  EXPECT_EQ(CleanMessageText(nullptr, 1), nullptr);
}

// ---- the canvas and the typed text ----

testsupport::FntGlyph Solid(uint16_t code, int w, int h) {
  testsupport::FntGlyph g;
  g.code = code;
  // Every pixel is set, so a single pixel read at an edge is enough to prove where a glyph starts
  // or stops.
  g.levels.assign(static_cast<size_t>(w) * h, 1);
  return g;
}

// Supplies a 24 x 24 main font and an 8 x 8 ruby font that has only the character I. The font
// files are members, so their bytes last as long as the fonts mapped from them. g_ is declared
// first and therefore outlives the other members.
class QuoteDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FntPlan main;
    main.width = 24;
    main.height = 24;
    main.glyphs = {Solid(0x82A0, 24, 24), Solid(0x82A2, 24, 24), Solid(0x82A4, 24, 24)};
    mainFile_ = testsupport::MakeFnt(main);
    testsupport::FntPlan ruby;
    ruby.width = 8;
    ruby.height = 8;
    ruby.glyphs = {Solid(0x82A2, 8, 8)};
    rubyFile_ = testsupport::MakeFnt(ruby);
    ASSERT_EQ(MapBitmapFont(mainFile_.data(), mainFile_.size(), &main_), 1);
    ASSERT_EQ(MapBitmapFont(rubyFile_.data(), rubyFile_.size(), &ruby_), 1);
    ClearDrawList(&DefaultDrawList);
  }
  void TearDown() override {
    // Queued draws refer to textures, so the list is emptied before the textures are freed.
    ClearDrawList(&DefaultDrawList);
    FreeTexture(MessageCanvas);
    MessageCanvas = nullptr;
    FreeTexture(FontExTexture);
    FontExTexture = nullptr;
    QuoteTypingCount = 0;
  }
  uint32_t Pixel(int x, int y) {
    TextureWrapper* w = *MessageCanvas;
    auto* bits = static_cast<uint8_t*>(LockTexture(w, nullptr));
    uint32_t v = 0;
    // Rows are lockedPitch bytes apart, which need not equal width times four.
    std::memcpy(&v, bits + y * w->lockedPitch + x * 4, 4);
    UnlockTexture(w);
    return v;
  }
  // Draws one moment of the typing. The list is cleared first, so it holds this call's draws
  // alone, and the advance of 20 puts the columns at x 80, 100 and 120. Returns the drawing's own
  // result, 1 once the last character has begun to appear.
  int Typed(const std::string& text, int count) {
    ClearDrawList(&DefaultDrawList);
    QuoteTypingCount = count;
    QuoteGlyphAdvance = 20;
    char* clean = CleanMessageText(text.c_str(), 1);
    int r = DrawWinQuoteText(clean);
    HeapFreeCounted(clean);
    return r;
  }
  testsupport::GfxRecordingGraphics g_;
  std::vector<uint8_t> mainFile_, rubyFile_;
  BitmapFont main_{}, ruby_{};
};

TEST_F(QuoteDrawing, TheCanvasHoldsGlyphsByLineAndRubyBelow) {
  EXPECT_EQ(RenderMessageTexture(nullptr, A.c_str(), &ruby_), nullptr);
  // Line 0: A I<I I>; line 1: U. The ruby of two characters after two characters.
  MessageCanvas = RenderMessageTexture(&main_, (A + I + "<" + I + I + ">" + kBreak + U).c_str(), &ruby_);
  ASSERT_NE(MessageCanvas, nullptr);
  // A ruby cut short by the end of the text is counted up to the end only.
  std::vector<char> cut = Exact(A + "<\x82");
  TextureHandle other = RenderMessageTexture(&main_, cut.data(), &ruby_);
  EXPECT_NE(other, nullptr);
  FreeTexture(other);
  TextureWrapper* w = *MessageCanvas;
  // The renderer must leave the canvas unlocked; Pixel locks it again below.
  EXPECT_EQ(w->locked, 0);
  EXPECT_EQ(w->desc.width, 512u);
  EXPECT_EQ(w->desc.height, 1024u);
  EXPECT_EQ(Pixel(32, 0), 0xFFFFFFFFu);
  // The second glyph begins at 32 + 24 = 56, and row 23 is its last.
  EXPECT_EQ(Pixel(32 + 24, 23), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(32 + 48, 0), 0u);  // the ruby takes no place in the line
  EXPECT_EQ(Pixel(31, 0), 0u);
  EXPECT_EQ(Pixel(32, 24), 0xFFFFFFFFu);  // line 1
  EXPECT_EQ(Pixel(32 + 24, 24), 0u);
  // Ruby x = 20 x 2 - (2 x 8 + 20) / 2 + 32 = 54, at y 256.
  EXPECT_EQ(Pixel(54, 256), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(53, 256), 0u);
  // Two ruby glyphs of 8 pixels cover x 54 to 69 and y 256 to 263, so this is their last corner.
  EXPECT_EQ(Pixel(54 + 15, 263), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(54 + 16, 256), 0u);
}

TEST_F(QuoteDrawing, CharactersFadeInTwoFramesApart) {
  MessageCanvas = CreateSystemMemTexture(512, 1024, gfx::Format::A8R8G8B8);
  const std::string text = A + I + U;
  struct Case {
    int count;
    std::vector<uint32_t> alphas;  // of the characters drawn, in order
    int result;
  };
  // Character i starts at count 2i and gains 8 alpha a count, up to 255. At count 5 that gives 8 x
  // 5 = 40, 8 x 3 = 24 and 8 x 1 = 8. The result is already 1 there, since the last character has
  // started, though none is opaque yet.
  const Case cases[] = {
      {0, {}, 0}, {1, {8}, 0}, {3, {24, 8}, 0}, {5, {40, 24, 8}, 1}, {40, {255, 255, 255}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(Typed(text, c.count), c.result);
    std::vector<testsupport::QueuedDraw> glyphs = testsupport::QueuedOn(777);
    std::vector<testsupport::QueuedDraw> shadows = testsupport::QueuedOn(776);
    // The last glyph on the layer is the ruby strip of the line.
    std::vector<uint32_t> alphas;
    for (const auto& d : glyphs)
      if (d.y1 - d.y0 == 22 && d.x0 >= 80) alphas.push_back(d.colour >> 24);
    // Earlier characters are never fainter than later ones, so descending alpha is reading order
    // whatever the order in the queue.
    std::sort(alphas.rbegin(), alphas.rend());
    EXPECT_EQ(alphas, c.alphas);
    ASSERT_EQ(shadows.size(), c.alphas.size());
    for (const auto& s : shadows) EXPECT_EQ(s.colour & 0xFFFFFFu, 0u);
  }
  EXPECT_EQ(DrawWinQuoteText(nullptr), 1);
  EXPECT_EQ(Typed("", 0), 1);
}

TEST_F(QuoteDrawing, LinesSpecialGlyphsAndRubyStrips) {
  MessageCanvas = CreateSystemMemTexture(512, 1024, gfx::Format::A8R8G8B8);
  FontExTexture = CreateSystemMemTexture(128, 128, gfx::Format::A8R8G8B8);
  gfx::Texture* canvas = (*MessageCanvas)->texture;
  gfx::Texture* ex = (*FontExTexture)->texture;
  // A, line break, the 0x8741 glyph, the 0x81DD glyph, I.
  const std::string text = A + kBreak + "\x87\x41" + "\x81\xDD" + I;
  EXPECT_EQ(Typed(text, 100), 1);
  std::vector<testsupport::QueuedDraw> drawn = testsupport::QueuedOn(777);
  // Looks in drawn as it stands at the time of the call. Exact comparison works because the
  // positions are whole numbers.
  auto find = [&](gfx::Texture* t, float x, float y) {
    for (const auto& d : drawn)
      if (d.texture == t && d.x0 == x && d.y0 == y) return true;
    return false;
  };
  EXPECT_TRUE(find(canvas, 80, 342));               // A, line 0
  EXPECT_TRUE(find(ex, 80 + 20 - 64, 368));         // 0x8741 ends at x + w, line 1
  EXPECT_TRUE(find(ex, 100, 372));                  // 0x81DD at (x, y + 4)
  EXPECT_TRUE(find(canvas, 120, 372));              // I, third character of line 1
  EXPECT_TRUE(find(canvas, 48, 335));               // ruby strip of line 0
  EXPECT_TRUE(find(canvas, 48, 365));               // ruby strip of line 1
  EXPECT_EQ(testsupport::QueuedOn(776).size(), 2u);  // shadows of the canvas glyphs only

  // Half typed: line 1's strip is as wide as its characters shown.
  Typed(text, 2 * 3 + 1);
  drawn = testsupport::QueuedOn(777);
  bool strip = false;
  for (const auto& d : drawn)
    if (d.texture == canvas && d.x0 == 48 && d.y0 == 365) strip = d.x1 - d.x0 == 40;
  EXPECT_TRUE(strip);
}

}  // namespace
