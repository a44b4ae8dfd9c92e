// The test pages in process over a simulated board: GAME ASSIGNMENTS, DEFAULT
// SETTING, BACKUP DATA CLEAR, the bookkeeping pages and the input test, read
// through a recording font, the records in memory and in the board's stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "arcade/backup/board_fixture.h"
#include "arcade/RankingTable.h"
#include "board/am_backup.h"
#include "board/am_credit.h"
#include "board/am_sysdata.h"
#include "support/gfx_test_graphics.h"
#include "support/recording_font.h"
#include "testmenu/TclMenu_BackupClear.h"
#include "testmenu/TclMenu_Bookkeeping.h"
#include "testmenu/TclMenu_GameConfig.h"
#include "testmenu/TclMenu_InputTest.h"
#include "testmenu/TclMenu_MainMenu.h"
#include "testmenu/TestMode.h"
#include "testmenu/tcl_locale.h"
#include "testmenu/tcl_test.h"

namespace {

using testsupport::RecordedText;

// Powers on a simulated board, starts the test mode on it and drives the pages through switch
// words, one tick at a time. A test acts with Open, Decide, Press or Tick and then checks three
// places: the texts drawn in the last tick, the records in memory (LoadedSettings,
// LoadedBookkeeping) and the bytes in the board's stores. Keeping memory and stores apart lets a
// test tell a changed value from a saved one.
class Pages : public BoardFixture {
 protected:
  void SetUp() override { Start(""); }
  void TearDown() override {
    // The test mode ends while the board is still up. The input records are global, so they are
    // cleared here to keep held inputs out of the next test.
    StopTestMode();
    for (InputRecord& r : InputRecords) r = InputRecord{};
    BoardFixture::TearDown();
  }
  void Start(const std::string& ini) {
    // Also used in the middle of a test to begin again with other board settings, so the running
    // test mode is stopped before the power goes on. The records are loaded before the test mode
    // starts, since its pages read them.
    StopTestMode();
    PowerOn(ini);
    LoadGameRecords();
    for (InputRecord& r : InputRecords) r = InputRecord{};
    StartTestMode();
    Tick(0);  // the main page is entered
  }
  // One tick of the framework with the switch word, then the open page drawn.
  int Tick(uint32_t switches) {
    // Forgetting the earlier texts means that the checks see this tick's drawing alone.
    fonts.drawn.clear();
    int open = TestRoot->onTick(switches);
    TestRoot->onRender(0, 2);
    return open;
  }
  // A press of the switches (and a tick without them after it).
  void Press(uint32_t switches) {
    Tick(switches);
    Tick(0);
  }
  // Opens a link of the main page.
  void Open(const char* linkKey) {
    // The second tick releases the switch, so the press that opened the page is not taken as a
    // press on the page itself.
    ASSERT_TRUE(TestMainMenu->setCursor(TestMainMenu->findItem(linkKey)));
    Tick(kTclTest);
    Tick(0);
  }
  // Puts the open page's cursor on an item and decides it.
  void Decide(const std::string& key) {
    // Unlike Open, this runs only the tick of the press. A test can then look at the screen as it
    // is in that very tick, and must add Tick(0) itself to release the switch.
    TclMenu* page = TestRoot->openMenu();
    ASSERT_TRUE(page->setCursor(page->findItem(key))) << key;
    Tick(kTclTest);
  }
  // The texts drawn in the last tick (their colour pass), blanks at the ends cut.
  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> out;
    // Each text is recorded twice in a row, and the second record is the colour pass; hence the
    // start at 1 and the step of 2.
    for (size_t i = 1; i < fonts.drawn.size(); i += 2) {
      std::wstring t = fonts.drawn[i].text;
      // A text of blanks alone ends up empty here: nothing is found, so the erase runs to the end.
      // The next line then finds nothing either, and npos + 1 wraps to 0, which erases from the
      // start.
      t.erase(0, t.find_first_not_of(L" "));
      t.erase(t.find_last_not_of(L" ") + 1);
      out.push_back(t);
    }
    return out;
  }
  bool Shows(const std::wstring& text) const {
    // The whole trimmed text has to match, cursor mark included: "->EXIT" and "EXIT" are different
    // texts.
    std::vector<std::wstring> t = Texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  const RecordedText* Drawn(const std::wstring& text) const {
    // Compares the text untrimmed, so the caller must spell out its padding. The pointer leads
    // into the recorded list and holds only until the next tick clears it.
    for (size_t i = 1; i < fonts.drawn.size(); i += 2) {
      if (fonts.drawn[i].text == text) return &fonts.drawn[i];
    }
    return nullptr;
  }
  TclMenu_GameConfig* GameConfig() const { return TestMainMenu->gameConfig(); }
  std::wstring Choice(const char* key) const {
    // A key that is missing or belongs to another kind of item gives "?", which fails the
    // comparison instead of crashing. The padding after the choice is cut.
    auto* t = dynamic_cast<TclToggleItem*>(GameConfig()->findItem(key));
    std::wstring c = t ? t->choice(t->index()) : L"?";
    return c.erase(c.find_last_not_of(L' ') + 1);
  }
  // The settings body of the first stored copy.
  GameSettings StoredSettings() const {
    GameSettings s;
    // Copied out of the raw store behind the record header, past the game's own loading code, so
    // the test sees what was really written.
    std::memcpy(&s, Eeprom().data() + kGameSettingsAddress + sizeof(BackupRecordHeader), sizeof s);
    return s;
  }
  Bookkeeping StoredBookkeeping() const {
    Bookkeeping b;
    std::memcpy(&b, Sram().data() + kBookkeepingAddress + sizeof(BackupRecordHeader), sizeof b);
    return b;
  }

  testsupport::GfxRecordingGraphics graphics;
  testsupport::RecordingFonts fonts{8};
};

// The two ways a record write fails: the backup library never started, or the
// store fails every write.
struct WriteFailure {
  const char* name;
  const char* ini;
  bool powerLoss;
};
// The first failure takes effect at power-on through the ini text. The second leaves the ini
// empty, and the test switches it on with SetBackupPowerLoss(0) at the moment the write should
// fail, so that setting up the page is not disturbed.
const WriteFailure kWriteFailures[] = {{"backup library down", "[Backup]\nInitResult=-1\n", false},
                                       {"failing write", "", true}};

// ---- GAME ASSIGNMENTS ----

TEST_F(Pages, GameAssignmentsShowsTheStoredValuesAsChoices) {
  // Only the records in memory are set, before the page is opened. Some fields count from 0 and
  // others from 1: Difficulty 4 is shown as the fifth choice, while WinCount 2 is shown as 2.
  LoadedSettings->Difficulty = 4;
  LoadedSettings->DamageLevel = 0;
  LoadedSettings->WinCount = 2;
  LoadedSettings->WinCountVS = 3;
  LoadedSettings->TimeSpeed = 4;
  LoadedSettings->CharaFilter = 0;
  LoadedSettings->VsModeType = 1;
  LoadedSettings->DemoSound = 0;
  LoadedSettings->CharaDataType = 1;
  Open("LINK_GAMECONFIG");
  ASSERT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(GameConfig()));
  struct Case {
    const char* key;
    const wchar_t* label;
    const wchar_t* choice;
  } cases[] = {
      {"ITEM_DIFFICULTY", L"GAME DIFFICULTY", L"5(VERY HARD)"}, {"ITEM_DAMAGE", L"DAMAGE LEVEL", L"1"},
      {"ITEM_WINCOUNT", L"WIN COUNT", L"2(NORMAL)"},             {"ITEM_WINCOUNTVS", L"WIN COUNT VS", L"3"},
      {"ITEM_TIMERSPEED", L"TIMER SPEED", L"4(FASTEST)"},        {"ITEM_CHARAFILTER", L"CHARACTER FILTER", L"OFF"},
      {"ITEM_EVENTMODE", L"VS MODE TYPE", L"1 MATCH(EVENT MODE)"}, {"ADVERTISE_SOUND", L"ADVERTISE SOUND", L"OFF"},
      {"ITEM_CHARADATATYPE", L"CHARACTER DATA TYPE", L"Ver.A(OLD)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Choice(c.key), c.choice) << c.key;
    EXPECT_TRUE(Shows(c.label)) << c.key;
    EXPECT_TRUE(Shows(c.choice)) << c.key;
  }
  // Labels padded to 17, choices to 10, the value at column 20 after the mark.
  const RecordedText* label = Drawn(L"  WIN COUNT        ");
  ASSERT_NE(label, nullptr);
  const RecordedText* value = Drawn(L"2(NORMAL) ");
  ASSERT_NE(value, nullptr);
  // The grid starts at x 80 and has columns 13 pixels wide, so the value begins at 80 + 24 * 13 =
  // 392.
  EXPECT_EQ(value->rect.left, 80 + (4 + 20) * 13);
  // Screen order: title, the nine items, DEFAULT SETTING, EXIT, guide; cursor on EXIT.
  EXPECT_EQ(GameConfig()->cursorItem(), &GameConfig()->exitItem());
  std::vector<std::wstring> t = Texts();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t.front(), L"GAME ASSIGNMENTS");
  auto def = std::find(t.begin(), t.end(), L"DEFAULT SETTING");
  auto exit = std::find(t.begin(), t.end(), L"->EXIT");
  ASSERT_NE(def, t.end());
  ASSERT_NE(exit, t.end());
  // Both iterators point into the list in drawing order, so the smaller one was drawn first.
  EXPECT_LT(def, exit);
}

