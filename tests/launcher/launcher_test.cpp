// The launcher pages over a memory page and a fake graphics runtime: pad input
// decoding, the key configuration file, the controller match, the assignment rows,
// the front-buffer size list, the system information report and its file, and
// the system information source over a fake file tree.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/IniFile.h"
#include "app/InputDevices.h"
#include "formats/file_io.h"
#include "gfx/device.h"
#include "host/dialog_pages.h"
#include "host/system_info.h"
#include "scenes/Launcher.h"
#include "support/test_env.h"

namespace {

using gfx::Format;

// A runtime with a fixed mode list and a set of supported {usage, format} pairs.
class FakeRuntime : public gfx::Runtime {
 public:
  // Serves both the count and the enumeration, whatever adapter or format is asked for. Entries
  // come back in list order, and an empty list gives a count of 0.
  std::vector<gfx::DisplayMode> modes;
  std::set<uint32_t> fullScreen;         // formats checkDeviceType accepts
  std::set<std::pair<uint32_t, uint32_t>> resources;  // {usage, format}
  Format display = Format::X8R8G8B8;

  gfx::Result getAdapterDisplayMode(int, gfx::DisplayMode* out) override {
    *out = {640, 480, 60, display};
    return gfx::kResultOk;
  }
  gfx::Result getAdapterIdentifier(int, gfx::AdapterIdentifier* out) override {
    *out = {};
    std::strcpy(out->description, "Fake Adapter");
    return gfx::kResultOk;
  }
  int getAdapterModeCount(int, Format) override { return static_cast<int>(modes.size()); }
  // at() throws on an index outside the list, so a page that runs past getAdapterModeCount fails
  // its test instead of reading stray memory.
  gfx::Result enumAdapterModes(int, Format, int index, gfx::DisplayMode* out) override {
    *out = modes.at(static_cast<size_t>(index));
    return gfx::kResultOk;
  }
  // The first two values reach the report as "MaxTextureSize : 4096x2048"; they differ so that
  // swapped width and height would show.
  gfx::Result getDeviceCaps(int, gfx::DeviceCaps* out) override {
    *out = {4096, 2048, 4, 16};
    return gfx::kResultOk;
  }
  // Succeeds only when display and back-buffer formats are equal and the format is in fullScreen.
  // With just X8R8G8B8 listed, that format's report line gets its F and the A8R8G8B8 line does
  // not.
  gfx::Result checkDeviceType(int, Format d, Format b, bool) override {
    return d == b && fullScreen.count(static_cast<uint32_t>(d)) ? gfx::kResultOk : gfx::kErrNotAvailable;
  }
  // Looks up usage and format alone; the resource type and adapter format play no part. Usage 0
  // therefore stands for a plain texture: A8R8G8B8 listed with 0 and with the render-target usage
  // reads "-T-R" in the report.
  gfx::Result checkDeviceFormat(int, Format, uint32_t usage, gfx::ResourceType, Format f) override {
    return resources.count({usage, static_cast<uint32_t>(f)}) ? gfx::kResultOk : gfx::kErrNotAvailable;
  }
  // Refuses every request and leaves the device pointer unwritten, so the pages have to manage
  // with the queries above.
  gfx::Result createDevice(int, SDL_Window*, uint32_t, gfx::PresentParams*, const gfx::CaptureOptions*,
                           gfx::Device**) override {
    return gfx::kErrNotAvailable;
  }
};

// Splits at CR LF and keeps blank lines as empty strings, so indices match the report's line
// positions. A closing line end adds no extra entry: "a\r\n\r\n" gives "a" and "". A last line
// without a line end is kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    // Without a line end, end is text.size() and this steps two past it; the loop's less-than test
    // still stops there.
    at = end + 2;
  }
  return out;
}

