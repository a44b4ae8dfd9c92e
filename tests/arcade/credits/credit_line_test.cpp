// The credit line and the title's start prompts as drawn: texts, places, blinking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sysfont/glyph_reader.h"
#include "arcade/CreditServices.h"
#include "arcade/backup/board_fixture.h"
#include "battle/GameMode.h"
#include "support/gfx_test_graphics.h"

namespace {

constexpr int kLineBucket = 999 + 256;
constexpr int kTitleBucket = 100 + 256;

class CreditLine : public BoardFixture {
 protected:
  void SetUp() override {
    // Font 1 with 16 x 24 cells, 16 to a row, every character 10 wide: drawn 14 wide
    // each character steps 8, so it sits 1 pixel into its 11-pixel cell.
    SysFont& f = SysFonts[1];
    f = {};
    // Equal widths make the place of each character depend on its position alone, which the
    // expected lines rely on.
    for (int& w : f.widths) w = 10;
    f.FontWidth = 16;
    f.FontHeight = 24;
    f.FontWidthNum = 16;
    f.texture = CreateTexture(256, 256, gfx::Format::A8R8G8B8);
  }
  void TearDown() override {
    // The texture goes first, because clearing the font forgets the only handle to it here.
    FreeTexture(SysFonts[1].texture);
    SysFonts[1] = {};
    // The credit state is global and would otherwise carry a countdown or a playing player into
    // the next test.
    for (auto& p : PlayerCredits) p = {};
    CreditLineSkip = 0;
    CreditLineCentred = 1;
    HumanSide = 0;
    BoardFixture::TearDown();
  }
  // The line a centred text of the credit line makes.
  static DrawnLine At(int x, int y, const std::string& text) {
    // Each character takes 11 pixels and the division rounds down: the 14 characters of INSERT
    // COIN(S) are 154 wide, so around 160 the text starts at 83. The 11 characters of CREDIT(S) 0
    // start at 100.
    return {x - static_cast<int>(text.size()) * 11 / 2, y, text};
  }
  std::vector<DrawnLine> Drawn(int bucket = kLineBucket) { return DrawnLines(bucket, 1, 11, 1); }

  testsupport::GfxRecordingGraphics g;
};

TEST_F(CreditLine, EachPlayersTextAtItsPlace) {
  PowerOn();
  Frame();
  struct Case {
    const char* name;
    int blink;
    // A playing value of 0 means player 1 plays and -1 means nobody does. Entry and countdown
    // belong to player 1 as well; the mode is set for both.
    int mode, playing, entry, countdown;
    std::vector<DrawnLine> lines;
  };
  // A coin cannot be taken back, so the cases without credit form their own list and run before
  // it.
  const std::vector<Case> before = {
      {"no credit", 0, 0, -1, 0, 0, {At(160, 1, "INSERT COIN(S)"), At(472, 1, "INSERT COIN(S)")}},
      {"the other phase", 60, 0, -1, 0, 0, {At(160, 1, "CREDIT(S) 0"), At(472, 1, "CREDIT(S) 0")}},
      {"phases last 60 frames", 119, 0, -1, 0, 0, {At(160, 1, "CREDIT(S) 0"), At(472, 1, "CREDIT(S) 0")}},
  };
  // The countdown shows whole seconds: 540 frames at 60 a second read 9. With one frame left there
  // are 0, and the start prompt appears instead of the number.
  const std::vector<Case> after = {
      {"a credit", 0, 0, -1, 0, 0, {At(160, 1, "PRESS START BUTTON"), At(472, 1, "INSERT COIN(S)")}},
      {"a credit, other phase", 60, 0, -1, 0, 0, {At(160, 1, "CREDIT(S) 1"), At(472, 1, "CREDIT(S) 0")}},
      {"a playing player has no text", 0, 0, 0, 0, 0, {At(472, 1, "INSERT COIN(S)")}},
      {"continue countdown", 0, 0, -1, 1, 540, {At(160, 1, "CONTINUE? 9"), At(472, 1, "INSERT COIN(S)")}},
      {"last frame of the countdown", 0, 0, -1, 1, 1, {At(160, 1, "PRESS START BUTTON"), At(472, 1, "INSERT COIN(S)")}},
      {"please wait", 0, 1, -1, 0, 0, {At(160, 1, "PLEASE WAIT"), At(472, 1, "PLEASE WAIT")}},
      {"please wait alternates without credit", 60, 1, -1, 0, 0,
       {At(160, 1, "PLEASE WAIT"), At(472, 1, "INSERT COIN(S)")}},
      {"lead player only", 0, 2, -1, 1, 540, {At(160, 1, "CONTINUE? 9"), At(472, 1, "PLEASE WAIT")}},
      {"no text", 0, 3, -1, 0, 0, {}},
      {"unknown mode", 0, 7, -1, 0, 0, {At(160, 1, "UNKNOWN STATUS"), At(472, 1, "UNKNOWN STATUS")}},
  };
  auto run = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    // The list keeps what earlier cases drew, so it is emptied before each one.
    ClearDrawList(&DefaultDrawList);
    PlayerCredits[0].creditMode = PlayerCredits[1].creditMode = c.mode;
    PlayerCredits[0].playing = c.playing == 0 ? 1 : 0;
    PlayerCredits[0].entryState = c.entry;
    PlayerCredits[0].continueFrames = c.countdown;
    // The draw follows directly, with no frame in between that could move the counter out of the
    // chosen phase.
    CreditBlinkCounter = c.blink;
    EXPECT_EQ(DrawCreditStatus(), 1);
    EXPECT_EQ(Drawn(), c.lines);
    for (const DrawnGlyph& gl : DrawnGlyphs(kLineBucket)) {
      EXPECT_EQ(gl.width, 14);
      EXPECT_EQ(gl.height, 24);
      EXPECT_EQ(gl.colour, 0xFFFFFFFFu);
      EXPECT_EQ(gl.filter, 2);
    }
    // The glyphs are drawn with filter 2, and the filter afterwards is 1 again, so the text does
    // not change how later things are drawn.
    EXPECT_EQ(CurrentTextureFilter, 1);
  };
  for (const Case& c : before) run(c);
  Coin(0);
  for (const Case& c : after) run(c);
}