TEST_F(Pages, SetValueAndGetValueForEveryKey) {
  // Checks the mapping between choice index and stored value in both directions. WinCount,
  // WinCountVS and TimeSpeed are stored one higher than their index, so index 2 of ITEM_WINCOUNT
  // is stored as 3; the others are stored as the index itself.
  TclMenu_GameConfig_Abst& abst = GameConfig()->abst();
  struct Case {
    const char* key;
    int32_t GameSettings::*field;
    int index, stored;
  } cases[] = {
      {"ITEM_DIFFICULTY", &GameSettings::Difficulty, 3, 3},   {"ITEM_DAMAGE", &GameSettings::DamageLevel, 4, 4},
      {"ITEM_WINCOUNT", &GameSettings::WinCount, 2, 3},       {"ITEM_WINCOUNTVS", &GameSettings::WinCountVS, 0, 1},
      {"ITEM_TIMERSPEED", &GameSettings::TimeSpeed, 3, 4},    {"ITEM_CHARAFILTER", &GameSettings::CharaFilter, 0, 0},
      {"ITEM_EVENTMODE", &GameSettings::VsModeType, 5, 5},    {"ADVERTISE_SOUND", &GameSettings::DemoSound, 0, 0},
      {"ITEM_CHARADATATYPE", &GameSettings::CharaDataType, 1, 1}, {"ITEM_USEHIDDEN", &GameSettings::HiddenChara, 1, 1},
      {"ITEM_STAGELIMIT", &GameSettings::StageLimit, 0, 0},   {"ITEM_DEFGAMESPEED", &GameSettings::GameSpeed, 2, 2},
  };
  for (const Case& c : cases) {
    // setValue goes through to the store at once, so memory and the stored copy are both checked
    // after each call without leaving a page.
    abst.setValue(c.key, c.index);
    EXPECT_EQ(LoadedSettings->*(c.field), c.stored) << c.key;
    EXPECT_EQ(StoredSettings().*(c.field), c.stored) << c.key;
    EXPECT_EQ(abst.getValue(c.key), c.index) << c.key;
  }
  const GameSettings before = *LoadedSettings;
  const int writes = board::BackupCopyWrites();
  // An unknown key reads as 0 and must leave the whole settings record alone. The write count
  // taken before it covers this call as well as the repeated value below.
  abst.setValue("ITEM_UNKNOWN", 3);
  EXPECT_EQ(abst.getValue("ITEM_UNKNOWN"), 0);
  EXPECT_EQ(std::memcmp(&before, LoadedSettings, sizeof before), 0);
  // The same value again writes nothing.
  abst.setValue("ITEM_WINCOUNT", 2);
  EXPECT_EQ(board::BackupCopyWrites(), writes);
  EXPECT_FALSE(abst.writeFailed());
}

