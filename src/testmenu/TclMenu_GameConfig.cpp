/*
 * Connects the choice rows of the page to the loaded settings through one table of keys, fields
 * and offsets, which setValue and getValue use in opposite directions. The menu gives its data
 * object to the base class, then builds the rows, the DEFAULT SETTING page with its link and a
 * hidden error line. A failed write is remembered in the data object until the menu's onExit reads
 * it and keeps the page open. A completed reset on the DEFAULT SETTING page calls back into the
 * menu to refresh the rows.
 */
#include "testmenu/TclMenu_GameConfig.h"

#include <iterator>

#include "arcade/ArcadeLink.h"
#include "arcade/BackupRecord.h"
#include "arcade/GameSettings.h"
#include "testmenu/TestMode.h"

namespace {

struct SettingKey {
  const char* key;
  int32_t GameSettings::*field;
  int offset;  // stored value = choice index + offset
};
// The offset turns a row's position into the stored number: "2(NORMAL)" of WIN COUNT is index 1
// and is stored as 2. A key used for a choice row must also be listed here, or its changes are
// dropped and it reads as 0.
const SettingKey kSettingKeys[] = {
    {"ITEM_DIFFICULTY", &GameSettings::Difficulty, 0},   {"ITEM_DAMAGE", &GameSettings::DamageLevel, 0},
    {"ITEM_WINCOUNT", &GameSettings::WinCount, 1},       {"ITEM_WINCOUNTVS", &GameSettings::WinCountVS, 1},
    {"ITEM_TIMERSPEED", &GameSettings::TimeSpeed, 1},    {"ITEM_CHARAFILTER", &GameSettings::CharaFilter, 0},
    {"ITEM_EVENTMODE", &GameSettings::VsModeType, 0},    {"ADVERTISE_SOUND", &GameSettings::DemoSound, 0},
    {"ITEM_CHARADATATYPE", &GameSettings::CharaDataType, 0}, {"ITEM_USEHIDDEN", &GameSettings::HiddenChara, 0},
    {"ITEM_STAGELIMIT", &GameSettings::StageLimit, 0},   {"ITEM_DEFGAMESPEED", &GameSettings::GameSpeed, 0},
};

const SettingKey* FindKey(const std::string& key) {
  for (const SettingKey& k : kSettingKeys) {
    if (key == k.key) return &k;
  }
  return nullptr;
}

struct ChoiceRow {
  const char* key;
  const wchar_t* label;
  std::vector<std::wstring> choices;
};

}  // namespace

void TclMenu_GameConfig_Abst::setValue(const std::string& key, int index) {
  const SettingKey* k = FindKey(key);
  if (!k || !LoadedSettings) return;
  const int32_t value = index + k->offset;
  // An equal value returns before the write, so an unchanged item costs no access to the backup.
  if (LoadedSettings->*(k->field) == value) return;
  // Memory is changed before the write and is not rolled back, so storing the same choice again
  // after a failure compares equal and does not raise the flag a second time.
  LoadedSettings->*(k->field) = value;
  if (!BackupLibraryUp() || WriteGameSettings() != 0) writeFailed_ = true;
}

int TclMenu_GameConfig_Abst::getValue(const std::string& key) {
  const SettingKey* k = FindKey(key);
  if (!k || !LoadedSettings) return 0;
  return LoadedSettings->*(k->field) - k->offset;
}

void TCL_GADefaultImpl_Demo::clearData() {
  result = 0;
  ResetGameSettings();
  if (BackupLibraryUp() && WriteGameSettings() == 0) {
    // Set after the write has returned 0; onExit tests it to decide whether the rows need
    // refreshing.
    done = 1;
    return;
  }
  result = 2;
}

TclMenu_GADefault::TclMenu_GADefault(TclMenu_GameConfig* gameConfig)
    : TestConfirmPage(L"DEFAULT SETTING", nullptr), gameConfig_(gameConfig) {
  // impl_ is constructed after the base class, so the base starts with a null data object and gets
  // the real one here.
  setData(&impl_);
}

