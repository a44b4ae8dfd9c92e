/*
 * Supplies the two bookkeeping pages with rows and values. Each row carries a key, and a page's
 * data object turns that key into text through getPageValue: the credit page reads counters from
 * the credit record, the other page reads the loaded bookkeeping record. Unknown keys and absent
 * records give an empty value.
 */
#include "testmenu/TclMenu_Bookkeeping.h"

#include <cstdio>
#include <cstring>

#include "arcade/ArcadeLink.h"
#include "arcade/Bookkeeping.h"
#include "testmenu/tcl_locale.h"

namespace {

// The order is the storage order: a key's index here is the index of its counter in the record.
const char* const kCreditKeys[8] = {"COIN1",        "COIN2",           "COIN3",        "COIN4",
                                    "TOTAL_COINS",  "COIN_CREDITS",    "SERVICE_CREDITS", "TOTAL_CREDITS"};

// Counters are four bytes each, so index 4, TOTAL_COINS, starts 16 bytes after the first. memcpy
// avoids relying on the record's alignment. Arcade must not be null, which getPageValue checks
// beforehand.
int32_t CreditCounter(int index) {
  const uint8_t* record = PlatformRecord(&Arcade->platformRecords, 7, nullptr);
  int32_t v = 0;
  std::memcpy(&v, record + kCreditRecordCountersOffset + 4 * index, 4);
  return v;
}

// Gives an empty string while no converter is installed.
std::wstring Widen(const std::string& ascii) {
  return TclLocale::instance().converter() ? TclLocale::instance().fromUtf8(ascii) : std::wstring();
}

struct Row {
  const char* key;
  const wchar_t* label;
};

// A row that addRow does not return is skipped, and the others still get their layout.
void AddRows(TclBookkeepingMenu::PageMenu* page, const Row* rows, size_t n, int blockWidth) {
  for (size_t i = 0; i < n; ++i) {
    if (TclBookkeepingRow* r = page->addRow(rows[i].key, rows[i].label, L"")) r->setLayout(1, blockWidth, 10, 2);
  }
}

}  // namespace

// Hours are not reduced to days here: 90061 seconds gives 25 hours, 1 minute and 1 second.
void SplitSeconds(uint32_t seconds, uint32_t* hours, uint32_t* minutes, uint32_t* secs) {
  *hours = seconds / 3600;
  *minutes = (seconds / 60) % 60;
  *secs = seconds % 60;
}

// Splits the hours into days and hours, so 25, 1, 1 with the units D, H, M, S reads "01D 01H 01M
// 01S". Two digits is a minimum; larger day counts print in full.
std::wstring FormatPlayTime(uint32_t hours, uint32_t minutes, uint32_t seconds, const std::wstring units[4]) {
  const uint32_t parts[4] = {hours / 24, hours % 24, minutes, seconds};
  std::wstring out;
  for (int i = 0; i < 4; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02u", parts[i]);
    for (const char* c = digits; *c; ++c) out.push_back(static_cast<wchar_t>(*c));
    out += units[i];
    if (i < 3) out.push_back(L' ');
  }
  return out;
}

// The returned reference is to value_, which the next call overwrites, so a caller that keeps the
// text must copy it.
const std::wstring& TCL_BookKeepingCreditImpl_Demo::getPageValue(const std::string& key) {
  value_.clear();
  if (!Arcade) return value_;
  for (int i = 0; i < 8; ++i) {
    if (key == kCreditKeys[i]) {
      char text[64];
      std::snprintf(text, sizeof text, "%6d", CreditCounter(i));
      value_ = Widen(text);
    }
  }
  return value_;
}

// FormatPlayTime appends the units as they stand, so this has to run, with a converter installed,
// before times show their letters.
void TCL_BookKeepingAppImpl_Demo::makeTimeUnits() {
  const char* names[4] = {"D", "H", "M", "S"};
  for (int i = 0; i < 4; ++i) units_[i] = Widen(names[i]);
}

const std::wstring& TCL_BookKeepingAppImpl_Demo::getPageValue(const std::string& key) {
  value_.clear();
  const Bookkeeping* b = LoadedBookkeeping;
  if (!b) return value_;
  int32_t count = 0;
  bool isCount = true;
  uint32_t seconds = 0;
  if (key == "GAME_COUNT") count = b->GAME_COUNT;
  else if (key == "VS_GAME_COUNT") count = b->VS_GAME_COUNT;
  else if (key == "TOTAL") isCount = false, seconds = static_cast<uint32_t>(b->TOTAL);
  else if (key == "GAME_TIME") isCount = false, seconds = static_cast<uint32_t>(b->GAME_TIME);
  else if (key == "VS_GAME_TIME" || key == "GAME_TIME_A" || key == "GAME_TIME_LONG" || key == "GAME_TIME_SHORT")
    isCount = false, seconds = static_cast<uint32_t>(b->VS_GAME_TIME);
  else return value_;
  // Counts are padded to twelve places and widened character by character, which works for ASCII
  // digits and needs no converter.
  if (isCount) {
    char text[32];
    std::snprintf(text, sizeof text, "%12d", count);
    for (const char* c = text; *c; ++c) value_.push_back(static_cast<wchar_t>(*c));
  } else {
    uint32_t h = 0, m = 0, s = 0;
    SplitSeconds(seconds, &h, &m, &s);
    value_ = FormatPlayTime(h, m, s, units_);
  }
  return value_;
}

TCL_BookKeepingCreditMenu_Demo::TCL_BookKeepingCreditMenu_Demo() : PageMenu(nullptr) {
  setData(&impl_);
  setTitle(L"BOOKKEEPING 1/2");
  // BLANK matches no entry in kCreditKeys, so its value stays empty and the row acts as a spacer.
  const Row rows[] = {{"COIN1", L"COIN1"},
                      {"COIN2", L"COIN2"},
                      {"COIN3", L"COIN3"},
                      {"COIN4", L"COIN4"},
                      {"TOTAL_COINS", L"TOTAL COINS"},
                      {"BLANK", L" "},
                      {"COIN_CREDITS", L"COIN CREDITS"},
                      {"SERVICE_CREDITS", L"SERVICE CREDITS"},
                      {"TOTAL_CREDITS", L"TOTAL CREDITS"}};
  AddRows(this, rows, std::size(rows), 18);
  setGuide(L"PRESS TEST BUTTON TO NEXT");
  setCursorToLast();
}

TCL_BookKeepingAppMenu_Demo::TCL_BookKeepingAppMenu_Demo() : PageMenu(nullptr) {
  setData(&impl_);
  setTitle(L"BOOKKEEPING 2/2");
  const Row rows[] = {{"GAME_COUNT", L"NUMBER OF GAMES"},
                      {"TOTAL", L"TOTAL TIME"},
                      {"GAME_TIME", L"PLAY TIME"},
                      {"VS_GAME_COUNT", L"NUMBER OF VS GAMES"},
                      {"VS_GAME_TIME", L"VS PLAY TIME"}};
  AddRows(this, rows, std::size(rows), 27);
  setGuide(L"PRESS TEST BUTTON TO EXIT");
  setCursorToLast();
}

// The pages are added in the order their titles and guides announce, credits as 1/2 and play data
// as 2/2.
TclMenu_Bookkeeping::TclMenu_Bookkeeping() {
  addItem(&title_);
  addPage(&credit_);
  addPage(&app_);
}