TEST_F(Pages, OneChangedItemWritesTheRecordOnceOnLeaving) {
  Open("LINK_GAMECONFIG");
  // Counted after the page is open, so the difference at the end belongs to the changes and the
  // leaving alone.
  const int writes = board::BackupCopyWrites();
  Decide("ITEM_WINCOUNT");  // 2(NORMAL) -> 3
  Tick(0);
  Decide("ITEM_TIMERSPEED");  // 2(NORMAL) -> 3(FAST)
  Tick(0);
  Decide("ITEM_TIMERSPEED");  // -> 4(FASTEST)
  Tick(0);
  Decide("ITEM_TIMERSPEED");  // -> 1(SLOW)
  Tick(0);
  // Four steps take the speed round its four choices, 2, 3, 4, 1 and back to 2. The item was
  // touched but ends where it began, so it must not cause a write of its own.
  Decide("ITEM_TIMERSPEED");  // back to 2(NORMAL): unchanged when stored
  Tick(0);
  EXPECT_EQ(LoadedSettings->WinCount, 2);  // nothing before leaving
  EXPECT_EQ(board::BackupCopyWrites(), writes);
  Decide("EXIT");
  Tick(0);
  Tick(0);
  EXPECT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(TestMainMenu));
  EXPECT_EQ(LoadedSettings->WinCount, 3);
  EXPECT_EQ(LoadedSettings->TimeSpeed, 2);
  EXPECT_EQ(board::BackupCopyWrites(), writes + 2);  // one record, both copies
  EXPECT_EQ(StoredSettings().WinCount, 3);
}

