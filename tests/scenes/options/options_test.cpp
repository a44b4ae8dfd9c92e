// The options screen over input frames: every id's change and its limits with the
// cursor sound, the volume rows, the cursor wrap, the test sound, Default, Exit
// against button B, the totals' time text, the rows' slide-in and the ranking view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "_SrcOld/soundproc.h"
#include "app/PlayerInput.h"
#include "arcade/Bookkeeping.h"
#include "arcade/GameSettings.h"
#include "battle/BattleTables.h"
#include "formats/file_io.h"
#include "formats/image_writer.h"
#include "scenes/Options.h"
#include "scenes/Ranking.h"
#include "scenes/SceneManager.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace {

constexpr int kA = 0, kB = 1;

// The tests name rows by id, so they hold when the rows are reordered. An unknown id gives -1,
// which must not be used as a cursor.
int RowOf(int id) {
  for (int i = 0; i < kOptionRows; ++i) {
    if (OptionItems[i].id == id) return i;
  }
  return -1;
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests write and load data by relative path, so nothing may run unless the temporary
    // directory is the working directory.
    ASSERT_TRUE(cwd_.entered());
    // A copy, so that tests can change every value and leave the defaults as they are for
    // comparison.
    settings_ = DefaultGameSettings;
    LoadedSettings = &settings_;
    LoadedBookkeeping = nullptr;
    std::memset(InputRecords, 0, sizeof InputRecords);
    OptionCursor = 0;
    OptionFrames = 0;
    BgmTestNumber = 0;
  }
  void TearDown() override {
    std::memset(InputRecords, 0, sizeof InputRecords);
    ClearSoundRequests();
    ClearDrawList(&DefaultDrawList);
    LoadedSettings = nullptr;
    LoadedBookkeeping = nullptr;
    RankingFromTitle = 0;
  }
  // One list frame with a button (-1 none) and a direction event -> its result.
  int Frame(int button = -1, int direction = 0, int player = 0) {
    // Input, sound requests and draws are cleared first, so whatever a test finds afterwards comes
    // from this one frame.
    std::memset(InputRecords, 0, sizeof InputRecords);
    ClearSoundRequests();
    ClearDrawList(&DefaultDrawList);
    if (button >= 0) InputRecords[player].buttons[button] = kInputPressed;
    // The direction is a numpad digit with the changed bit added, which marks it as a new event
    // and not a held direction.
    if (direction) InputRecords[player].menuDirection = static_cast<uint8_t>(direction | kInputChanged);
    return RunOptionMenu();
  }
  int Change(int id, int direction) {
    OptionCursor = RowOf(id);
    return Frame(-1, direction);
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  // Has to stay below dir_, whose path it takes: members are built in this order and destroyed in
  // reverse, so this one is gone before the directory object.
  testsupport::WorkingDir cwd_{dir_.path()};
  GameSettings settings_{};
};

struct ChangeCase {
  int id;
  // A pointer to member lets one loop set and check a different setting in each case.
  int32_t GameSettings::*field;
  int from;
  int direction;
  int to;
};

