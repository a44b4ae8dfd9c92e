/*
 * Runs the tools dialog's batch work on character data: exporting graphics blocks, rewriting
 * files, listing effect use and comparing two files as text. ToolsDialog sends each button to one
 * function. The bulk functions load the chosen files one after another into the same
 * CharacterStore, and each step works on that store before the next load. The comparison leaves
 * the store alone: CompareDialog collects two paths, and both files are read into blocks of their
 * own, decoded into ComparedFile values and walked pattern by pattern and frame by frame.
 */
#include "editor/DataTools.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "editor/CharacterFile.h"
#include "editor/ControlIds.h"
#include "editor/EditorTexts.h"
#include "editor/GraphicsUpload.h"
#include "host/files.h"

namespace editor {

namespace {

constexpr char kEffectUsePath[] = ".\\EffUse.txt";
constexpr char kComparePath[] = ".\\Compare.txt";
constexpr char kDefaultEffSection[] = "DefaultEff";
constexpr int kEffectUseType = 9;

FileFilter DatFilter() { return FileFilter{"dat file", "*.dat"}; }

bool WriteBlock(const HeapBlock& block, const char* path) {
  // Without a loaded block this fails before the file is touched.
  return block.loaded() && host::WriteWholeFile(path, block.data(), block.size());
}

// The files of a multi-select open dialog, copied out of its shared buffer.
std::vector<std::string> ChooseDataFiles(UiWindow owner) {
  std::vector<std::string> files;
  const char* buffer = OpenFilesDialog(owner, DatFilter());
  std::string path;
  // A null buffer ends the loop before its first pass, so the caller gets an empty list and does
  // nothing.
  for (int n = 0; buffer && GetSelectedFile(buffer, &path, n); ++n) files.push_back(path);
  return files;
}

// Loads each chosen file as a full character and runs `step` on the ones that load.
template <typename Step>
void ForEachLoadedFile(CharacterStore& store, UiWindow owner, Step step) {
  for (const std::string& path : ChooseDataFiles(owner)) {
    // Any other result skips just this file; the loop goes on with the next.
    if (LoadCharacterFile(store, owner, path.c_str(), false) == 1) step(path);
  }
}

void Appendf(std::string& out, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up `args`, so a second pass over a long text needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // The returned length leaves out the terminator, so 511 characters still fit the buffer and 512
  // take the second pass.
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
  } else {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    out.append(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

template <size_t N>
const char* NameOf(const char* const (&names)[N], unsigned index) {
  // Indexes come from file data, so one past the table yields an empty name instead of a read
  // beyond it. A negative value turns into a large unsigned one and is caught too.
  return index < N ? names[index] : "";
}

// One side of a comparison: a data file's patterns, names and graphics.
struct ComparedFile {
  std::unique_ptr<Kvt4Pattern[]> patterns{new Kvt4Pattern[kPatternCount]};
  HeapBlock parts, cg;
  // Points into the image given to Read, not into a copy, so that image must outlive this object.
  const uint8_t* names = nullptr;  // the name block, null when outside the file

  bool Read(const uint8_t* image, size_t size) {
    CharacterSections s;
    if (!DecodePatternBlocks(image, size, patterns.get()) || !LocateCharacterSections(image, size, &s)) {
      return false;
    }
    // A data-only file names graphics it does not hold: those sections stay empty.
    if (s.partsInside && s.partsSize) parts.Assign(image + s.partsOffset, s.partsSize);
    if (s.cgInside && s.cgSize) cg.Assign(image + s.cgOffset, s.cgSize);
    if (s.namesInside) names = image + s.namesOffset;
    return true;
  }
  std::string PatternName(int p) const {
    if (!names) return {};
    const char* n = reinterpret_cast<const char*>(names) + kPatternNameSize * p;
    // Names sit in fixed-size slots, and one that fills its slot has no terminator; strnlen stops
    // at the slot's end.
    return std::string(n, strnlen(n, kPatternNameSize));
  }
  std::string CellName(uint16_t cell) {
    const uint8_t* name = nullptr;
    // One number range covers both kinds of graphic: low cells are parts sets, cells from
    // kCgCellBase on are sprite-cut images. A cell in neither range, or without a graphic, has an
    // empty name.
    if (cell < kPartsSetCount) {
      name = GetPartsSetName(parts, cell);
    } else if (cell >= kCgCellBase && cell < kCgCellBase + kCgSlotCount) {
      name = GetCgImageHead(cg, cell - kCgCellBase);
    }
    if (!name) return {};
    const char* text = reinterpret_cast<const char*>(name);
    return std::string(text, strnlen(text, kCgNameSize));
  }
};

// A box counts as present once one coordinate is nonzero; all four at zero mean an unused slot.
bool BoxSet(const Kvt4Box& b) { return b.x1 != 0 || b.y1 != 0 || b.x2 != 0 || b.y2 != 0; }
bool FirstCornerDiffers(const Kvt4Box& a, const Kvt4Box& b) { return a.x1 != b.x1 || a.y1 != b.y1; }

struct BoxLines {
  const char* added;
  const char* gone;
  const char* changed;
};

// Compares one frame; returns the lines written.
int CompareFrame(std::string& out, ComparedFile& one, ComparedFile& two, const Kvt4Pattern& a,
                 const Kvt4Pattern& b, int f) {
  int lines = 0;
  // Puts the frame number ahead of the other values, so each format used here must take it first.
  // The count tells BuildCompareReport whether the pattern differs at all.
  auto line = [&](const char* format, auto... values) {
    Appendf(out, format, f, values...);
    ++lines;
  };
  const std::string nameA = one.CellName(a.anims[f].cell);
  const std::string nameB = two.CellName(b.anims[f].cell);
  // Graphics are compared by name, so a graphic that moved to another cell number still matches.
  // Different names end the frame with this one line, and its other fields are not compared.
  if (nameA != nameB) {
    line(kCmpGraphic, nameA.c_str(), nameB.c_str());
    return lines;
  }
  const Kvt4Anim& aa = a.anims[f];
  const Kvt4Anim& ba = b.anims[f];
  const Kvt4Status& as = a.statuses[f];
  const Kvt4Status& bs = b.statuses[f];
  // The braces widen the field to the int that the format reads, and refuse to compile if the
  // field could lose bits.
  if (aa.wait != ba.wait) line(kCmpWait, int{aa.wait}, int{ba.wait});
  if (as.velX != bs.velX || as.velY != bs.velY || as.accelX != bs.accelX || as.accelY != bs.accelY) {
    line(kCmpVectors);
    // Continues the vector entry just written, so it takes no frame number and is not counted
    // again.
    Appendf(out, kCmpVectorValues, as.velX, as.velY, as.accelX, as.accelY, bs.velX, bs.velY, bs.accelX,
            bs.accelY);
  }
  if (as.stance != bs.stance) line(kCmpStance, NameOf(kStanceNames, as.stance), NameOf(kStanceNames, bs.stance));
  if (as.normalCancel != bs.normalCancel) {
    line(kCmpNormalCancel, NameOf(kCancelNames, as.normalCancel), NameOf(kCancelNames, bs.normalCancel));
  }
  if (as.specialCancel != bs.specialCancel) {
    line(kCmpSpecialCancel, NameOf(kCancelNames, as.specialCancel), NameOf(kCancelNames, bs.specialCancel));
  }
  if (as.canAct != bs.canAct) line(kCmpCanAct, int{as.canAct}, int{bs.canAct});
  // Differences in the three flag fields share a single line.
  if (as.movementFlags != bs.movementFlags || as.actionFlags != bs.actionFlags ||
      as.reserved44 != bs.reserved44) {
    line(kCmpFlags);
  }

  // Boxes: N1 and N2 present slots, C slots whose first corner moved.
  auto group = [&](int first, int count, const BoxLines& texts) {
    // At most one of the three lines is written per group. If one file has a box at 10,20 in the
    // first slot and the other has it in the second, n1 and n2 are both 1 and c is 2, so the group
    // is reported as changed.
    int n1 = 0, n2 = 0, c = 0;
    for (int i = first; i < first + count; ++i) {
      n1 += BoxSet(a.boxes[f][i]);
      n2 += BoxSet(b.boxes[f][i]);
      c += FirstCornerDiffers(a.boxes[f][i], b.boxes[f][i]);
    }
    if (n1 == 0 && n2 > 0) line(texts.added);
    if (n1 > 0 && n2 == 0) line(texts.gone);
    if (n1 > 0 && n2 > 0 && c > 0) line(texts.changed);
    return n1 > 0 && n2 > 0;
  };
  group(kOverlapBoxSlot, 1, {kCmpOverlapAdded, kCmpOverlapGone, kCmpOverlapChanged});
  group(kClashBoxSlot, 1, {kCmpClashAdded, kCmpClashGone, kCmpClashChanged});
  group(kFirstHurtBoxSlot, kHurtBoxCount, {kCmpHurtAdded, kCmpHurtGone, kCmpHurtChanged});
  // Attack values are compared only where both frames have an attack box; otherwise the added or
  // gone line already tells the difference, or neither frame attacks.
  if (!group(kFirstAttackBoxSlot, kAttackBoxCount, {kCmpAttackAdded, kCmpAttackGone, kCmpAttackChanged})) {
    return lines;
  }
  const Kvt4Attack& ak = a.attacks[f];
  const Kvt4Attack& bk = b.attacks[f];
  if (ak.power != bk.power) line(kCmpPower, int{ak.power}, int{bk.power});
  if (ak.guardReduction != bk.guardReduction) line(kCmpGuardReduction, int{ak.guardReduction}, int{bk.guardReduction});
  if (ak.hitFlags != bk.hitFlags) line(kCmpHitFlags);
  if (ak.correctionValue != bk.correctionValue || ak.correctionMode != bk.correctionMode) {
    line(kCmpCorrection, NameOf(kCorrectionModeNames, ak.correctionMode), int{ak.correctionValue},
         NameOf(kCorrectionModeNames, bk.correctionMode), int{bk.correctionValue});
  }
  return lines;
}

}  // namespace

std::string ToolsBaseName(const CharacterStore& store) {
  // With no file open there is no name to derive, so a fixed one is used.
  if (store.currentDataPath[0] == '\0') return "Output";
  std::string name = GetFileNamePart(store.currentDataPath);
  std::string base;
  // When no base name can be split off, the whole file name is used.
  return GetBaseName(name, &base) ? base : name;
}

bool ExportCgFile(CharacterStore& store, const char* path) { return WriteBlock(store.cgImage, path); }

bool ExportPartsFile(CharacterStore& store, const char* path) { return WriteBlock(store.partsImage, path); }

void DecomposeData(CharacterStore& store, UiWindow owner, const std::string& baseName) {
  char folder[kDialogBufferSize];
  if (!BrowseForFolder(owner, folder, sizeof folder, nullptr)) return;
  // The two exports are independent: a block that is not loaded just leaves its file out.
  ExportCgFile(store, (std::string(folder) + "\\" + baseName + ".cg").c_str());
  ExportPartsFile(store, (std::string(folder) + "\\" + baseName + ".pat").c_str());
}

// Builds a head of four words (size and offset of section A, then of section B) followed by the
// sections. A holds the parts head and its page block, B the sprite-cut header and the image
// heads. Either may be absent; a malformed parts block makes the build fail.
bool BuildGraphicsList(CharacterStore& store, std::vector<uint8_t>* out) {
  HeapBlock& parts = store.partsImage;
  uint32_t sizeA = 0;
  uint32_t pageBlock = 0;
  if (parts.loaded()) {
    if (parts.size() < kCgdPartsHeadSize || ReadLe32(parts.data()) != 2) return false;
    pageBlock = static_cast<uint32_t>(ReadLe32(parts.data() + kPartsPageBlockOffsetAt));
    // Added in 64 bits, because an offset near the top of the 32-bit range would wrap to a small
    // sum and pass the check.
    if (uint64_t{pageBlock} + kCgdPartsPageBlockSize > parts.size()) return false;
    sizeA = kCgdPartsSectionSize;
  }
  // The sprite-cut header with its image offsets pointing into this section.
  std::vector<uint8_t> sectionB;
  if (uint8_t* header = GetCgHeader(store.cgImage)) {
    sectionB.assign(header, header + kCgHeaderSize);
    uint32_t next = kCgHeaderSize;
    std::vector<const uint8_t*> heads;
    for (int n = 0; n < kCgSlotCount; ++n) {
      const uint8_t* head = GetCgImageHead(store.cgImage, n);
      // `next` is where this head will land in the section, and an empty slot gets -1. With slots
      // 0 and 2 filled, slot 0 gets kCgHeaderSize, slot 1 gets -1 and slot 2 gets kCgHeaderSize +
      // kCgImageHeadSize.
      const int32_t offset = head ? static_cast<int32_t>(next) : -1;
      std::memcpy(sectionB.data() + kCgImageOffsetsOffset + 4 * n, &offset, 4);
      if (head) {
        heads.push_back(head);
        next += kCgImageHeadSize;
      }
    }
    // Appended in slot order, the order in which `next` counted them, so the stored offsets match.
    for (const uint8_t* head : heads) sectionB.insert(sectionB.end(), head, head + kCgImageHeadSize);
  }
  const uint32_t sizeB = static_cast<uint32_t>(sectionB.size());
  const uint32_t offsetA = sizeA ? kCgdHeadSize : 0;
  // Without section A, B starts right behind the head. Without B, its offset repeats A's, so all
  // four words are zero when both are absent.
  const uint32_t words[4] = {sizeA, offsetA, sizeB, sizeB ? kCgdHeadSize + sizeA : offsetA};
  // The output is first touched here, so a failed build leaves the caller's bytes as they were.
  out->assign(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + sizeof words);
  if (sizeA) {
    out->insert(out->end(), parts.data(), parts.data() + kCgdPartsHeadSize);
    out->insert(out->end(), parts.data() + pageBlock, parts.data() + pageBlock + kCgdPartsPageBlockSize);
  }
  out->insert(out->end(), sectionB.begin(), sectionB.end());
  return true;
}

bool WriteGraphicsListFile(CharacterStore& store, const char* path) {
  std::vector<uint8_t> bytes;
  return BuildGraphicsList(store, &bytes) && host::WriteWholeFile(path, bytes.data(), bytes.size());
}

void BulkWriteDataOnly(CharacterStore& store, UiWindow owner) {
  ForEachLoadedFile(store, owner, [&](const std::string&) {
    SaveCharacterFile(store, owner, kSaveToCurrentPath, true);
  });
}

void BulkWriteGraphicsLists(CharacterStore& store, UiWindow owner) {
  ForEachLoadedFile(store, owner, [&](const std::string& path) {
    // The folder is dropped from the name, so the list goes to the working directory, not beside
    // the data file.
    WriteGraphicsListFile(store, SetExtension(GetFileNamePart(path), ".cgd").c_str());
  });
}

void AddEffectUse(const CharacterStore& store, const char* section, IniWriter& ini) {
  char key[16];
  auto use = [&](const char* where, int32_t number) {
    // Pads to three digits, so 7 becomes "007"; longer numbers keep all their digits, and 16 bytes
    // hold any 32-bit value.
    std::snprintf(key, sizeof key, "%03d", number);
    ini.Write(where, key, "using");
  };
  for (const Kvt4Pattern& p : store.patterns) {
    // The frame count comes from the file, so it is capped at the frames a pattern can hold.
    for (int f = 0; f < std::min<int>(p.frameCount, kMaxFrames); ++f) {
      for (const Kvt4Effect& e : p.conditions[f].effects) {
        if (e.type != kEffectUseType || e.number < 0 || e.number > 3) continue;
        // Numbers 0 and 2 go to the section shared by all files, 1 and 3 to this file's own
        // section.
        const char* where = e.number % 2 == 0 ? kDefaultEffSection : section;
        // Numbers 0 and 1 give a first number and a count, 2 and 3 list up to five numbers in
        // which zero means unused.
        if (e.number <= 1) {
          // A range; a damaged count must not run for ever.
          const int64_t start = e.params[0];
          // A zero count stands for one. With params[0] 10 and params[2] 3 the loop writes 012,
          // 011 and 010; a negative count writes nothing.
          int64_t count = e.params[2] == 0 ? 1 : e.params[2];
          count = std::min<int64_t>(count, kEffectUseRangeCap);
          for (int64_t k = start + count - 1; k >= start; --k) use(where, static_cast<int32_t>(k));
        } else {
          for (int i = 0; i < 5; ++i) {
            if (e.params[i] != 0) use(where, e.params[i]);
          }
        }
      }
    }
  }
}

void WriteEffectUseReport(CharacterStore& store, UiWindow owner) {
  IniWriter ini;
  // Opened once before the files are chosen, so one report collects them all; if it cannot be
  // opened, no file dialog appears.
  if (!ini.Open(kEffectUsePath)) return;
  ForEachLoadedFile(store, owner, [&](const std::string& path) {
    AddEffectUse(store, GetFileNamePart(path).c_str(), ini);
  });
  ini.Close();
}

bool BuildCompareReport(const uint8_t* first, size_t firstSize, const uint8_t* second, size_t secondSize,
                        const std::string& firstPath, const std::string& secondPath, std::string* report) {
  ComparedFile one, two;
  // Both files must decode before the report is cleared, so on failure the caller's text is
  // unchanged.
  if (!one.Read(first, firstSize) || !two.Read(second, secondSize)) return false;
  std::string& out = *report;
  out.clear();
  Appendf(out, kCmpHeaderFile1, firstPath.c_str());
  Appendf(out, kCmpHeaderFile2, secondPath.c_str());
  out += "\r\n\r\n";
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string nameA = one.PatternName(p), nameB = two.PatternName(p);
    if (nameA != nameB) {
      Appendf(out, kCmpPatternNames, p, nameA.c_str(), nameB.c_str());
    } else {
      Appendf(out, kCmpPatternName, p, nameA.c_str());
    }
    const Kvt4Pattern& a = one.patterns[p];
    const Kvt4Pattern& b = two.patterns[p];
    // With different lengths the frames do not pair up, so only the length is reported. Counts 0
    // and 5 read as added, 5 and 0 as deleted, 4 and 5 as a changed frame count.
    if (a.frameCount != b.frameCount) {
      if (a.frameCount == 0) {
        out += kCmpPatternAdded;
      } else if (b.frameCount == 0) {
        out += kCmpPatternDeleted;
      } else {
        Appendf(out, kCmpFrameCount, int{a.frameCount}, int{b.frameCount});
      }
      continue;
    }
    int lines = 0;
    for (int f = 0; f < std::min<int>(a.frameCount, kMaxFrames); ++f) lines += CompareFrame(out, one, two, a, b, f);
    // Counts frame differences only; a pattern that merely has another name still gets this line,
    // below the two names.
    if (lines == 0) out += kCmpSame;
    out += "\r\n";
  }
  return true;
}

int CompareCharacterFiles(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return 0;
  // Both blocks must live until the report is built, because the compared names point into them.
  HeapBlock a, b;
  if (!ReadWholeFile(first.c_str(), 0, 0, &a) || !ReadWholeFile(second.c_str(), 0, 0, &b)) return 0;
  std::string report;
  if (!BuildCompareReport(a.data(), a.size(), b.data(), b.size(), first, second, &report)) return 0;
  FileStream* out = CreateFileStream(kComparePath, kStreamMemory);
  if (!out) return 0;
  WriteFileStream(out, report.data(), static_cast<uint32_t>(report.size()));
  return CloseFileStream(out) ? 1 : 0;
}

// ---- Dialogs ----

void ToolsDialog::OnInit(DialogControls& d) { d.SetText(tools115::kBaseName, ToolsBaseName(store_)); }

void ToolsDialog::OnCommand(DialogControls& d, int id, int) {
  using namespace tools115;
  switch (id) {
    case kDecompose:
      // The base name is read at the click, so what the user typed over the suggested name counts.
      DecomposeData(store_, d.Window(), d.Text(kBaseName));
      break;
    case kBulkDataOnly:
      BulkWriteDataOnly(store_, d.Window());
      break;
    case kBulkGraphicsLists:
      BulkWriteGraphicsLists(store_, d.Window());
      break;
    case kEffectUse:
      WriteEffectUseReport(store_, d.Window());
      break;
    case kCompare: {
      CompareDialog compare;
      // The sub-dialog does the comparison itself, so its result is not needed here.
      d.RunModal(kCompareDialogResource, compare);
      break;
    }
    case kIdOk:
      d.EndDialog(1);
      break;
    case kIdCancel:
      d.EndDialog(0);
      break;
    default:
      break;
  }
}

void CompareDialog::OnInit(DialogControls&) {
  // Forgets the paths of an earlier run, so they match the empty edits of a newly opened dialog.
  first_.clear();
  second_.clear();
}

void CompareDialog::OnCommand(DialogControls& d, int id, int) {
  using namespace compare117;
  switch (id) {
    case kPick1:
    case kPick2: {
      FilePicker picker(d.Window());
      std::string path;
      // Leaving the picker without a file keeps the earlier choice and its shown text.
      if (!picker.Run() || !picker.Next(&path)) break;
      (id == kPick1 ? first_ : second_) = path;
      // The edit only shows the path; the comparison uses the stored one, so typing in the edit
      // does not change it.
      d.SetText(id == kPick1 ? kFile1 : kFile2, path);
      break;
    }
    case kIdOk:
      // With a path still missing this returns at once and writes no report.
      CompareCharacterFiles(first_, second_);
      d.EndDialog(1);
      break;
    case kIdCancel:
      d.EndDialog(0);
      break;
    default:
      break;
  }
}

}  // namespace editor