// The launcher code keeps its state in globals, so each test starts and ends with them reset. cwd_
// is declared after dir_ because it is built from dir_'s path; it is also destroyed first, so the
// working directory is given up before the temporary directory goes. Relative names such as
// ".\\_KeyConfig.ini" resolve inside dir_.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because the tests write files under relative names. If it fails, GoogleTest
    // skips the test body but still calls TearDown.
    ASSERT_TRUE(cwd_.entered());
    std::memset(PadAssignments, 0, sizeof PadAssignments);
    std::memset(ControllerSummaries, 0, sizeof ControllerSummaries);
    saved_ = D3DObject;
    D3DObject = nullptr;
    ControllerCount = 0;
  }
  void TearDown() override {
    // A FakeRuntime is a local of the test body and is already destroyed here, so the global must
    // stop pointing to it before the next test.
    D3DObject = saved_;
    ControllerCount = 0;
    for (ControllerSlot& s : ControllerSlots) s.instance = {};
    std::memset(PadAssignments, 0, sizeof PadAssignments);
    std::memset(ControllerSummaries, 0, sizeof ControllerSummaries);
  }
  // Sets the count and the product names only. Nothing is bounds-checked: there must be no more
  // names than ControllerSlots has entries, and each must fit productName with its terminator.
  void Controllers(const std::vector<std::string>& names) {
    ControllerCount = static_cast<int>(names.size());
    for (size_t i = 0; i < names.size(); ++i) std::strcpy(ControllerSlots[i].instance.productName, names[i].c_str());
  }

  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  host::MemoryDialogPage page_;
  gfx::Runtime* saved_ = nullptr;
};

// Button bit n gives code n + 1, so bit 4 gives 5. Axis a gives 21 + 2a at +127 and one more at
// -127: axis 1 at -127 is 21 + 2 + 1 = 24, and the slider, counted as axis 6, gives 33 and 34. The
// hat takes 17 to 20 in the order up, down, left, right.
TEST_F(Launcher, DecodesTheHighestButtonThenAFullAxisThenTheHat) {
  struct Case {
    uint32_t held;
    int axis;  // -1 none, 6 the slider
    int value;
    uint32_t pov;
    int code;
  } cases[] = {
      {0, -1, 0, 0xFFFFFFFFu, 0},          // nothing
      {1u << 1 | 1u << 4, -1, 0, 0, 5},    // buttons 2 and 5: Button05
      {1u << 15, 0, 127, 0, 16},           // a button before an axis
      {1u << 20, -1, 0, 0xFFFFFFFFu, 0},   // past the sixteenth: no code
      {0, 0, 126, 0xFFFFFFFFu, 0},         // not full
      {0, 0, 127, 0, 21},                  // before the hat
      {0, 1, -127, 0xFFFFFFFFu, 24},
      {0, 5, -127, 0xFFFFFFFFu, 32},
      {0, 6, 127, 0xFFFFFFFFu, 33},
      {0, 6, -127, 0xFFFFFFFFu, 34},
      {0, -1, 0, 0, 17},
      {0, -1, 0, 4500, 0},                 // diagonal
      {0, -1, 0, 9000, 20},
      {0, -1, 0, 18000, 18},
      {0, -1, 0, 27000, 19},
      {0, -1, 0, 0x0001FFFFu, 0},          // centred in the low half
      {0, -1, 0, 36000, 0},                // outside 0-35999
      {0, -1, 0, 50000, 0},
  };
  for (const Case& c : cases) {
    // A zeroed summary is not an idle pad: pov 0 is the hat's up position, code 17. That is why
    // pov is set in each case, and an idle hat is written as 0xFFFFFFFF.
    ControllerSummary s{};
    s.held = c.held;
    s.pov = c.pov;
    // The slider is a field of its own, not a seventh entry of axes, so 6 must not be used as an
    // index.
    if (c.axis == 6) s.slider = c.value;
    else if (c.axis >= 0) s.axes[c.axis] = c.value;
    EXPECT_EQ(DecodePadInput(s), c.code) << c.held << " " << c.axis << " " << c.value << " " << c.pov;
  }
  // The names are indexed by the decoded code, so the table order and DecodePadInput have to
  // change together.
  EXPECT_STREQ(PadInputNames[5], "Button05");
  EXPECT_STREQ(PadInputNames[34], "Slider(-)");
}