TEST_F(Pages, AFailedOrRefusedWriteKeepsTheValueInMemoryAndSaysSo) {
  for (const WriteFailure& c : kWriteFailures) {
    SCOPED_TRACE(c.name);
    Start(c.ini);
    ASSERT_NE(LoadedSettings, nullptr);
    // Read from the store after the restart, to compare with after the failed save.
    const int32_t stored = StoredSettings().WinCount;
    Open("LINK_GAMECONFIG");
    Decide("ITEM_WINCOUNT");
    Tick(0);
    // Switched on only now, so that the write made on leaving is the one that fails.
    if (c.powerLoss) board::SetBackupPowerLoss(0);
    Decide("EXIT");
    Tick(0);
    Tick(0);
    // Still open, with the error line; the value holds in memory only.
    EXPECT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(GameConfig()));
    EXPECT_TRUE(Shows(L"SAVE ERROR"));
    EXPECT_EQ(LoadedSettings->WinCount, 3);
    // Lifts the failing store; a backup library that never started stays down. The second EXIT
    // must therefore leave in both cases, so a board that cannot save does not hold the operator
    // on this page.
    board::SetBackupPowerLoss(-1);
    EXPECT_EQ(StoredSettings().WinCount, stored);
    // EXIT again leaves.
    Decide("EXIT");
    Tick(0);
    Tick(0);
    EXPECT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(TestMainMenu));
  }
}

// ---- DEFAULT SETTING ----

TEST_F(Pages, DefaultSettingConfirmsResetsAndRefreshesTheChoices) {
  // BgmVolume and HiddenChara are changed too, although they are not among the nine choices
  // compared below: the reset has to cover the whole record. Writing the record first makes the
  // stored copy differ from the defaults, so the reset has something to save.
  LoadedSettings->Difficulty = 0;
  LoadedSettings->WinCount = 3;
  LoadedSettings->CharaFilter = 0;
  LoadedSettings->HiddenChara = 1;
  LoadedSettings->BgmVolume = 9;
  WriteGameSettings();
  Open("LINK_GAMECONFIG");
  Decide("LINK_GAMECONFIG_CLEAR");
  Tick(0);
  TclMenu_GADefault* page = GameConfig()->defaultPage();
  ASSERT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(page));
  // The cursor begins on NO, so a stray press of TEST clears nothing.
  EXPECT_EQ(page->cursorItem(), &page->noItem());
  EXPECT_TRUE(Shows(L"YES (CLEAR)"));
  EXPECT_TRUE(Shows(L"->NO (CANCEL)"));
  EXPECT_TRUE(Shows(L"DEFAULT SETTING"));

  const int writes = board::BackupCopyWrites();
  // The result is drawn in the same tick as the press, but the exit guide appears one tick later,
  // after the switch is released. Otherwise the press that confirmed could also leave the page.
  Decide("YES_ITEM");
  EXPECT_TRUE(Shows(L"->COMPLETED"));
  EXPECT_FALSE(Shows(L"SELECT WITH SERVICE BUTTON"));
  Tick(0);  // the result shown, the guide armed
  EXPECT_TRUE(Shows(L"->COMPLETED"));
  EXPECT_TRUE(Shows(L"PRESS TEST BUTTON TO EXIT"));
  EXPECT_FALSE(Shows(L"NO (CANCEL)"));
  EXPECT_EQ(board::BackupCopyWrites(), writes + 2);
  // YES again clears nothing more.
  page->confirmItem().onDecide();
  Tick(0);
  EXPECT_EQ(board::BackupCopyWrites(), writes + 2);
  EXPECT_EQ(StoredSettings().WinCount, 2);
  EXPECT_EQ(LoadedSettings->BgmVolume, DefaultGameSettings.BgmVolume);
  EXPECT_EQ(LoadedSettings->HiddenChara, DefaultGameSettings.HiddenChara);

  Tick(kTclTest);  // TEST on the armed guide leaves
  Tick(0);
  Tick(0);
  ASSERT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(GameConfig()));
  // Runs parallel to keys below: entry i is the choice expected for key i after the reset.
  const wchar_t* want[] = {L"3(NORMAL)", L"3(NORMAL)", L"2(NORMAL)", L"2(NORMAL)", L"2(NORMAL)",
                           L"ON",        L"NORMAL",    L"ON",        L"NORMAL"};
  const char* keys[] = {"ITEM_DIFFICULTY", "ITEM_DAMAGE",    "ITEM_WINCOUNT",   "ITEM_WINCOUNTVS",   "ITEM_TIMERSPEED",
                        "ITEM_CHARAFILTER", "ITEM_EVENTMODE", "ADVERTISE_SOUND", "ITEM_CHARADATATYPE"};
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(Choice(keys[i]), want[i]) << keys[i];
    // The toggles must take the new values as their starting point. If one still counted as
    // changed, leaving the page would write the record again.
    EXPECT_FALSE(dynamic_cast<TclToggleItem*>(GameConfig()->findItem(keys[i]))->changed());
  }
  // Leaving GAME ASSIGNMENTS writes nothing more.
  const int after = board::BackupCopyWrites();
  Decide("EXIT");
  Tick(0);
  Tick(0);
  EXPECT_EQ(board::BackupCopyWrites(), after);

  // A new visit offers YES again.
  Open("LINK_GAMECONFIG");
  Decide("LINK_GAMECONFIG_CLEAR");
  Tick(0);
  EXPECT_TRUE(Shows(L"YES (CLEAR)"));
  // The page object is the same one as before, so its decided state has to be cleared on entry.
  EXPECT_FALSE(page->confirmItem().decided());
}