TEST_F(CreditLine, SharedCreditsShowOneText) {
  PowerOn("[SysData]\nPerPlayerCredits=0\n");
  Frame();
  CreditBlinkCounter = 0;
  DrawCreditStatus();
  EXPECT_EQ(Drawn(), std::vector<DrawnLine>{At(320, 1, "INSERT COIN(S)")});
  ClearDrawList(&DefaultDrawList);
  // Without centring, the one text falls back to player 1's place.
  CreditLineCentred = 0;
  DrawCreditStatus();
  EXPECT_EQ(Drawn(), std::vector<DrawnLine>{At(160, 1, "INSERT COIN(S)")});
  // Player 1 playing: player 2 has the one text, at its own place while not centred.
  ClearDrawList(&DefaultDrawList);
  // A playing player has no text, which passes the single place on to player 2.
  PlayerCredits[0].playing = 1;
  DrawCreditStatus();
  EXPECT_EQ(Drawn(), std::vector<DrawnLine>{At(472, 1, "INSERT COIN(S)")});
  // A countdown text does not count as the one text.
  ClearDrawList(&DefaultDrawList);
  PlayerCredits[0].playing = 0;
  PlayerCredits[0].entryState = 1;
  // 300 frames read as 5 seconds. Player 2 still gets the prompt beside the countdown.
  PlayerCredits[0].continueFrames = 300;
  DrawCreditStatus();
  EXPECT_EQ(Drawn(), (std::vector<DrawnLine>{At(160, 1, "CONTINUE? 5"), At(472, 1, "INSERT COIN(S)")}));
}

TEST_F(CreditLine, SkippedInTestModeAndAfterTheTitle) {
  PowerOn();
  Frame();
  ctx_->testMode = 1;
  EXPECT_EQ(DrawCreditStatus(), 0);
  ctx_->testMode = 0;
  // The skip works once: the call that finds it set draws nothing and clears it, and the call
  // after that draws again.
  CreditLineSkip = 1;
  EXPECT_EQ(DrawCreditStatus(), 0);
  EXPECT_EQ(CreditLineSkip, 0);
  // Both refused calls left the bucket empty, the one in test mode and the skipped one.
  EXPECT_TRUE(DrawnGlyphs(kLineBucket).empty());
  EXPECT_EQ(DrawCreditStatus(), 1);
  EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(CreditLine, TheTitlesPromptsBlink) {
  PowerOn();
  Frame();
  Coin(0);
  CreditBlinkCounter = 0;
  EXPECT_EQ(DrawTitleCreditStatus(), 1);
  // Drawing the title's prompts sets the skip, so the two calls must come in this order within a
  // frame for the credit line to give way.
  EXPECT_EQ(CreditLineSkip, 1);
  EXPECT_EQ(Drawn(kTitleBucket),
            (std::vector<DrawnLine>{At(160, 320, "PRESS 1P START BUTTON"), At(160, 344, "CREDIT(S) 1"),
                                    At(472, 320, "INSERT COIN(S)"), At(472, 344, "CREDIT(S) 0")}));
  ClearDrawList(&DefaultDrawList);
  // In the other phase just the prompts go; the counts stay. The rows at 320 and 344 are one font
  // height of 24 apart.
  CreditBlinkCounter = 60;
  EXPECT_EQ(DrawTitleCreditStatus(), 1);
  EXPECT_EQ(Drawn(kTitleBucket), (std::vector<DrawnLine>{At(160, 344, "CREDIT(S) 1"), At(472, 344, "CREDIT(S) 0")}));
  // The credit line of the next frame gives way to the title's.
  EXPECT_EQ(DrawCreditStatus(), 0);
}

TEST_F(CreditLine, TheSharedTitlePrompt) {
  PowerOn("[SysData]\nPerPlayerCredits=0\n");
  Frame();
  // The coin goes into player 2's slot, yet the common prompt offers both start buttons.
  Coin(1);
  ClearDrawList(&DefaultDrawList);
  CreditBlinkCounter = 0;
  EXPECT_EQ(DrawTitleCreditStatus(), 1);
  EXPECT_EQ(Drawn(kTitleBucket),
            (std::vector<DrawnLine>{At(320, 320, "PRESS 1P or 2P START BUTTON"), At(320, 344, "CREDIT(S) 1")}));
}

}  // namespace