// Save, load and save again: the loaded assignments must equal the originals in memory, and the
// second file must equal the first byte for byte.
TEST_F(Launcher, KeyConfigWritesAndReadsBackByteForByte) {
  for (int n = 0; n < kPadPlayers; ++n) {
    PadAssignments[n].device = n;
    std::snprintf(PadAssignments[n].name, sizeof PadAssignments[n].name, "Pad %d", n);
    int32_t* v = PadValues(&PadAssignments[n]);
    // The offset differs per player and input: before the remainder player 1 starts at 7 and
    // player 2 at 14. Values that land with the wrong player or input are thus noticed, while the
    // remainder keeps them below kInputCodeCount.
    for (int j = 0; j < kPadInputs; ++j) v[j] = (n * 7 + j) % kInputCodeCount;
  }
  PadAssignment written[kPadPlayers];
  std::memcpy(written, PadAssignments, sizeof written);
  {
    // The inner block ends the IniFile's life, so its destructor has run before the file is read
    // back.
    IniFile out;
    ASSERT_TRUE(out.OpenForWrite(".\\_KeyConfig.ini"));
    SaveKeyConfig(&out);
  }
  std::string first = testsupport::ReadFile(dir_ / "_KeyConfig.ini");
  EXPECT_NE(first.find("P0_Num= 0"), std::string::npos) << first;
  EXPECT_NE(first.find("P3_Val23= "), std::string::npos);
  // Overwrites everything with a pattern, so that whatever LoadKeyConfig leaves unset shows in the
  // memcmp below. That comparison also covers the bytes after each name's terminator, which were
  // zero when saved.
  std::memset(PadAssignments, 0x55, sizeof PadAssignments);
  IniFile in;
  ASSERT_TRUE(in.Load(".\\_KeyConfig.ini"));
  LoadKeyConfig(&in);
  EXPECT_EQ(std::memcmp(PadAssignments, written, sizeof written), 0);
  // Without the removal, a second save that wrote nothing would still compare equal to the first
  // file.
  std::remove((dir_ / "_KeyConfig.ini").c_str());
  {
    IniFile out;
    ASSERT_TRUE(out.OpenForWrite(".\\_KeyConfig.ini"));
    SaveKeyConfig(&out);
  }
  EXPECT_EQ(testsupport::ReadFile(dir_ / "_KeyConfig.ini"), first);
}

// Player 0 has no keys at all, so its device reads -1 and its name is empty. Player 1 has only
// some: the missing first value reads -1, while P1_Val03 lands at index 3. Of the 400 characters
// of its name, 255 remain.
TEST_F(Launcher, KeyConfigMissingKeysReadAsMinusOneAndALongNameIsCut) {
  std::string longName(400, 'n');
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "_KeyConfig.ini",
                                     "[KeyConfig]\r\nP1_Num= 2\r\nP1_Name=" + longName + "\r\nP1_Val03= 9\r\n"));
  std::memset(PadAssignments, 0x55, sizeof PadAssignments);
  IniFile in;
  ASSERT_TRUE(in.Load(".\\_KeyConfig.ini"));
  LoadKeyConfig(&in);
  EXPECT_EQ(PadAssignments[0].device, -1);
  EXPECT_STREQ(PadAssignments[0].name, "");
  EXPECT_EQ(PadAssignments[1].device, 2);
  EXPECT_EQ(std::string(PadAssignments[1].name), longName.substr(0, 255));
  EXPECT_EQ(PadAssignments[1].up, -1);
  EXPECT_EQ(PadValues(&PadAssignments[1])[3], 9);
}

// The list shows the product name without its trailing spaces. Entry 0 stands for no controller,
// so two controllers make three entries and controller n sits at entry n.
TEST_F(Launcher, ControllerListMatchesTheStoredName) {
  Controllers({"Stick A   ", "Stick B"});
  FillPadConfigControls(&page_);
  EXPECT_EQ(page_.ListItem(1008, 1), "Stick A");
  EXPECT_EQ(page_.ListCount(1008), 3);
  EXPECT_EQ(PadValues(&PadAssignments[1])[0], 24);  // the first controllers' players get the defaults
  EXPECT_EQ(PadAssignments[2].up, 0);
  // An entry is selected only if the device number is one of the controllers found and the stored
  // name begins with that controller's name. "Stick B (USB)" therefore still finds "Stick B", but
  // "Stick" does not find "Stick A", and "Stick A" stored with device 2 is not looked for at entry
  // 1.
  struct Case {
    int device;
    const char* name;
    int entry;
  } cases[] = {
      {2, "Stick B", 2}, {2, "Stick B (USB)", 2}, {2, "Stick A", 0}, {5, "", 0}, {-1, "Stick A", 0}, {1, "Stick", 0},
  };
  for (const Case& c : cases) {
    PadAssignments[0].device = c.device;
    std::strcpy(PadAssignments[0].name, c.name);
    ShowPadConfigPlayer(&page_, 0);
    EXPECT_EQ(page_.ListSelection(1008), c.entry) << c.device << " " << c.name;
  }
  // A device outside the controllers found decodes nothing.
  PadAssignments[0].device = 5;
  // Device numbers start at 1, so device 5 would read summary 4. A button is held there to show
  // that the count of two controllers decides, not the lack of input.
  ControllerSummaries[4].held = 1;
  TakePadConfigInput(&page_);
  EXPECT_EQ(page_.Text(1010), "");
}