// A step past a limit leaves the value but still plays the cursor sound. Two-way settings flip in
// either direction: left from 0 gives 1. The volumes are stored as attenuation, so right lowers
// the number, from 5 to 4, and left at 15 stays.
TEST_F(Options, EveryIdChangesWithinItsLimitsWithTheCursorSound) {
  const ChangeCase cases[] = {
      {0, &GameSettings::Difficulty, 2, 6, 3},   {0, &GameSettings::Difficulty, 4, 6, 4},
      {0, &GameSettings::Difficulty, 0, 4, 0},   {1, &GameSettings::DamageLevel, 1, 4, 0},
      {16, &GameSettings::GameSpeed, 4, 6, 4},   {16, &GameSettings::GameSpeed, 3, 6, 4},
      {3, &GameSettings::WinCount, 3, 6, 3},     {3, &GameSettings::WinCount, 1, 4, 1},
      {4, &GameSettings::WinCountVS, 2, 6, 3},   {10, &GameSettings::VsModeType, 5, 6, 5},
      {10, &GameSettings::VsModeType, 0, 4, 0},  {10, &GameSettings::VsModeType, 2, 6, 3},
      // The round timer keeps one of the speeds the settings check accepts.
      {2, &GameSettings::TimeSpeed, 1, 4, 1},    {2, &GameSettings::TimeSpeed, 4, 6, 4},
      {2, &GameSettings::TimeSpeed, 2, 4, 1},
      {11, &GameSettings::DemoSound, 0, 6, 1},   {11, &GameSettings::DemoSound, 1, 4, 0},
      {12, &GameSettings::HiddenChara, 0, 4, 1}, {13, &GameSettings::CharaDataType, 1, 6, 0},
      {15, &GameSettings::CharaFilter, 0, 6, 1},
      // StageLimit stays OFF, the only value the check accepts.
      {14, &GameSettings::StageLimit, 0, 6, 0},
      {7, &GameSettings::BgmVolume, 5, 6, 4},    {7, &GameSettings::BgmVolume, 0, 6, 0},
      {8, &GameSettings::SeVolume, 15, 4, 15},   {8, &GameSettings::SeVolume, 14, 4, 15},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id) + " from " + std::to_string(c.from) + " dir " +
                 std::to_string(c.direction));
    settings_ = DefaultGameSettings;
    settings_.*c.field = c.from;
    EXPECT_EQ(Change(c.id, c.direction), 0);
    EXPECT_EQ(settings_.*c.field, c.to);
    EXPECT_EQ(SoundRequests[152], 1);
  }
  // These rows hold no setting. A direction on them is silent, and comparing the whole struct
  // shows that no other field was changed by mistake.
  for (int id : {22, 23, 24}) {
    GameSettings before = settings_;
    EXPECT_EQ(Change(id, 6), 0);
    EXPECT_EQ(SoundRequests[152], 0) << id;
    EXPECT_EQ(std::memcmp(&before, &settings_, sizeof before), 0) << id;
  }
}

TEST_F(Options, VolumeRowsApplyTheirStepAndBarWidths) {
  settings_.BgmVolume = 1;
  Change(7, 6);
  EXPECT_EQ(BgmVolume, 0);
  settings_.SeVolume = 13;
  Change(8, 4);
  // The setting went from 13 to 14, which still gives an audible level; one more step goes to the
  // bottom of the scale.
  EXPECT_EQ(SeVolume, -3500);
  Change(8, 4);
  EXPECT_EQ(SeVolume, -10000);  // 15 is silent
  EXPECT_EQ(OptionVolumeBarWidth(0), 144);
  EXPECT_EQ(OptionVolumeBarWidth(15), 0);
  // The bar shrinks by fifteenths of 144 and is cut to whole pixels: 144 x 8 / 15 = 76.8 gives 76.
  EXPECT_EQ(OptionVolumeBarWidth(7), 76);
}

TEST_F(Options, VolumeBarsLieOnTheirFramesFullAtZeroAndGoneAtFifteen) {
  testsupport::MakeDirs(dir_ / "grp/option");
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/option/option_Volume01.bmp",
                                     testsupport::WriteBmp(testsupport::PatternPicture(160, 16, 1))));
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/option/option_menu09.bmp",
                                     testsupport::WriteBmp(testsupport::PatternPicture(256, 64, 2))));
  settings_.BgmVolume = 0;
  settings_.SeVolume = 15;
  ChangeScene(SceneId::Option);
  RunOptionsScene();
  // Far beyond the slide-in, whose last row starts at frame 64 and needs 20 more, so the bars are
  // measured at rest.
  OptionFrames = 200;
  // The scene's first run has queued draws too; they have to go or the counts below would include
  // them.
  ClearDrawList(&DefaultDrawList);
  std::memset(InputRecords, 0, sizeof InputRecords);
  RunOptionMenu();
  std::vector<testsupport::QueuedDraw> bars;
  for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(260)) {
    if (d.textureHeight == 16) bars.push_back(d);  // the volume picture; the frames are 64 high
  }
  ASSERT_EQ(bars.size(), 1u);  // BgmVolume's; SeVolume at 15 has none
  EXPECT_EQ(bars[0].x1 - bars[0].x0, 144.0f);
  EXPECT_EQ(bars[0].x0, 48 + 72 + 53);
  EXPECT_EQ(bars[0].y0, 184 + 3);
  // One bar and two strips for each of the two volume rows: 1 + 2 x 2 = 5.
  EXPECT_EQ(testsupport::QueuedOn(260).size(), 5u);  // and two frame strips per row
  // Button B leaves to the title and frees the pictures; no test sound was loaded.
  EXPECT_EQ(Frame(kB), -1);
  ChangeScene(SceneId::Option, 0);
  OptionSubState = 0;
  std::memset(InputRecords, 0, sizeof InputRecords);
  InputRecords[0].buttons[kB] = kInputPressed;
  // The menu function itself only returns -1; the change to the title is made by the scene
  // function around it.
  RunOptionsScene();
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(SceneEnterFlag, 1);
}

