/*
 * Runs the two pages of the settings dialog shown before the game. MainSettingProc writes a system
 * report to the page and a file, then turns its controls into the Screen, FrontBuffer and
 * DisplayAspect globals. PadConfigProc edits PadAssignments: the controls show one player at a
 * time, so they are stored before another player is shown, and a timer polls the controller so
 * that a press fills the focused row. The assignments are read from the key configuration file
 * when the page opens and written back when it closes.
 */
#include "scenes/Launcher.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "Dxtools/IniFile.h"
#include "_SrcOld/soundproc.h"
#include "app/FileAccess.h"
#include "gfx/device.h"
#include "host/files.h"
#include "host/result.h"
#include "host/system_info.h"

int32_t ScreenWindowed = 1;
int32_t ScreenColourDepth = 32;
int32_t FrontBufferWidth = 640;
int32_t FrontBufferHeight = 480;
// An index into FrontBufferSizes and also the selected item of the size list, which
// FillFrontBufferSizes keeps in step.
int32_t FrontBufferSizeIndex = 0;
int32_t DisplayAspect = 0;
int32_t LoadCharaPatch = 0;
std::vector<FrontBufferSize> FrontBufferSizes;
// Counts from 0. CurrentPad clamps it before use.
int32_t PadConfigPlayer = 0;

// Pairs each dialog page's number with its name and the procedure that receives its messages; a
// row of zero and nulls closes the table.
const LauncherPage LauncherPages[3] = {
    {101, "MainSetting", MainSettingProc},
    {104, "PadConfig", PadConfigProc},
    {0, nullptr, nullptr},
};

// The index is the input code that DecodePadInput returns and PadAssignments stores, and also the
// item's place in each row's list. Reordering the names would change the meaning of saved
// configurations.
const char* const PadInputNames[kInputCodeCount] = {
    "- None -",   "Button01",   "Button02",   "Button03",   "Button04",   "Button05",  "Button06",
    "Button07",   "Button08",   "Button09",   "Button10",   "Button11",   "Button12",  "Button13",
    "Button14",   "Button15",   "Button16",   "POV_0",      "POV_180",    "POV_270",   "POV_90",
    "Axis_X(+)",  "Axis_X(-)",  "Axis_Y(+)",  "Axis_Y(-)",  "Axis_Z(+)",  "Axis_Z(-)", "Axis_RX(+)",
    "Axis_RX(-)", "Axis_RY(+)", "Axis_RY(-)", "Axis_RZ(+)", "Axis_RZ(-)", "Slider(+)", "Slider(-)",
};

// Input codes in the order of AssignRows. The first value, 24, is "Axis_Y(-)" in PadInputNames,
// and the fifth, 9, is "Button09".
const int32_t DefaultPadValues[kPadInputs] = {24, 23, 22, 21, 9, 10, 3,  2,  4,  1,  7,  8,
                                              5,  6,  11, 12, 24, 23, 22, 21, 32, 31, 26, 25};

// Each row gives the id of its radio button, the id of its list and whether it is in use. Row i
// belongs to value i of PadValues, so the order must match DefaultPadValues and the numbered Val
// keys in the file.
const AssignRow AssignRows[kPadInputs] = {
    {1018, 1009, true}, {1019, 1011, true}, {1020, 1012, true}, {1021, 1013, true}, {1022, 1014, true},
    {1023, 1015, true}, {1024, 1016, true}, {1033, 1017, true}, {1034, 1025, true}, {1035, 1026, true},
    {1036, 1027, true}, {1037, 1028, true}, {1038, 1029, true}, {1039, 1030, true}, {1040, 1031, true},
    {1041, 1032, true}, {1046, 1042, true}, {1047, 1043, true}, {1048, 1044, true}, {1049, 1045, true},
    {1054, 1050, true}, {1055, 1051, true}, {1056, 1052, true}, {1057, 1053, true},
};