std::wstring TclMenu_GADefault::exitGuideText() const { return textFromUtf8("PRESS TEST BUTTON TO EXIT"); }

void TclMenu_GADefault::onExit() {
  TestConfirmPage::onExit();
  if (impl_.done && gameConfig_) gameConfig_->RefreshGameConfigChoices();
}

TclMenu_GameConfig::TclMenu_GameConfig() : TclGameAssignmentsMenu(nullptr), error_("SAVE_ERROR", L"SAVE ERROR") {
  setData(&abst_);
  setTitle(L"GAME ASSIGNMENTS");
  const ChoiceRow rows[] = {
      {"ITEM_DIFFICULTY", L"GAME DIFFICULTY", {L"1(BEGINNER)", L"2(EASY)", L"3(NORMAL)", L"4(HARD)", L"5(VERY HARD)"}},
      {"ITEM_DAMAGE", L"DAMAGE LEVEL", {L"1", L"2", L"3(NORMAL)", L"4", L"5"}},
      {"ITEM_WINCOUNT", L"WIN COUNT", {L"1", L"2(NORMAL)", L"3"}},
      {"ITEM_WINCOUNTVS", L"WIN COUNT VS", {L"1", L"2(NORMAL)", L"3"}},
      {"ITEM_TIMERSPEED", L"TIMER SPEED", {L"1(SLOW)", L"2(NORMAL)", L"3(FAST)", L"4(FASTEST)"}},
      {"ITEM_CHARAFILTER", L"CHARACTER FILTER", {L"OFF", L"ON"}},
      {"ITEM_EVENTMODE", L"VS MODE TYPE",
       {L"NORMAL", L"1 MATCH(EVENT MODE)", L"LIMIT 3 WIN", L"LIMIT 5 WIN", L"LIMIT 8 WIN", L"LIMIT 10 WIN"}},
      {"ADVERTISE_SOUND", L"ADVERTISE SOUND", {L"OFF", L"ON"}},
      {"ITEM_CHARADATATYPE", L"CHARACTER DATA TYPE", {L"NORMAL", L"Ver.A(OLD)"}},
  };
  for (const ChoiceRow& r : rows) addChoiceItem(r.key, r.label, r.choices, 16, 10);
  defaultPage_ = MakeTestObject<TclMenu_GADefault>(this);
  defaultLink_ = MakeTestObject<TclLinkItem>("LINK_GAMECONFIG_CLEAR", L"DEFAULT SETTING", defaultPage_);
  insertAfterChoices(defaultLink_);
  // The error line under the link, shown only after a failed write.
  const auto& list = items();
  // The error line takes the exit item's index and so lands just before it. The loop stops there,
  // because i was counted before the insertion.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == &exitItem()) {
      insertItem(i, &error_);
      break;
    }
  }
  error_.hide();
  exitItem().setText(L"EXIT");
  for (TclToggleItem* t : choiceItems()) {
    t->setValueColumn(20);
    t->setStyle(0);
  }
  setCursorToLast();
}

TclMenu_GameConfig::~TclMenu_GameConfig() {
  delete defaultPage_;
  delete defaultLink_;
}

void TclMenu_GameConfig::RefreshGameConfigChoices() {
  for (TclToggleItem* t : choiceItems()) t->setIndex(abst_.getValue(t->key()));
}

void TclMenu_GameConfig::onEnter() {
  error_.hide();
  TclGameAssignmentsMenu::onEnter();
}

void TclMenu_GameConfig::onExit() {
  // The base class goes first because it passes the changed choices to setValue; before that the
  // failure flag says nothing about this exit.
  TclGameAssignmentsMenu::onExit();
  if (abst_.writeFailed()) {
    // Not saved: stay, and say so; the next EXIT leaves with the values in memory.
    error_.show();
    // Clears the failure flag, so that the same failure does not hold the page open at the next
    // EXIT.
    abst_.onEnterPage();
    cancelLeave();
  }
}