TEST_F(Pages, DefaultSettingShowsClearErrorWhenItCannotWrite) {
  for (const WriteFailure& c : kWriteFailures) {
    SCOPED_TRACE(c.name);
    Start(c.ini);
    Open("LINK_GAMECONFIG");
    Decide("LINK_GAMECONFIG_CLEAR");
    Tick(0);
    // The page is opened with a working store, so only the clearing itself fails.
    if (c.powerLoss) board::SetBackupPowerLoss(0);
    Decide("YES_ITEM");
    Tick(0);
    EXPECT_TRUE(Shows(L"->CLEAR ERROR"));
    EXPECT_TRUE(Shows(L"PRESS TEST BUTTON TO EXIT"));
    board::SetBackupPowerLoss(-1);
    // The page can be left after a failed clear just as after a good one.
    Tick(kTclTest);
    Tick(0);
    Tick(0);
    EXPECT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(GameConfig()));
  }
}

// ---- BACKUP DATA CLEAR ----

TEST_F(Pages, BackupClearZeroesCountersCreditsAndBookkeepingButNotSettings) {
  Coin(0);
  Coin(1);
  Coin(0);
  // The coins must really have been counted and stored first, or the checks for zero below would
  // pass without any clearing.
  ASSERT_GT(StoredCounter(4), 0);
  ASSERT_GT(RecordCredits(0), 0);
  LoadedBookkeeping->GAME_COUNT = 7;
  LoadedBookkeeping->TOTAL = 5000;
  LoadedBookkeeping->VS_GAME_TIME = 77;
  LoadedBookkeeping->charaPlayCounts[3].chosen = 4;
  LoadedBookkeeping->ranking.rows[0].score = 123456789;
  WriteBookkeeping();
  // The settings are stored with a value of their own, so that a clear reaching too far would
  // show.
  LoadedSettings->WinCount = 3;
  WriteGameSettings();
  const GameSettings settings = *LoadedSettings;

  Open("LINK_BACKUP_CLEAR");
  TclMenu_BackupClear* page = TestMainMenu->backupClear();
  ASSERT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(page));
  EXPECT_EQ(page->cursorItem(), &page->noItem());
  Decide("YES_ITEM");
  Tick(0);
  EXPECT_TRUE(Shows(L"->COMPLETED"));
  EXPECT_TRUE(Shows(L"PRESS TEST BUTTON TO EXIT"));

  // Each of the eight counters is checked twice, in the credit record in memory and in the store.
  for (int i = 0; i < 8; ++i) {
    int32_t v = -1;
    std::memcpy(&v, CreditRecord() + kCreditRecordCountersOffset + 4 * i, 4);
    EXPECT_EQ(v, 0) << i;
    EXPECT_EQ(StoredCounter(i), 0) << i;
  }
  EXPECT_EQ(RecordCredits(0), 0);
  EXPECT_EQ(RecordCredits(1), 0);
  // The ranking is not zeroed like the counters but goes back to the default table, so a fresh one
  // is built to compare with.
  RankingTable ranking{};
  SetDefaultRanking(&ranking);
  // The same checks run on the record in memory and on the copy read back from the store.
  for (const Bookkeeping& b : {*LoadedBookkeeping, StoredBookkeeping()}) {
    EXPECT_EQ(b.GAME_COUNT, 0);
    EXPECT_EQ(b.TOTAL, 0);
    EXPECT_EQ(b.VS_GAME_TIME, 0);
    EXPECT_EQ(b.charaPlayCounts[3].chosen, 0);
    EXPECT_EQ(std::memcmp(&b.ranking, &ranking, sizeof ranking), 0);
  }
  EXPECT_EQ(std::memcmp(LoadedSettings, &settings, sizeof settings), 0);
  EXPECT_EQ(StoredSettings().WinCount, 3);
  Tick(kTclTest);
  Tick(0);
  Tick(0);
  EXPECT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(TestMainMenu));
}