namespace {

constexpr const char* kKeyConfigPath = ".\\_KeyConfig.ini";
constexpr const char* kKeySection = "KeyConfig";
// First and last id handed to CheckRadio for the assignment rows. The ids of the lists, such as
// 1025, lie inside this range too.
constexpr int kFirstRowButton = 1018;
constexpr int kLastRowButton = 1057;
constexpr int kControllerList = 1008;
constexpr int kPressedInput = 1010;
// Ids belong to one page only: 1004 is the first player's button here, but the 32-bit colour
// button in MainSettingProc.
constexpr int kPlayer1 = 1004;
constexpr int kDefaultButton = 1058;
constexpr int kSizeList = 1001;
constexpr int kSysinfoEdit = 1006;
constexpr int kPadTimer = 255;

// PadValues walks from `up` as if the fields were one array, so the axes must follow directly
// after 16 integers. A field inserted between them stops the build here instead of shifting saved
// values.
static_assert(offsetof(PadAssignment, axes) - offsetof(PadAssignment, up) == 16 * sizeof(int32_t),
              "the 24 values lie in a row");

// GetDxDiagString refuses to answer while this is false.
bool DxDiagOpen = false;
host::SystemInfo DxDiagInfo;
// The code decoded at the previous poll.
int PadConfigLastInput = 0;

gfx::Format DisplayFormat() {
  gfx::DisplayMode mode;
  if (!D3DObject || host::Failed(D3DObject->getAdapterDisplayMode(0, &mode))) return gfx::Format::Unknown;
  return mode.format;
}

struct ReportCaps {
  int vertexMajor = 0, vertexMinor = 0, pixelMajor = 0, pixelMinor = 0;
  int maxTextureWidth = 0, maxTextureHeight = 0;
  int blendStages = 0;
  int maxPointSize = 0;
  int maxPrimitives = 0;
};

// The graphics runtime's capabilities; its programmable stages stand for shader
// model 3. Values the runtime does not report stay 0.
ReportCaps ReadReportCaps() {
  ReportCaps c;
  gfx::DeviceCaps caps;
  // Without a runtime the shader versions stay 0 as well, which is what makes MainSettingProc show
  // its shader message.
  if (!D3DObject || host::Failed(D3DObject->getDeviceCaps(0, &caps))) return c;
  c.vertexMajor = c.pixelMajor = 3;
  c.maxTextureWidth = caps.maxTextureWidth;
  c.maxTextureHeight = caps.maxTextureHeight;
  c.blendStages = gfx::kMaxSamplerStages;
  return c;
}

// Prefers the name from the system information, which is filled only between OpenDxDiag and
// CloseDxDiag. Called later, as for the message in MainSettingProc, it asks the graphics runtime,
// and returns an empty string if that fails too.
std::string AdapterDescription() {
  if (!DxDiagInfo.adapter.empty()) return DxDiagInfo.adapter;
  gfx::AdapterIdentifier id;
  if (D3DObject && host::Succeeded(D3DObject->getAdapterIdentifier(0, &id))) {
    return std::string(id.description, strnlen(id.description, sizeof id.description));
  }
  return {};
}

// The format must hold exactly one %s. A line longer than 319 characters is cut. The text pointer
// is passed by address because appending may replace the buffer.
void Append(char** text, const char* format, const char* value) {
  char line[320];
  std::snprintf(line, sizeof line, format, value);
  AppendHeapString(line, text);
}

// The result code is not needed: GetDxDiagString clears the buffer first, so an unknown property
// prints its label with an empty value.
void AppendDxDiag(char** text, const char* format, int container, const char* property) {
  char value[256];
  GetDxDiagString(value, container, property);
  Append(text, format, value);
}

// Both numbers are always passed; printf ignores the second when the format has a single %d.
void AppendNumbers(char** text, const char* format, int a, int b = 0) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, b);
  AppendHeapString(line, text);
}

// The length is bounded by the field, so a name that fills it without a terminator is not read
// past its end.
std::string StoredName(const PadAssignment& pad) { return std::string(pad.name, strnlen(pad.name, sizeof pad.name)); }

// Keeps one byte for the terminator, so a longer name is cut to fit.
void CopyName(PadAssignment* pad, const std::string& name) {
  size_t n = std::min(name.size(), sizeof pad->name - 1);
  std::memcpy(pad->name, name.data(), n);
  pad->name[n] = 0;
}

PadAssignment& CurrentPad() { return PadAssignments[std::clamp(PadConfigPlayer, 0, kPadPlayers - 1)]; }

