#pragma once
// The batch data tools (dialog 115): splitting the loaded graphics into their own
// files, data-only files and headers-only graphics lists (".cgd") for many data
// files, the effect-use report (".\EffUse.txt") and the two-file compare report
// (".\Compare.txt", through dialog 117).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/CharacterStore.h"
#include "editor/ControlLayer.h"
#include "editor/EditorUi.h"
#include "editor/FileUtil.h"

namespace editor {

constexpr int kToolsDialogResource = 115;
constexpr int kCompareDialogResource = 117;

namespace tools115 {
constexpr int kBaseName = 1256;
constexpr int kDecompose = 1255;
constexpr int kBulkDataOnly = 1257;
constexpr int kBulkGraphicsLists = 1258;
constexpr int kEffectUse = 1259;
constexpr int kCompare = 1260;
}  // namespace tools115

namespace compare117 {
constexpr int kFile1 = 1271;
constexpr int kPick1 = 1272;
constexpr int kFile2 = 1273;
constexpr int kPick2 = 1274;
}  // namespace compare117

// ".cgd" layout: four head words, the parts section, the sprite-cut section.
constexpr uint32_t kCgdHeadSize = 16;
constexpr uint32_t kCgdPartsHeadSize = 40044;       // up to and including the page-block offset
constexpr uint32_t kCgdPartsPageBlockSize = 11840;
constexpr uint32_t kCgdPartsSectionSize = kCgdPartsHeadSize + kCgdPartsPageBlockSize;  // 51,884
constexpr uint32_t kPartsPageBlockOffsetAt = 40040;  // the image's 32-bit word 10010
constexpr int kEffectUseRangeCap = 1000;

// The tools dialog's base name: CurrentDataPath's file name without its
// extension, or "Output" without a data file.
std::string ToolsBaseName(const CharacterStore& store);

// Each writes the loaded image byte for byte; false (quietly) without one or
// when the file cannot be created.
bool ExportCgFile(CharacterStore& store, const char* path);
bool ExportPartsFile(CharacterStore& store, const char* path);
// "データの分解": asks for a folder, then writes <base>.cg and <base>.pat in it.
void DecomposeData(CharacterStore& store, UiWindow owner, const std::string& baseName);

// The .cgd bytes of the loaded graphics; false when none may be written (a parts
// file of another version, or one whose sections lie outside its image).
bool BuildGraphicsList(CharacterStore& store, std::vector<uint8_t>* out);
bool WriteGraphicsListFile(CharacterStore& store, const char* path);

// The multi-select batches; each loads every chosen file as a full character and
// skips a file that does not load.
void BulkWriteDataOnly(CharacterStore& store, UiWindow owner);
void BulkWriteGraphicsLists(CharacterStore& store, UiWindow owner);
// The effect-use keys of the store's patterns: shared effects under "DefaultEff",
// the character's own under `section`.
void AddEffectUse(const CharacterStore& store, const char* section, IniWriter& ini);
void WriteEffectUseReport(CharacterStore& store, UiWindow owner);

// The compare report of two data file images (Shift-JIS, CR LF); false when
// either is not a well-formed container.
bool BuildCompareReport(const uint8_t* first, size_t firstSize, const uint8_t* second,
                        size_t secondSize, const std::string& firstPath,
                        const std::string& secondPath, std::string* report);
// Writes ".\Compare.txt"; 0 when either path is empty or a file cannot be read.
int CompareCharacterFiles(const std::string& first, const std::string& second);

class ToolsDialog : public DialogProc {
 public:
  explicit ToolsDialog(CharacterStore& store) : store_(store) {}
  void OnInit(DialogControls& dialog) override;
  void OnCommand(DialogControls& dialog, int id, int code) override;

 private:
  CharacterStore& store_;
};

class CompareDialog : public DialogProc {
 public:
  void OnInit(DialogControls& dialog) override;
  void OnCommand(DialogControls& dialog, int id, int code) override;

 private:
  std::string first_, second_;
};

}  // namespace editor