TEST_F(Pages, BackupClearNoChangesNothingAndAFailingWriteShowsClearError) {
  LoadedBookkeeping->GAME_COUNT = 7;
  WriteBookkeeping();
  Open("LINK_BACKUP_CLEAR");
  // The count is taken after the page has opened, so NO has to leave it exactly where it is.
  const int writes = board::BackupCopyWrites();
  Decide("NO_ITEM");
  Tick(0);
  Tick(0);
  EXPECT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(TestMainMenu));
  EXPECT_EQ(board::BackupCopyWrites(), writes);
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 7);

  // Every write failing, or only the bookkeeping write after a good credit record.
  const long creditRecordBytes = 2L * amSysDataGetRecordSize(7);
  struct Case {
    const char* name;
    long budget;
    bool creditStored;
  } cases[] = {{"every write fails", 0, false}, {"the bookkeeping write fails", creditRecordBytes, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("");
    Coin(0);
    LoadedBookkeeping->GAME_COUNT = 7;
    WriteBookkeeping();
    Open("LINK_BACKUP_CLEAR");
    board::SetBackupPowerLoss(c.budget);
    Decide("YES_ITEM");
    Tick(0);
    board::SetBackupPowerLoss(-1);
    EXPECT_TRUE(Shows(L"->CLEAR ERROR"));
    EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 0);  // cleared in memory all the same
    // The stored counter must be zero exactly when the budget covered the credit record; otherwise
    // the coin is still there.
    EXPECT_EQ(StoredCounter(0) == 0, c.creditStored);
    EXPECT_EQ(StoredBookkeeping().GAME_COUNT, 7);
  }
}

// ---- BOOKKEEPING ----

TEST(BookkeepingTexts, PlayTimes) {
  const std::wstring units[4] = {L"D", L"H", L"M", L"S"};
  struct Case {
    uint32_t seconds;
    const wchar_t* text;
  } cases[] = {{0, L"00D 00H 00M 00S"},
               {86400 + 2 * 3600 + 3 * 60 + 7, L"01D 02H 03M 07S"},
               {100u * 86400, L"100D 00H 00M 00S"},
               {59, L"00D 00H 00M 59S"},
               {4294967295u, L"49710D 06H 28M 15S"}};
  for (const Case& c : cases) {
    uint32_t h = 0, m = 0, s = 0;
    SplitSeconds(c.seconds, &h, &m, &s);
    EXPECT_EQ(FormatPlayTime(h, m, s, units), c.text) << c.seconds;
  }
}

TEST_F(Pages, BookkeepingValuesAsTheyAreShown) {
  uint8_t* record = CreditRecord();
  // The numbers agree with each other: 9 coins are 7 + 2, and 5 credits are 4 + 1.
  const int32_t counters[8] = {7, 2, 0, 0, 9, 4, 1, 5};
  std::memcpy(record + kCreditRecordCountersOffset, counters, sizeof counters);
  LoadedBookkeeping->GAME_COUNT = 7;
  LoadedBookkeeping->VS_GAME_COUNT = -3;
  LoadedBookkeeping->TOTAL = 86400 + 2 * 3600 + 3 * 60 + 7;
  LoadedBookkeeping->GAME_TIME = 0;
  LoadedBookkeeping->VS_GAME_TIME = 100 * 86400;
  TCL_BookKeepingCreditImpl_Demo credit;
  TCL_BookKeepingAppImpl_Demo app;
  // Fetches the unit letters that the play times are built with, so it has to run before a time is
  // asked for.
  app.makeTimeUnits();
  struct Case {
    bool credit;
    const char* key;
    const wchar_t* text;
  } cases[] = {
      {true, "COIN1", L"     7"},          {true, "COIN2", L"     2"},         {true, "TOTAL_COINS", L"     9"},
      {true, "TOTAL_CREDITS", L"     5"},  {true, "BLANK", L""},              {true, "GAME_COUNT", L""},
      {false, "GAME_COUNT", L"           7"}, {false, "VS_GAME_COUNT", L"          -3"},
      {false, "TOTAL", L"01D 02H 03M 07S"}, {false, "GAME_TIME", L"00D 00H 00M 00S"},
      {false, "VS_GAME_TIME", L"100D 00H 00M 00S"}, {false, "GAME_TIME_LONG", L"100D 00H 00M 00S"},
      {false, "COIN1", L""},
  };
  // Coin values are padded to 6 characters and game counts to 12. A key that belongs to the other
  // source gives an empty text, as COIN1 does when asked of app.
  for (const Case& c : cases) {
    const std::wstring& got = c.credit ? credit.getPageValue(c.key) : app.getPageValue(c.key);
    EXPECT_EQ(got, c.text) << c.key;
  }
  // Without the converter, the record or the context the texts are empty.
  TclLocale::textConverter* converter = TclLocale::instance().converter();
  // One thing is taken away at a time and put back before the next, so each empty text has a
  // single cause and the globals are whole again for TearDown.
  TclLocale::instance().setConverter(nullptr);
  EXPECT_EQ(credit.getPageValue("COIN1"), L"");
  // The units were kept from the first call, so they are fetched again without the converter. They
  // come back empty and only the numbers and blanks remain.
  app.makeTimeUnits();
  EXPECT_EQ(app.getPageValue("TOTAL"), L"01 02 03 07");
  TclLocale::instance().setConverter(converter);
  Bookkeeping* loaded = LoadedBookkeeping;
  LoadedBookkeeping = nullptr;
  EXPECT_EQ(app.getPageValue("GAME_COUNT"), L"");
  LoadedBookkeeping = loaded;
  ArcadeContext* context = Arcade;
  Arcade = nullptr;
  EXPECT_EQ(credit.getPageValue("COIN1"), L"");
  Arcade = context;
}