TEST_F(Options, CursorWrapsAndOnlyMovingOntoSeVolumeAsksForTheTestSound) {
  OptionCursor = kOptionRows - 1;
  Frame(-1, 2);
  EXPECT_EQ(OptionCursor, 0);
  EXPECT_EQ(SoundRequests[152], 1);
  Frame(-1, 8);
  EXPECT_EQ(OptionCursor, kOptionRows - 1);
  // BgmVolume's row lies directly above SeVolume's, so one step down reaches the row with the test
  // sound.
  OptionCursor = RowOf(7);
  Frame(-1, 2);
  EXPECT_EQ(OptionCursor, RowOf(8));
  EXPECT_EQ(SoundRequests[400], 1);
  Frame(-1, 6);  // changing it does not replay it
  EXPECT_EQ(SoundRequests[400], 0);
  // Moving off the row does not ask for the sound either; only arriving on it does.
  Frame(-1, 2);
  EXPECT_EQ(SoundRequests[400], 0);
}

TEST_F(Options, DefaultSetsItsValuesAndKeepsTheVsMode) {
  settings_.Difficulty = 4;
  settings_.BgmVolume = 9;
  settings_.DemoSound = 0;
  // Differs from the other fields in that Default must leave it at 3.
  settings_.VsModeType = 3;
  settings_.GameSpeed = 4;
  OptionCursor = RowOf(23);
  EXPECT_EQ(Frame(kA), 0);
  EXPECT_EQ(settings_.Difficulty, 2);
  EXPECT_EQ(settings_.DamageLevel, 2);
  EXPECT_EQ(settings_.WinCount, 2);
  EXPECT_EQ(settings_.WinCountVS, 2);
  EXPECT_EQ(settings_.TimeSpeed, 2);
  EXPECT_EQ(settings_.BgmVolume, 0);
  EXPECT_EQ(settings_.SeVolume, 0);
  EXPECT_EQ(settings_.GameSpeed, 0);
  EXPECT_EQ(settings_.DemoSound, 1);
  EXPECT_EQ(settings_.CharaFilter, 1);
  EXPECT_EQ(settings_.VsModeType, 3);
  EXPECT_EQ(BgmVolume, 0);
}

TEST_F(Options, ExitRepairsAndReloadsTheTablesButtonBLeavesWithoutEither) {
  testsupport::MakeDirs(dir_ / "data/old");
  // The two files differ in a single value, so FloatLimit tells which directory was loaded last: 7
  // from data, 3 from data/old.
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "data/_Type.txt", std::string("[System]\r\nFloatLimit=7\r\n")));
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "data/old/_Type.txt", std::string("[System]\r\nFloatLimit=3\r\n")));
  ASSERT_EQ(LoadBattleTables(), 1);
  ASSERT_EQ(FloatLimit, 7.0f);
  // Changing the setting alone loads nothing; the old tables come in only when Exit is chosen with
  // A.
  settings_.CharaDataType = 1;
  OptionCursor = RowOf(24);
  EXPECT_EQ(Frame(kB), -1);
  EXPECT_EQ(FloatLimit, 7.0f);
  EXPECT_EQ(Frame(kA), -1);
  EXPECT_EQ(FloatLimit, 3.0f);
  EXPECT_EQ(settings_.CharaDataType, 1);
  // A value the check refuses puts every default in.
  settings_.Difficulty = 9;
  EXPECT_EQ(Frame(kA), -1);
  // The repair is all or nothing: one bad value also resets CharaDataType, which was valid.
  EXPECT_EQ(std::memcmp(&settings_, &DefaultGameSettings, sizeof settings_), 0);
  settings_.Difficulty = 9;
  EXPECT_EQ(Frame(kB), -1);
  EXPECT_EQ(settings_.Difficulty, 9);
  settings_ = DefaultGameSettings;
}