TEST_F(Launcher, AssignmentRowsAdvanceAndTakeAnInputOnlyAfterAPollWithoutOne) {
  Controllers({"Stick"});
  FillPadConfigControls(&page_);
  PadAssignments[0].device = 1;
  std::strcpy(PadAssignments[0].name, "Stick");
  // A hat left at 0 would decode as up and be taken as an input on the first poll.
  ControllerSummaries[0].pov = 0xFFFFFFFFu;
  ShowPadConfigPlayer(&page_, 0);
  EXPECT_EQ(page_.ListSelection(1008), 1);
  EXPECT_TRUE(page_.IsChecked(1018));
  // Moves both the mark and the focus to the next row, and from the last row back to the first.
  AdvanceAssignRow(&page_);
  EXPECT_TRUE(page_.IsChecked(1019));
  EXPECT_FALSE(page_.IsChecked(1018));
  EXPECT_EQ(page_.Focus(), 1019);
  SelectAssignRowForList(&page_, 1053);  // the last row
  EXPECT_TRUE(page_.IsChecked(1057));
  AdvanceAssignRow(&page_);
  EXPECT_TRUE(page_.IsChecked(1018));

  // An input is taken only while the focus is on the active row. Row one is active again after the
  // wrap, and 1009 is its list.
  page_.SetFocus(1009);  // UP's list
  ControllerSummaries[0].held = 1u << 2;
  // Bit 2 decodes to 3, which gives the text "Button03" and list entry 3; the mark then moves on
  // to the second row.
  TakePadConfigInput(&page_);
  EXPECT_EQ(page_.Text(1010), "Button03");
  EXPECT_EQ(page_.ListSelection(1009), 3);
  EXPECT_TRUE(page_.IsChecked(1019));
  // Without this rule one long press would fill row after row, because the mark has already moved
  // on. The second row keeps its default, 23.
  TakePadConfigInput(&page_);  // still held: not taken again
  EXPECT_EQ(page_.ListSelection(1011), 23);
  EXPECT_TRUE(page_.IsChecked(1019));
  ControllerSummaries[0].held = 0;
  // A poll that decodes nothing lets the next input be taken; axis 1 at -127 then gives 24 for the
  // second row.
  TakePadConfigInput(&page_);
  EXPECT_EQ(page_.Text(1010), "- None -");
  ControllerSummaries[0].axes[1] = -127;
  TakePadConfigInput(&page_);
  EXPECT_EQ(page_.ListSelection(1011), 24);
  EXPECT_TRUE(page_.IsChecked(1020));
  // Without the focus on the active row nothing is taken.
  ControllerSummaries[0].axes[1] = 0;
  // This empty poll is needed so that the next press is turned down because of the focus alone,
  // and not because an input was still held.
  TakePadConfigInput(&page_);
  page_.SetFocus(1008);
  ControllerSummaries[0].held = 1;
  TakePadConfigInput(&page_);
  EXPECT_EQ(page_.ListSelection(1012), 22);

  StorePadConfigPlayer(&page_);
  EXPECT_EQ(PadAssignments[0].device, 1);
  EXPECT_STREQ(PadAssignments[0].name, "Stick");
  EXPECT_EQ(PadAssignments[0].up, 3);
  EXPECT_EQ(PadAssignments[0].down, 24);
}

// The choice made for player 1 has to survive both the switch to player 2 and the closing of the
// page, which writes the file.
TEST_F(Launcher, PadConfigPageKeepsTheFileAcrossOpenAndClose) {
  Controllers({"Stick"});
  ASSERT_EQ(PadConfigProc(&page_, host::kDialogOpen, 0, 0), 1);
  EXPECT_EQ(page_.timers.at(255), 50);
  EXPECT_EQ(PadAssignments[0].up, 24);  // no file: the defaults
  page_.SelectListItem(1008, 1);
  PadConfigProc(&page_, host::kDialogCommand, host::CommandWord(1008, host::kNotifySelectionChanged), 0);
  PadConfigProc(&page_, host::kDialogCommand, host::CommandWord(1005), 0);  // Player 2
  EXPECT_EQ(PadConfigPlayer, 1);
  ASSERT_EQ(PadConfigProc(&page_, host::kDialogClose, 0, 0), 1);
  EXPECT_TRUE(page_.timers.empty());
  // With the globals cleared and a fresh page, the values checked next can only have come from the
  // file.
  std::memset(PadAssignments, 0, sizeof PadAssignments);
  host::MemoryDialogPage again;
  PadConfigProc(&again, host::kDialogOpen, 0, 0);
  EXPECT_EQ(PadAssignments[0].device, 1);
  EXPECT_STREQ(PadAssignments[0].name, "Stick");
  EXPECT_EQ(again.ListSelection(1008), 1);
  EXPECT_EQ(again.ListSelection(1018 - 9), 24);
}