TEST_F(Pages, TestWalksTheTwoPagesAndValuesAreReadOnEntering) {
  // The count is written straight into the record in memory, so the page's number does not depend
  // on coin handling.
  uint8_t* record = CreditRecord();
  int32_t coins = 3;
  std::memcpy(record + kCreditRecordCountersOffset, &coins, 4);
  Open("LINK_BOOKKEEPING");
  Tick(0);
  TclMenu_Bookkeeping* holder = TestMainMenu->bookkeeping();
  ASSERT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(&holder->creditPage()));
  EXPECT_TRUE(Shows(L"BOOKKEEPING 1/2"));
  EXPECT_TRUE(Shows(L"PRESS TEST BUTTON TO NEXT"));
  EXPECT_TRUE(Shows(L"3"));
  // Label and value of a row: the block of 18 columns starts at column 9; the value
  // ends as far from the right edge.
  const RecordedText* label = Drawn(L"COIN1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->rect.left, 80 + 9 * 13);
  const RecordedText* value = Drawn(L"     3");
  ASSERT_NE(value, nullptr);
  // The value is six characters of 8 pixels: it starts at 395 and ends at 443, which is 197 from
  // the right edge of 640, just as the label starts 197 from the left.
  EXPECT_EQ(value->rect.left + 6 * 8, 640 - (80 + 9 * 13));
  // A counter changed while shown stays as read.
  coins = 4;
  std::memcpy(record + kCreditRecordCountersOffset, &coins, 4);
  // The new count must not show until the page is entered again, which the end of this test does.
  Tick(0);
  EXPECT_TRUE(Shows(L"3"));

  Press(kTclTest);
  Tick(0);
  Tick(0);
  ASSERT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(&holder->appPage()));
  EXPECT_TRUE(Shows(L"BOOKKEEPING 2/2"));
  EXPECT_TRUE(Shows(L"NUMBER OF VS GAMES"));
  EXPECT_TRUE(Shows(L"PRESS TEST BUTTON TO EXIT"));
  Press(kTclTest);
  for (int k = 0; k < 4; ++k) Tick(0);
  ASSERT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(TestMainMenu));

  // Entered again, the page reads the counter anew.
  Open("LINK_BOOKKEEPING");
  Tick(0);
  EXPECT_TRUE(Shows(L"4"));
}

// ---- INPUT TEST ----

class InputTestPage : public Pages {
 protected:
  void OpenInputTest() {
    Open("LINK_INPUT");
    ASSERT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(TestMainMenu->inputTest()));
  }
  // The row's text in a player column, as drawn in the last tick.
  std::wstring Cell(const std::wstring& label, int column) {
    // Finds the row by the height of its label, then the text at the player's column on that
    // height: x is 210 for column 0 and 379 for column 1. "?" means that the label was not drawn,
    // an empty text that the column is blank.
    const RecordedText* l = Drawn(label);
    if (!l) return L"?";
    const int x = 80 + (10 + 13 * column) * 13;
    for (size_t i = 1; i < fonts.drawn.size(); i += 2) {
      if (fonts.drawn[i].rect.top == l->rect.top && fonts.drawn[i].rect.left == x) return fonts.drawn[i].text;
    }
    return L"";
  }
  void SetPlayer(int p, uint8_t direction, uint8_t buttons, bool start) {
    // Starts from an empty record, so nothing held earlier stays. Directions follow the number pad
    // (8 up, 7 up and left, 3 down and right), and bit b of buttons holds button b.
    InputRecord& r = InputRecords[p];
    r = InputRecord{};
    r.direction = direction;
    r.menuDirection = direction;
    for (int b = 0; b < 5; ++b) r.buttons[b] = (buttons >> b) & 1 ? kInputHeld : 0;
    r.start = start ? kInputHeld : 0;
  }
};