TEST_F(Options, ValueTextsAndTimes) {
  char text[80];
  settings_.TimeSpeed = 4;
  FormatOptionValue(2, text, sizeof text);
  EXPECT_STREQ(text, "Fastest");
  settings_.VsModeType = 1;
  FormatOptionValue(10, text, sizeof text);
  EXPECT_STREQ(text, "1 MATCH(EVENT MODE)");
  settings_.GameSpeed = 5;  // valid, but five labels
  FormatOptionValue(16, text, sizeof text);
  EXPECT_STREQ(text, "");
  std::strcpy(BgmTable[3].File, "bgm03");
  BgmTestNumber = 3;
  FormatOptionValue(22, text, sizeof text);
  EXPECT_STREQ(text, "No.03  bgm03");
  // A number without a file name still shows, with NoFile in place of the name.
  BgmTable[3].File[0] = 0;
  FormatOptionValue(22, text, sizeof text);
  EXPECT_STREQ(text, "No.03  NoFile");
  // 90061 seconds are 86400 + 3600 + 60 + 1, one of each unit.
  FormatPlayTime(90061, text, sizeof text);
  EXPECT_EQ("TOTAL TIME : " + std::string(text), "TOTAL TIME : 1d 01h 01m 01s");
  FormatPlayTime(59, text, sizeof text);
  EXPECT_STREQ(text, "0d 00h 00m 59s");
}

// Row r starts at frame 4r and takes 20 frames. Alpha rises evenly: row 1 at frame 10 is 6 frames
// in, 255 x 6 / 20 = 76. The offset eases out from 64, so halfway it is already down to 18. A row
// whose start has not come yet stays at 64 and invisible.
TEST_F(Options, RowsSlideInFourFramesApart) {
  struct Case {
    int row, frames, dx, alpha;
  } cases[] = {
      {0, 0, 64, 0}, {0, 10, 18, 127}, {0, 20, 0, 255}, {1, 10, 34, 76}, {2, 20, 12, 153}, {16, 20, 64, 0},
  };
  for (const Case& c : cases) {
    OptionRowSlide s = SlideOptionRow(c.row, c.frames);
    EXPECT_EQ(s.dx, c.dx) << c.row << " at " << c.frames;
    EXPECT_EQ(s.alpha, c.alpha) << c.row << " at " << c.frames;
  }
}

TEST_F(Options, RankingViewEndsByItsRules) {
  Bookkeeping book{};
  LoadedBookkeeping = &book;
  struct Case {
    int fromTitle;
    int pressFrame;  // -1 never
    int endFrame;    // the frame returning -1; -1 none in 700
  } cases[] = {
      {0, -1, 600},  // after 10 s alone
      {1, -1, -1},   // from the title it waits for a button
      {1, 30, -1},   // a button in the first second is not enough
      {1, 90, 90},
  };
  for (const Case& c : cases) {
    RankingFromTitle = c.fromTitle;
    // Makes the view begin anew, so no case inherits the frame count of the one before.
    OptionRankingStart = 1;
    int ended = -1;
    for (int f = 0; f < 700 && ended < 0; ++f) {
      std::memset(InputRecords, 0, sizeof InputRecords);
      // The press comes from the second player, who can leave the view as well.
      if (f == c.pressFrame) InputRecords[1].buttons[kA] = kInputPressed;
      ClearDrawList(&DefaultDrawList);
      if (RunOptionRankingView() == -1) ended = f;
    }
    // A case that never ended has not left the view, so its screen is released here before the
    // next one starts.
    if (ended < 0) FreeRankingScreen();
    EXPECT_EQ(ended, c.endFrame) << c.fromTitle << " " << c.pressFrame;
    if (ended >= 0) {
      // The ranking view asks for the options music again when it ends, by time or by button.
      EXPECT_EQ(OptionMusicRestart, 1);
    }
    OptionMusicRestart = 0;
  }
}

}  // namespace