// Five modes hold three sizes, since the refresh rate does not count. The sizes keep the order in
// which they first appear, so 640 x 480 is entry 1 and not first.
TEST_F(Launcher, FrontBufferSizesAreDistinctWithTheDefaultMarked) {
  FakeRuntime fake;
  fake.modes = {{800, 600, 60, Format::X8R8G8B8}, {640, 480, 60, Format::X8R8G8B8},
                {800, 600, 75, Format::X8R8G8B8}, {1024, 768, 60, Format::X8R8G8B8},
                {640, 480, 75, Format::X8R8G8B8}};
  D3DObject = &fake;
  FillFrontBufferSizes(&page_);
  ASSERT_EQ(page_.ListCount(1001), 3);
  EXPECT_EQ(page_.ListItem(1001, 0), "800 x 600");
  EXPECT_EQ(page_.ListItem(1001, 1), "640 x 480 (default)");
  EXPECT_EQ(page_.ListItem(1001, 2), "1024 x 768");
  EXPECT_EQ(FrontBufferSizeIndex, 1);
  EXPECT_EQ(page_.ListSelection(1001), 1);
  page_.SelectListItem(1001, 2);
  // The notification is sent by hand; on it the page turns the selected entry into the
  // front-buffer width and height.
  MainSettingProc(&page_, host::kDialogCommand, host::CommandWord(1001, host::kNotifySelectionChanged), 0);
  EXPECT_EQ(FrontBufferWidth, 1024);
  EXPECT_EQ(FrontBufferHeight, 768);
  // TearDown does not reset these globals, so later tests would otherwise see 1024 x 768.
  FrontBufferWidth = 640;
  FrontBufferHeight = 480;
  FrontBufferSizeIndex = 0;
}

