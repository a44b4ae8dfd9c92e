#pragma once
// The start-up launcher's pages: MainSetting (screen settings and the system
// information report) and PadConfig (button assignment of up to four game
// controllers, kept in .\_KeyConfig.ini). The program carries them, but no window
// of the game opens them: the device set-up at start sets the screen itself.
#include <cstdint>
#include <string>
#include <vector>

#include "app/InputDevices.h"
#include "gfx/types.h"
#include "host/dialog_pages.h"

class IniFile;

// Screen settings the MainSetting page edits.
extern int32_t ScreenWindowed;        // 0 full screen, 1 window
extern int32_t ScreenColourDepth;     // 32 or 16
extern int32_t FrontBufferWidth;
extern int32_t FrontBufferHeight;
extern int32_t FrontBufferSizeIndex;  // the chosen entry of FrontBufferSizes
extern int32_t DisplayAspect;         // 0 4:3, 1 16:9, 2 16:10
extern int32_t LoadCharaPatch;
struct FrontBufferSize {
  int32_t width;
  int32_t height;
};
// The distinct sizes of the adapter's display modes, in the order found.
extern std::vector<FrontBufferSize> FrontBufferSizes;

struct LauncherPage {
  int resource;
  const char* title;  // null ends the table
  host::DialogProc proc;
};
extern const LauncherPage LauncherPages[3];

int MainSettingProc(host::DialogPage* page, uint32_t message, uintptr_t word, intptr_t param);
int PadConfigProc(host::DialogPage* page, uint32_t message, uintptr_t word, intptr_t param);

// System information: containers of GetDxDiagString.
constexpr int kDxDiagSystem = 0;
constexpr int kDxDiagDisplay = 1;
int OpenDxDiag();
void CloseDxDiag();
// 0, or the failing result (unknown container or property, nothing open).
int GetDxDiagString(char out[256], int container, const char* property);
void BuildSystemInformation(host::DialogPage* page);
// Appends the report of every format's support on a display format.
void AppendTextureFormatReport(gfx::Format displayFormat, char** text);
void FillFrontBufferSizes(host::DialogPage* page);

// Pad assignment.
constexpr int kPadInputs = 24;
constexpr int kInputCodeCount = 35;
extern const char* const PadInputNames[kInputCodeCount];
extern const int32_t DefaultPadValues[kPadInputs];
struct AssignRow {
  int button;
  int list;
  bool enabled;
};
extern const AssignRow AssignRows[kPadInputs];
// The player the PadConfig page shows.
extern int32_t PadConfigPlayer;
// The 24 values of a record, in the page's row order.
int32_t* PadValues(PadAssignment* pad);
const int32_t* PadValues(const PadAssignment* pad);

void LoadKeyConfig(IniFile* ini);
void SaveKeyConfig(IniFile* ini);
void ResetPadAssignmentValues(int player);
void FillPadConfigControls(host::DialogPage* page);
void ShowPadConfigPlayer(host::DialogPage* page, int player);
void StorePadConfigPlayer(host::DialogPage* page);
int DecodePadInput(const ControllerSummary& state);
int FocusedAssignRow(host::DialogPage* page);
void AdvanceAssignRow(host::DialogPage* page);
void SelectAssignRowForList(host::DialogPage* page, int commandId);
// The decoding step of a poll, over the summaries as they stand.
void TakePadConfigInput(host::DialogPage* page);
void PollPadConfigInput(host::DialogPage* page);