// Returns the row's index, or -1 when no row is checked; AdvanceAssignRow relies on that -1.
int CheckedRow(host::DialogPage* page) {
  for (int i = 0; i < kPadInputs; ++i) {
    if (page->IsChecked(AssignRows[i].button)) return i;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- system information

int OpenDxDiag() {
  // Takes a snapshot: the strings do not change until the next call or CloseDxDiag.
  DxDiagInfo = host::ReadSystemInfo();
  DxDiagOpen = true;
  return 1;
}

void CloseDxDiag() {
  DxDiagInfo = host::SystemInfo{};
  DxDiagOpen = false;
}

// Looks up a property by container and name together. The buffer is cleared before any check, so
// it holds a terminated string even on failure, and at most 255 characters are copied to keep the
// last zero. Returns a failure while the information is closed or the name is null, and an
// invalid-argument result for an unknown pair.
int GetDxDiagString(char out[256], int container, const char* property) {
  std::memset(out, 0, 256);
  if (!DxDiagOpen || !property) return host::kResultFail;
  struct Property {
    int container;
    const char* name;
    // A pointer to member, so one table can name the fields and the loop reads them from the
    // current DxDiagInfo.
    std::string host::SystemInfo::*value;
  };
  static const Property kProperties[] = {
      {kDxDiagSystem, "szSystemManufacturerEnglish", &host::SystemInfo::manufacturer},
      {kDxDiagSystem, "szSystemModelEnglish", &host::SystemInfo::model},
      {kDxDiagSystem, "szOSExLongEnglish", &host::SystemInfo::os},
      {kDxDiagSystem, "szProcessorEnglish", &host::SystemInfo::processor},
      {kDxDiagSystem, "szPhysicalMemoryEnglish", &host::SystemInfo::memory},
      {kDxDiagSystem, "szDirectXVersionLongEnglish", &host::SystemInfo::graphicsVersion},
      {kDxDiagDisplay, "szDisplayModeEnglish", &host::SystemInfo::displayMode},
      {kDxDiagDisplay, "szDescription", &host::SystemInfo::adapter},
      {kDxDiagDisplay, "szDisplayMemoryEnglish", &host::SystemInfo::videoMemory},
      {kDxDiagDisplay, "szDriverVersion", &host::SystemInfo::driverVersion},
  };
  for (const Property& p : kProperties) {
    if (p.container != container || std::strcmp(p.name, property) != 0) continue;
    const std::string& v = DxDiagInfo.*p.value;
    size_t n = std::min<size_t>(v.size(), 255);
    std::memcpy(out, v.data(), n);
    return host::kResultOk;
  }
  return host::kResultInvalidArg;
}

// Writes one line per format with four marks, a letter for yes or '-' for no. Without a runtime
// all four are '-'. F tests the format as both display and back buffer; the other three ask what
// works beside the given display format.
void AppendTextureFormatReport(gfx::Format display, char** text) {
  using gfx::FourCC;
  static const uint32_t kCodes[] = {
      20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 34, 40, 41, 50, 81, 51, 52, 60, 63, 64, 110, 117, 61, 62, 67,
      FourCC('M', 'E', 'T', '1'), FourCC('G', 'R', 'G', 'B'), FourCC('R', 'G', 'B', 'G'), FourCC('D', 'X', 'T', '1'),
      FourCC('D', 'X', 'T', '2'), FourCC('D', 'X', 'T', '3'), FourCC('D', 'X', 'T', '4'), FourCC('D', 'X', 'T', '5'),
      FourCC('U', 'Y', 'V', 'Y'), FourCC('Y', 'U', 'Y', '2'), 70, 71, 73, 75, 77, 79, 82, 83, 80, 100, 101, 102,
      111, 112, 113, 114, 115, 116};
  AppendHeapString("[TextureFormat  (F)ull,(T)exture,(D)epth,(R)ender]\r\n", text);
  for (uint32_t code : kCodes) {
    auto f = static_cast<gfx::Format>(code);
    std::string line = std::string(FormatName(f)) + "  ";
    // Pads name and gap to 22 characters so the marks line up: an 8-character name plus two spaces
    // gets 12 more. A longer name keeps its two spaces.
    if (line.size() < 22) line.append(22 - line.size(), ' ');
    gfx::Runtime* r = D3DObject;
    auto mark = [&](bool ok, char letter) { line += ok ? letter : '-'; };
    mark(r && host::Succeeded(r->checkDeviceType(0, f, f, false)), 'F');
    mark(r && host::Succeeded(r->checkDeviceFormat(0, display, 0, gfx::ResourceType::Texture, f)), 'T');
    mark(r && host::Succeeded(r->checkDeviceFormat(0, display, gfx::kUsageDepthStencil, gfx::ResourceType::Surface, f)),
         'D');
    mark(r && host::Succeeded(r->checkDeviceFormat(0, display, gfx::kUsageRenderTarget, gfx::ResourceType::Texture, f)),
         'R');
    line += "\r\n";
    AppendHeapString(line.c_str(), text);
  }
  AppendHeapString("\r\n", text);
}

// Collects the report in one growing heap string, which starts as null and is freed here at the
// end. The adapter line must be built before CloseDxDiag, while DxDiagInfo is still filled. A null
// page skips only the display.
void BuildSystemInformation(host::DialogPage* page) {
  OpenDxDiag();
  char* text = nullptr;
  AppendHeapString("- SystemInformation -\r\n\r\n", &text);
  AppendDxDiag(&text, "%s ", kDxDiagSystem, "szSystemManufacturerEnglish");
  AppendDxDiag(&text, "%s ", kDxDiagSystem, "szSystemModelEnglish");
  AppendHeapString("\r\n", &text);
  AppendDxDiag(&text, "%s\r\n", kDxDiagSystem, "szOSExLongEnglish");
  AppendHeapString("\r\n", &text);
  AppendDxDiag(&text, "Cpu : %s\r\n", kDxDiagSystem, "szProcessorEnglish");
  AppendDxDiag(&text, "RAM : %s\r\n", kDxDiagSystem, "szPhysicalMemoryEnglish");
  AppendHeapString("\r\n", &text);
  AppendDxDiag(&text, "DisplayMode : %s\r\n", kDxDiagDisplay, "szDisplayModeEnglish");
  AppendDxDiag(&text, "DirectX Version : %s\r\n", kDxDiagSystem, "szDirectXVersionLongEnglish");
  AppendHeapString("\r\n", &text);
  Append(&text, "DisplayAdapter : %s\r\n", AdapterDescription().c_str());
  AppendDxDiag(&text, "VRAM : %s\r\n", kDxDiagDisplay, "szDisplayMemoryEnglish");
  AppendDxDiag(&text, "Driver Version : %s\r\n", kDxDiagDisplay, "szDriverVersion");
  AppendHeapString("\r\n", &text);
  ReportCaps caps = ReadReportCaps();
  AppendNumbers(&text, "VertexShader %d.%d\r\n", caps.vertexMajor, caps.vertexMinor);
  AppendNumbers(&text, "PixelShader %d.%d\r\n", caps.pixelMajor, caps.pixelMinor);
  AppendNumbers(&text, "MaxTextureSize : %dx%d\r\n", caps.maxTextureWidth, caps.maxTextureHeight);
  AppendNumbers(&text, "MaxTextureBlendStages : %d\r\n", caps.blendStages);
  AppendNumbers(&text, "MaxPointSize : %d\r\n", caps.maxPointSize);
  AppendNumbers(&text, "MaxPrimitiveCount : %d\r\n", caps.maxPrimitives);
  AppendHeapString("\r\n", &text);
  AppendTextureFormatReport(DisplayFormat(), &text);
  if (text) {
    if (page) page->SetText(kSysinfoEdit, text);
    // When no writer can be opened the report is just shown. The terminator is not written to the
    // file.
    if (ByteStream* out = CreateSysinfoWriter()) {
      WriteByteStream(out, text, std::strlen(text));
      CloseByteStream(out);
    }
    HeapFreeCounted(text);
  }
  CloseDxDiag();
}

// Fills the list and FrontBufferSizes side by side, so that item n of one is entry n of the other;
// MainSettingProc depends on this. A mode that cannot be read is skipped in both.
void FillFrontBufferSizes(host::DialogPage* page) {
  FrontBufferSizes.clear();
  page->ClearList(kSizeList);
  int count = D3DObject ? D3DObject->getAdapterModeCount(0, gfx::Format::X8R8G8B8) : 0;
  for (int i = 0; i < count; ++i) {
    gfx::DisplayMode mode;
    if (host::Failed(D3DObject->enumAdapterModes(0, gfx::Format::X8R8G8B8, i, &mode))) continue;
    // The adapter can report the same size more than once; without this check the list would
    // repeat it.
    bool listed = std::any_of(FrontBufferSizes.begin(), FrontBufferSizes.end(), [&](const FrontBufferSize& s) {
      return s.width == mode.width && s.height == mode.height;
    });
    if (listed) continue;
    char text[48];
    std::snprintf(text, sizeof text, "%d x %d", mode.width, mode.height);
    if (mode.width == 640 && mode.height == 480) {
      std::strcat(text, " (default)");
      // Read before the push below, so it is the index this entry is about to get. If 640 x 480 is
      // not offered, the previous index stays.
      FrontBufferSizeIndex = static_cast<int32_t>(FrontBufferSizes.size());
    }
    FrontBufferSizes.push_back({mode.width, mode.height});
    page->AddListItem(kSizeList, text);
  }
  page->SelectListItem(kSizeList, FrontBufferSizeIndex);
}

// Returns 1 for a message it handled and 0 otherwise. Opening first limits the settings to what
// the display allows and then shows them; later commands copy the changed control back into its
// global.
int MainSettingProc(host::DialogPage* page, uint32_t message, uintptr_t word, intptr_t) {
  if (!page) return 0;
  if (message == host::kDialogOpen) {
    BuildSystemInformation(page);
    gfx::Format format = DisplayFormat();
    int bits = FormatBitsPerPixel(format);
    // A desktop of another depth rules out the window mode. The setting is changed before
    // CheckRadio below, so the buttons show the forced value and not the disabled choice.
    if (bits != 16 && bits != 32) {
      ScreenWindowed = 0;
      page->Enable(1003, false);
    }
    // Without A8R8G8B8 textures the 32-bit choice is disabled and the depth falls to 16.
    if (!D3DObject || host::Failed(D3DObject->checkDeviceFormat(0, format, 0, gfx::ResourceType::Texture,
                                                               gfx::Format::A8R8G8B8))) {
      ScreenColourDepth = 16;
      page->Enable(1004, false);
    }
    page->CheckRadio(1002, 1003, ScreenWindowed ? 1003 : 1002);
    page->CheckRadio(1004, 1005, ScreenColourDepth == 32 ? 1004 : 1005);
    // The three aspect buttons have consecutive ids, so 1060 + 2 selects the last. The clamp keeps
    // an out-of-range setting from checking a foreign control.
    page->CheckRadio(1060, 1062, 1060 + std::clamp(DisplayAspect, 0, 2));
    LoadCharaPatch = 0;
    FillFrontBufferSizes(page);
    ReportCaps caps = ReadReportCaps();
    // The lower of the two versions counts. ReadReportCaps gives either 3 or 0, so the message
    // appears when the capabilities could not be read. The page still opens after it.
    if (std::min(caps.vertexMajor, caps.pixelMajor) < 2) {
      page->ShowMessage("Error", "グラフィックカードが ShaderModel 2.0 以上に対応していません。\nDisplayAdapter : " +
                                     AdapterDescription());
    }
    return 1;
  }
  if (message != host::kDialogCommand) return 0;
  int id = host::CommandId(word);
  switch (id) {
    case kSizeList: {
      int index = page->ListSelection(kSizeList);
      // With nothing selected the index is outside the vector, and the previous size stays.
      if (index >= 0 && index < static_cast<int>(FrontBufferSizes.size())) {
        FrontBufferSizeIndex = index;
        FrontBufferWidth = FrontBufferSizes[static_cast<size_t>(index)].width;
        FrontBufferHeight = FrontBufferSizes[static_cast<size_t>(index)].height;
      }
      break;
    }
    case 1002:
    case 1003: ScreenWindowed = page->IsChecked(1003) ? 1 : 0; break;
    case 1004:
    case 1005: ScreenColourDepth = page->IsChecked(1004) ? 32 : 16; break;
    case 1059: LoadCharaPatch = page->IsChecked(1059) ? 1 : 0; break;
    case 1060:
    case 1061:
    // The reverse of the mapping used on opening: 1061 gives 1.
    case 1062: DisplayAspect = id - 1060; break;
    default: return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- pad assignment

int32_t* PadValues(PadAssignment* pad) { return &pad->up; }
// Read-only view of the same 24 integers, with the same reliance on their layout.
const int32_t* PadValues(const PadAssignment* pad) { return &pad->up; }

// Resets just the 24 input values; the chosen device and its name stay. A player out of range is
// ignored.
void ResetPadAssignmentValues(int player) {
  if (player < 0 || player >= kPadPlayers) return;
  std::memcpy(PadValues(&PadAssignments[player]), DefaultPadValues, sizeof DefaultPadValues);
}

// Reads keys such as P0_Num, P0_Name and P0_Val00 to P0_Val23 for each player. A missing number
// becomes -1 and not the default, so a partial file also replaces values that were reset before.
void LoadKeyConfig(IniFile* ini) {
  if (!ini) return;
  char key[32];
  for (int n = 0; n < kPadPlayers; ++n) {
    PadAssignment& pad = PadAssignments[n];
    std::snprintf(key, sizeof key, "P%01d_Num", n);
    const char* v = ini->GetValue(kKeySection, key);
    pad.device = v ? IniValueInt(v) : -1;
    std::snprintf(key, sizeof key, "P%01d_Name", n);
    // Cleared first so that no part of an earlier name is left when the key is missing or shorter.
    std::memset(pad.name, 0, sizeof pad.name);
    ini->GetKeyString(kKeySection, key, pad.name, static_cast<int>(sizeof pad.name) - 1);
    pad.name[sizeof pad.name - 1] = 0;
    int32_t* values = PadValues(&pad);
    for (int j = 0; j < kPadInputs; ++j) {
      std::snprintf(key, sizeof key, "P%01d_Val%02d", n, j);
      v = ini->GetValue(kKeySection, key);
      values[j] = v ? IniValueInt(v) : -1;
    }
  }
}

// Writes the same keys that LoadKeyConfig reads; the two key formats must change together.
void SaveKeyConfig(IniFile* ini) {
  if (!ini) return;
  char key[32];
  for (int n = 0; n < kPadPlayers; ++n) {
    PadAssignment& pad = PadAssignments[n];
    std::snprintf(key, sizeof key, "P%01d_Num", n);
    ini->WriteInt(kKeySection, key, pad.device);
    std::snprintf(key, sizeof key, "P%01d_Name", n);
    host::WriteProfileString(kKeySection, key, StoredName(pad).c_str(), ini->path);
    const int32_t* values = PadValues(&pad);
    for (int j = 0; j < kPadInputs; ++j) {
      std::snprintf(key, sizeof key, "P%01d_Val%02d", n, j);
      ini->WriteInt(kKeySection, key, values[j]);
    }
  }
}

// Builds the page's lists before any player is shown. Entry 0 of the controller list is "- None
// -", so controller i stands at entry i + 1, and a stored device number is a list index and not a
// slot index.
void FillPadConfigControls(host::DialogPage* page) {
  page->ClearList(kControllerList);
  page->AddListItem(kControllerList, "- None -");
  for (int i = 0; i < ControllerCount && i < kMaxControllers; ++i) {
    // The product name is bounded by its field and loses trailing spaces; ShowPadConfigPlayer
    // later compares with this shortened form.
    const char* product = ControllerSlots[i].instance.productName;
    std::string name(product, strnlen(product, sizeof ControllerSlots[i].instance.productName));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    page->AddListItem(kControllerList, name);
    // Players with a connected controller start from the defaults. PadConfigProc loads the file
    // afterwards, so saved values win.
    if (i < kPadPlayers) ResetPadAssignmentValues(i);
  }
  page->CheckRadio(kPlayer1, kPlayer1 + 3, kPlayer1);
  // Becomes the button of the first row in use, so that one row is checked from the start. Rows
  // not in use are hidden and disabled, which StorePadConfigPlayer later reads as value 0.
  int first = -1;
  for (const AssignRow& row : AssignRows) {
    if (!row.enabled) {
      page->Show(row.button, false);
      page->Enable(row.button, false);
      page->Show(row.list, false);
      page->Enable(row.list, false);
      continue;
    }
    page->ClearList(row.list);
    for (const char* name : PadInputNames) page->AddListItem(row.list, name);
    page->SelectListItem(row.list, 0);
    if (first < 0) first = row.button;
  }
  if (first >= 0) page->CheckRadio(kFirstRowButton, kLastRowButton, first);
}

// Copies a player's assignment into the controls. A player outside the range, such as -1,
// refreshes the current one.
void ShowPadConfigPlayer(host::DialogPage* page, int player) {
  if (player >= 0 && player < kPadPlayers) PadConfigPlayer = player;
  const PadAssignment& pad = CurrentPad();
  int entry = 0;
  if (pad.device >= 0 && pad.device < page->ListCount(kControllerList)) {
    std::string listed = page->ListItem(kControllerList, pad.device);
    // The controllers may be plugged in differently than when the file was saved, so the number
    // counts only if the stored name begins with the name now listed there. Otherwise the page
    // shows "- None -".
    if (StoredName(pad).compare(0, listed.size(), listed) == 0) entry = pad.device;
  }
  if (!page->SelectListItem(kControllerList, entry)) page->SelectListItem(kControllerList, 0);
  const int32_t* values = PadValues(&pad);
  // The stored code can be used as the item number because the lists were filled from
  // PadInputNames in order.
  for (int i = 0; i < kPadInputs; ++i) page->SelectListItem(AssignRows[i].list, values[i]);
}

// The reverse of ShowPadConfigPlayer for the current player. It must run before PadConfigPlayer
// changes, or the controls would be saved under the wrong player.
void StorePadConfigPlayer(host::DialogPage* page) {
  PadAssignment& pad = CurrentPad();
  pad.device = page->ListSelection(kControllerList);
  // Entry 0 is no controller, so the last real name is kept instead of being replaced by "- None
  // -".
  if (pad.device > 0) CopyName(&pad, page->ListItem(kControllerList, pad.device));
  int32_t* values = PadValues(&pad);
  for (int i = 0; i < kPadInputs; ++i) {
    values[i] = page->IsEnabled(AssignRows[i].button) ? page->ListSelection(AssignRows[i].list) : 0;
  }
}

// Reduces the controller's state to one input code, 0 for none. Buttons come before axes and axes
// before the POV switch; of several held buttons the highest number wins.
int DecodePadInput(const ControllerSummary& s) {
  // Buttons past the sixteenth have no code.
  for (int k = 16; k >= 1; --k) {
    if (s.held & 1u << (k - 1)) return k;
  }
  const int32_t axes[7] = {s.axes[0], s.axes[1], s.axes[2], s.axes[3], s.axes[4], s.axes[5], s.slider};
  // Only full deflection counts, so a slightly moved stick assigns nothing. Each axis has two
  // codes, plus then minus: axes[1] at -127 gives kAssignAxisXPlus + 3, the place of "Axis_Y(-)".
  // The slider comes seventh.
  for (int i = 0; i < 7; ++i) {
    if (axes[i] == 127) return kAssignAxisXPlus + 2 * i;
    if (axes[i] == -127) return kAssignAxisXPlus + 2 * i + 1;
  }
  // A low word of 0xFFFF means the switch is centred. Rejecting angles above 35999 keeps the index
  // below at 7 or less.
  if ((s.pov & 0xFFFF) == 0xFFFF || s.pov > 35999) return 0;
  // Angles in hundredths of a degree become numeric keypad digits in steps of 45 degrees: 9000 /
  // 4500 = 2 gives 6, right. Diagonals give odd digits and so no code.
  static const int kDigits[8] = {8, 9, 6, 3, 2, 1, 4, 7};
  switch (kDigits[s.pov / 4500]) {
    case 8: return kAssignPovUp;
    case 2: return kAssignPovDown;
    case 4: return kAssignPovLeft;
    case 6: return kAssignPovRight;
    default: return 0;
  }
}

// Returns the list id of the row that is both checked and focused, on its button or its list, else
// 0. With the focus elsewhere a controller press therefore assigns nothing.
int FocusedAssignRow(host::DialogPage* page) {
  int focus = page->Focus();
  for (const AssignRow& row : AssignRows) {
    if (page->IsChecked(row.button) && (focus == row.button || focus == row.list)) return row.list;
  }
  return 0;
}

void AdvanceAssignRow(host::DialogPage* page) {
  int from = CheckedRow(page);
  for (int step = 1; step <= kPadInputs; ++step) {
    // Starts after the checked row and wraps: from row 23 the first step gives 48 % 24 = 0, and
    // with no row checked (-1) it also gives 0. The last step comes back to the starting row.
    const AssignRow& row = AssignRows[(from + step + kPadInputs) % kPadInputs];
    if (!page->IsEnabled(row.button)) continue;
    page->CheckRadio(kFirstRowButton, kLastRowButton, row.button);
    page->SetFocus(row.list);
    // The focus ends on the button of the checked row, which FocusedAssignRow accepts, so the next
    // press goes to this row.
    page->SetFocus(row.button);
    return;
  }
}

// Using a list also checks its row. Ids that are not assignment lists match nothing.
void SelectAssignRowForList(host::DialogPage* page, int commandId) {
  for (const AssignRow& row : AssignRows) {
    if (row.list == commandId) page->CheckRadio(kFirstRowButton, kLastRowButton, row.button);
  }
}

// Needs up-to-date ControllerSummaries. A player without a connected controller, or a hidden page,
// counts as no input.
void TakePadConfigInput(host::DialogPage* page) {
  int k = CurrentPad().device;
  int code = 0;
  if (k >= 1 && k <= kMaxControllers && k <= ControllerCount && page->IsPageVisible()) {
    // Entry 0 of the list is "- None -", so device 1 is summary 0.
    code = DecodePadInput(ControllerSummaries[k - 1]);
    page->SetText(kPressedInput, PadInputNames[code]);
    // Assigns only when the previous poll saw no input. A held button would otherwise fill one row
    // after another, as each assignment moves on to the next row.
    if (code && !PadConfigLastInput) {
      if (int list = FocusedAssignRow(page)) {
        page->SelectListItem(list, code);
        AdvanceAssignRow(page);
      }
    }
  }
  PadConfigLastInput = code;
}

// The devices are polled first; otherwise the decoded state would be that of an earlier poll.
void PollPadConfigInput(host::DialogPage* page) {
  PollInputDevices();
  TakePadConfigInput(page);
}

int PadConfigProc(host::DialogPage* page, uint32_t message, uintptr_t word, intptr_t) {
  if (!page) return 0;
  switch (message) {
    case host::kDialogOpen: {
      PadConfigPlayer = 0;
      PadConfigLastInput = 0;
      // The order matters: filling sets defaults, the file then overwrites them, and only after
      // that are the values shown. When the file cannot be loaded, the assignments stay as filling
      // left them.
      FillPadConfigControls(page);
      IniFile ini;
      if (ini.Load(kKeyConfigPath)) LoadKeyConfig(&ini);
      ShowPadConfigPlayer(page, PadConfigPlayer);
      page->StartTimer(kPadTimer, 50);
      return 1;
    }
    case host::kDialogTimer:
      PollPadConfigInput(page);
      return 1;
    case host::kDialogCommand: {
      int id = host::CommandId(word);
      // Storing takes over the new controller's number and name, and showing again with -1 checks
      // them against the list for the same player.
      if (id == kControllerList && host::CommandNotification(word) == host::kNotifySelectionChanged) {
        StorePadConfigPlayer(page);
        ShowPadConfigPlayer(page, -1);
      }
      if (id >= kPlayer1 && id < kPlayer1 + kPadPlayers) {
        // The controls still hold the old player's edits, so they are stored before the new player
        // is shown.
        StorePadConfigPlayer(page);
        ShowPadConfigPlayer(page, id - kPlayer1);
      } else if (id == kDefaultButton) {
        // The controls are deliberately not stored here: the defaults replace whatever the rows
        // show, while device and name remain.
        ResetPadAssignmentValues(PadConfigPlayer);
        ShowPadConfigPlayer(page, -1);
      } else {
        SelectAssignRowForList(page, id);
      }
      return 1;
    }
    case host::kDialogClose: {
      page->StopTimer(kPadTimer);
      // Takes over the edits of the player still on the page before writing; without it only
      // players left earlier would be saved. If the file cannot be opened, the assignments remain
      // in memory.
      StorePadConfigPlayer(page);
      IniFile ini;
      if (ini.OpenForWrite(kKeyConfigPath)) SaveKeyConfig(&ini);
      return 1;
    }
    default: return 0;
  }
}