TEST_F(Launcher, ReportListsItsLinesInOrderAndGoesToTheFile) {
  FakeRuntime fake;
  fake.fullScreen = {static_cast<uint32_t>(Format::X8R8G8B8)};
  fake.resources = {{0, static_cast<uint32_t>(Format::A8R8G8B8)},
                    {gfx::kUsageRenderTarget, static_cast<uint32_t>(Format::A8R8G8B8)},
                    {gfx::kUsageDepthStencil, static_cast<uint32_t>(Format::D24S8)},
                    {0, static_cast<uint32_t>(gfx::FourCC('D', 'X', 'T', '1'))}};
  D3DObject = &fake;
  ASSERT_EQ(MainSettingProc(&page_, host::kDialogOpen, 0, 0), 1);
  EXPECT_TRUE(page_.messages.empty());
  EXPECT_TRUE(page_.IsEnabled(1004));
  std::string text = page_.Text(1006);
  EXPECT_EQ(testsupport::ReadFile(dir_ / "_Sysinfo.txt"), text);
  // The report describes the machine the test runs on, so the expected lines are built from a
  // second reading. The runtime's "Fake Adapter" is expected only where that reading has no
  // adapter name.
  host::SystemInfo info = host::ReadSystemInfo();
  std::vector<std::string> lines = Lines(text);
  // Stops the test here if the report is short, before the loop below indexes into lines.
  ASSERT_GE(lines.size(), 70u);
  const std::vector<std::string> head = {
      "- SystemInformation -", "", info.manufacturer + " " + info.model + " ", info.os, "",
      "Cpu : " + info.processor, "RAM : " + info.memory, "", "DisplayMode : " + info.displayMode,
      "DirectX Version : " + info.graphicsVersion, "",
      "DisplayAdapter : " + (info.adapter.empty() ? std::string("Fake Adapter") : info.adapter),
      "VRAM : " + info.videoMemory, "Driver Version : " + info.driverVersion, "", "VertexShader 3.0",
      "PixelShader 3.0", "MaxTextureSize : 4096x2048", "MaxTextureBlendStages : 8", "MaxPointSize : 0",
      "MaxPrimitiveCount : 0", "", "[TextureFormat  (F)ull,(T)exture,(D)epth,(R)ender]",
      "D3DFMT_R8G8B8         ----", "D3DFMT_A8R8G8B8       -T-R", "D3DFMT_X8R8G8B8       F---"};
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
  int formats = 0;
  for (const std::string& l : lines) {
    if (l.rfind("D3DFMT_", 0) == 0) {
      ++formats;
      // The name is padded to 22 columns and four flag characters follow: 22 + 4 = 26.
      EXPECT_EQ(l.size(), 26u) << l;
    }
  }
  EXPECT_EQ(formats, 55);
  EXPECT_NE(text.find("D3DFMT_DXT1           -T--\r\n"), std::string::npos);
  EXPECT_NE(text.find("D3DFMT_D24S8          --D-\r\n"), std::string::npos);
  EXPECT_NE(text.find("D3DFMT_A32B32G32R32F  ----\r\n\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_F(Launcher, ReportIsStillShownWithoutItsFileAndWithoutADevice) {
  // A directory of the same name makes creating the file fail. The page must still show its
  // report, and the single message counted below is the one about the graphics card.
  testsupport::MakeDirs(dir_ / "_Sysinfo.txt");  // cannot be created as a file
  ASSERT_EQ(MainSettingProc(&page_, host::kDialogOpen, 0, 0), 1);
  std::string text = page_.Text(1006);
  EXPECT_NE(text.find("- SystemInformation -"), std::string::npos);
  EXPECT_NE(text.find("D3DFMT_A8R8G8B8       ----\r\n"), std::string::npos);
  EXPECT_NE(text.find("VertexShader 0.0\r\n"), std::string::npos);
  EXPECT_FALSE(page_.IsEnabled(1004));
  EXPECT_FALSE(page_.IsEnabled(1003));
  EXPECT_EQ(ScreenColourDepth, 16);
  EXPECT_TRUE(page_.IsChecked(1005));
  ASSERT_EQ(page_.messages.size(), 1u);
  EXPECT_EQ(page_.messages[0].caption, "Error");
  // Only the beginning is compared, because an adapter name that depends on the machine may follow
  // it.
  EXPECT_EQ(page_.messages[0].text.rfind("グラフィックカードが ShaderModel 2.0 以上に対応していません。\nDisplayAdapter : ", 0),
            0u);
  // The page has changed these globals and TearDown leaves them alone, so they are put back for
  // the tests that follow.
  ScreenColourDepth = 32;
  ScreenWindowed = 1;
}

// The root argument puts a small file tree in place of the real one. Line ends and the quotes
// around PRETTY_NAME are dropped, and 8388608 kB / 1024 gives 8192 MB. What follows "(Linux "
// comes from the running system, so only the start is compared.
TEST(SystemInfo, ReadsTheFirmwareOsCpuAndMemoryFiles) {
  testsupport::TempDir root;
  testsupport::MakeDirs(root / "sys/class/dmi/id");
  testsupport::MakeDirs(root / "etc");
  testsupport::MakeDirs(root / "proc");
  testsupport::WriteFile(root / "sys/class/dmi/id/sys_vendor", std::string("Maker Inc.\n"));
  testsupport::WriteFile(root / "sys/class/dmi/id/product_name", std::string("Box 9\n"));
  testsupport::WriteFile(root / "etc/os-release", std::string("NAME=X\nPRETTY_NAME=\"Some Linux 1\"\n"));
  testsupport::WriteFile(root / "proc/cpuinfo", std::string("processor\t: 0\nmodel name\t: Chip 3000\n"));
  testsupport::WriteFile(root / "proc/meminfo", std::string("MemTotal:       8388608 kB\nMemFree: 1 kB\n"));
  host::SystemInfo info = host::ReadSystemInfo(root.path());
  EXPECT_EQ(info.manufacturer, "Maker Inc.");
  EXPECT_EQ(info.model, "Box 9");
  EXPECT_EQ(info.os.rfind("Some Linux 1 (Linux ", 0), 0u) << info.os;
  EXPECT_EQ(info.processor, "Chip 3000");
  EXPECT_EQ(info.memory, "8192MB RAM");
  // Files that do not exist leave their fields empty instead of failing the call.
  testsupport::TempDir empty;
  info = host::ReadSystemInfo(empty.path());
  EXPECT_EQ(info.manufacturer, "");
  EXPECT_EQ(info.processor, "");
  EXPECT_EQ(info.memory, "");
}

}  // namespace