TEST_F(InputTestPage, ShowsEachPlayersHeldInputs) {
  OpenInputTest();
  struct Case {
    uint8_t direction;
    uint8_t buttons;
    bool start;
    int player;
    std::vector<std::wstring> on;  // rows that read ON for that player
  } cases[] = {
      {8, 0, false, 0, {L"UP"}},
      {7, 0, false, 0, {L"UP", L"LEFT"}},
      {3, 0, false, 1, {L"DOWN", L"RIGHT"}},
      {0, 0x01, false, 0, {L"LIGHT ATTACK"}},
      {0, 0x12, false, 1, {L"MIDDLE ATTACK", L"QUICK ACTION"}},
      {0, 0x0C, true, 1, {L"HEAVY ATTACK", L"SHIELD", L"START"}},
      {5, 0, false, 0, {}},
  };
  const std::wstring rows[] = {L"UP",           L"DOWN",   L"RIGHT",        L"LEFT",  L"LIGHT ATTACK",
                               L"MIDDLE ATTACK", L"HEAVY ATTACK", L"SHIELD", L"QUICK ACTION", L"START"};
  for (const Case& c : cases) {
    // All four records are cleared, so the inputs of the case before do not carry over.
    for (int p = 0; p < 4; ++p) SetPlayer(p, 0, 0, false);
    SetPlayer(c.player, c.direction, c.buttons, c.start);
    SetPlayer(2, 8, 0x1F, true);  // a third player's panel is not shown
    Tick(0);
    for (const std::wstring& row : rows) {
      const bool on = std::find(c.on.begin(), c.on.end(), row) != c.on.end();
      EXPECT_EQ(Cell(row, c.player), on ? L"ON" : L"OFF") << row << " player " << c.player;
      // The other player's column must stay OFF, which also catches inputs of the third player
      // turning up in it.
      EXPECT_EQ(Cell(row, 1 - c.player), L"OFF") << row;
    }
  }
  // The header columns, at grid columns 10 and 23.
  ASSERT_NE(Drawn(L"PLAYER 1 "), nullptr);
  ASSERT_NE(Drawn(L"PLAYER 2 "), nullptr);
  EXPECT_EQ(Drawn(L"PLAYER 1 ")->rect.left, 80 + 10 * 13);
  EXPECT_EQ(Drawn(L"PLAYER 2 ")->rect.left, 80 + 23 * 13);
  // The SERVICE and TEST rows follow the board's own switch state, not the word given to the tick:
  // SERVICE reads ON here with a tick word of 0.
  Arcade->switches.push[kSwCurrent] = 0x02;  // SERVICE
  Tick(0);
  EXPECT_EQ(Cell(L"SERVICE", 0), L"ON");
  EXPECT_EQ(Cell(L"TEST", 0), L"OFF");
  Arcade->switches.push[kSwCurrent] = 0x01;  // TEST
  Tick(kTclTest);
  EXPECT_EQ(Cell(L"SERVICE", 0), L"OFF");
  EXPECT_EQ(Cell(L"TEST", 0), L"ON");
  Arcade->switches.push[kSwCurrent] = 0;
}

TEST_F(InputTestPage, ServiceWithTestLeavesInEitherOrderAndATestPressAloneDoesNot) {
  struct Case {
    const char* name;
    std::vector<uint32_t> ticks;
    bool leaves;
  } cases[] = {
      {"test alone", {kTclTest, 0, kTclTest, 0}, false},
      {"service held, then test", {kTclService, kTclService | kTclTest, 0}, true},
      {"test held, then service", {kTclTest, kTclTest | kTclService, 0}, true},
      {"service alone", {kTclService, 0}, false},
      // Button A sets the test bit for its tick: with service held it leaves.
      {"service held, A", {kTclService, kTclService | kTclTest, kTclService}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that leaves ends on the main page, so each one begins with a fresh start.
    Start("");
    OpenInputTest();
    for (uint32_t t : c.ticks) Tick(t);
    // Two idle ticks give the page change time to finish before the open page is compared.
    Tick(0);
    Tick(0);
    EXPECT_EQ(TestRoot->openMenu() == static_cast<TclMenu*>(TestMainMenu), c.leaves);
  }
}

TEST_F(InputTestPage, WithoutANodeTheMessageShowsAndTestAloneLeaves) {
  Start("[Jvs]\nNodes=0\n");
  OpenInputTest();
  // Inputs are held on purpose: without a node the rows must read OFF even though the input record
  // says otherwise.
  SetPlayer(0, 8, 0x1F, true);
  Tick(0);
  EXPECT_TRUE(Shows(L"**** NO JVS NODE ****"));
  EXPECT_TRUE(Shows(L"PRESS TEST BUTTON TO EXIT"));
  EXPECT_EQ(Cell(L"UP", 0), L"OFF");
  EXPECT_EQ(Cell(L"LIGHT ATTACK", 0), L"OFF");
  // With a node TEST alone stays on the page; here no SERVICE is needed.
  Tick(kTclTest);
  Tick(0);
  Tick(0);
  EXPECT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(TestMainMenu));
}

}  // namespace
