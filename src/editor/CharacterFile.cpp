/*
 * Converts the character store to and from a single file image: a header with pattern offsets, one
 * block per stored pattern, the parts and CG graphics, and the pattern names. Saving first plans
 * the size of each block, then allocates the image once and fills it. Loading checks every offset
 * and index in the image before it touches the store, and writes an automatic copy of the old data
 * before replacing it. Two sets of rotating copies, newest and older, are kept by the save
 * routine, which also calls itself for the last-save copy.
 */
#include "editor/CharacterFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/EditorTexts.h"
#include "editor/FileUtil.h"
#include "host/files.h"

namespace editor {

// Maps the index of a box in a frame record to its slot in the editor. Records hold 33 boxes:
// indexes 0 to 24 are the slots of the same number and 25 to 32 are slots 40 to 47, so slots 25 to
// 39 are not saved. Writing and decoding both use this table, so changing its order changes the
// file format.
const int kKvt4StoredBoxSlots[kKvt4StoredBoxCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 40, 41, 42, 43, 44, 45, 46, 47};

namespace {

// Sizes come straight from the structures, whose bytes are copied to and from the file, so a
// change to their layout changes the format.
constexpr uint32_t kHeaderSize = sizeof(Kvt4FileHeader);
constexpr uint32_t kHeadSize = sizeof(Kvt4BlockHead);
constexpr uint32_t kFrameRecordSize = sizeof(Kvt4FrameRecord);

UploadGraphicsFn g_upload = nullptr;

// Indexed by mode minus 1, so the order must follow the save modes from kSaveLastData to
// kSaveLastLoad.
const char* const kCopyNames[3] = {"lastdata.dat", "lastsave.dat", "lastload.dat"};
const char* const kCopyOlderNames[3] = {"lastdata2.dat", "lastsave2.dat", "lastload2.dat"};

// What one pattern's block holds.
struct BlockPlan {
  // The counts fix the layout of a block: head, frame records, boxes, attacks, conditions,
  // effects. Each pool starts where the one before it ends, measured from the start of the block.
  // With 2 frames and 3 boxes the attack pool begins at the head size plus 2 frame records plus 3
  // boxes. A pattern that is not stored keeps kKvt4NoBlock as its offset.
  bool stored = false;
  uint32_t frames = 0, boxes = 0, attacks = 0, conditions = 0, effects = 0;
  uint32_t offset = kKvt4NoBlock;

  uint32_t BoxPool() const { return kHeadSize + kFrameRecordSize * frames; }
  uint32_t AttackPool() const { return BoxPool() + sizeof(Kvt4Box) * boxes; }
  uint32_t ConditionPool() const { return AttackPool() + sizeof(Kvt4Attack) * attacks; }
  uint32_t EffectPool() const { return ConditionPool() + sizeof(Kvt4Condition) * conditions; }
  uint32_t Size() const { return EffectPool() + sizeof(Kvt4Effect) * effects; }
};

// Decides whether the attack data of a frame is saved. Without a present attack box it is dropped,
// and the frame comes back with the cleared attack after loading.
bool FrameHasAttackBox(const Kvt4Pattern& p, int f) {
  for (int i = 0; i < kAttackBoxCount; ++i) {
    if (IsBoxPresent(p.boxes[f][kFirstAttackBoxSlot + i])) return true;
  }
  return false;
}

BlockPlan PlanBlock(const Kvt4Pattern& p, bool releaseForm) {
  BlockPlan plan;
  // Patterns without frames take no block, and a release image also leaves out those marked as
  // excluded.
  if (p.frameCount == 0 || (releaseForm && p.excludeFromRelease)) return plan;
  plan.stored = true;
  // Held to kMaxFrames, the same limit CheckPatternBlocks applies when the file is read back.
  plan.frames = std::min<uint32_t>(p.frameCount, kMaxFrames);
  for (uint32_t f = 0; f < plan.frames; ++f) {
    for (int slot : kKvt4StoredBoxSlots) {
      if (IsBoxPresent(p.boxes[f][slot])) ++plan.boxes;
    }
    if (FrameHasAttackBox(p, static_cast<int>(f))) ++plan.attacks;
    for (const Kvt4Condition& c : p.conditions[f].conditions) {
      if (c.type != 0) ++plan.conditions;
    }
    for (const Kvt4Effect& e : p.conditions[f].effects) {
      if (e.type != 0) ++plan.effects;
    }
  }
  return plan;
}

uint32_t PoolOffsetOrNone(uint32_t count, uint32_t offset) { return count ? offset : kKvt4NoBlock; }

// The tests for what is stored must match those in PlanBlock exactly. The pools were sized from
// its counts, so one entry more here would run into the next pool or past the block.
void WriteBlock(const Kvt4Pattern& p, const BlockPlan& plan, uint8_t* block) {
  Kvt4BlockHead head{};
  head.frameCount = plan.frames;
  head.moveClass = p.moveClass;
  head.moveLevel = p.moveLevel;
  head.boxPool = PoolOffsetOrNone(plan.boxes, plan.BoxPool());
  head.attackPool = PoolOffsetOrNone(plan.attacks, plan.AttackPool());
  head.conditionPool = PoolOffsetOrNone(plan.conditions, plan.ConditionPool());
  head.effectPool = PoolOffsetOrNone(plan.effects, plan.EffectPool());
  std::memcpy(block, &head, sizeof head);

  // These indexes run on through the whole pattern and do not restart per frame: if frame 0 stores
  // two boxes, the first box of frame 1 gets index 2.
  uint16_t boxes = 0, attacks = 0, conditions = 0, effects = 0;
  for (uint32_t f = 0; f < plan.frames; ++f) {
    Kvt4FrameRecord rec{};
    rec.anim = p.anims[f];
    rec.status = p.statuses[f];
    for (int s = 0; s < kKvt4StoredBoxCount; ++s) {
      const Kvt4Box& box = p.boxes[f][kKvt4StoredBoxSlots[s]];
      // Marked as absent first, then replaced by the pool index if the box is present.
      rec.boxes[s] = kKvt4NoIndex;
      if (!IsBoxPresent(box)) continue;
      std::memcpy(block + plan.BoxPool() + sizeof(Kvt4Box) * boxes, &box, sizeof box);
      rec.boxes[s] = boxes++;
    }
    rec.attack = kKvt4NoIndex;
    if (FrameHasAttackBox(p, static_cast<int>(f))) {
      std::memcpy(block + plan.AttackPool() + sizeof(Kvt4Attack) * attacks, &p.attacks[f],
                  sizeof(Kvt4Attack));
      rec.attack = attacks++;
    }
    for (int i = 0; i < kConditionSlots; ++i) {
      const Kvt4Condition& c = p.conditions[f].conditions[i];
      rec.conditions[i] = kKvt4NoIndex;
      if (c.type == 0) continue;
      std::memcpy(block + plan.ConditionPool() + sizeof(Kvt4Condition) * conditions, &c, sizeof c);
      rec.conditions[i] = conditions++;
    }
    for (int i = 0; i < kEffectSlots; ++i) {
      const Kvt4Effect& e = p.conditions[f].effects[i];
      rec.effects[i] = kKvt4NoIndex;
      if (e.type == 0) continue;
      std::memcpy(block + plan.EffectPool() + sizeof(Kvt4Effect) * effects, &e, sizeof e);
      rec.effects[i] = effects++;
    }
    // Written last, once all pool indexes of the frame are known.
    std::memcpy(block + kHeadSize + kFrameRecordSize * f, &rec, sizeof rec);
  }
}

template <typename T>
T ReadRecord(const uint8_t* image, uint64_t at) {
  // Copied byte by byte because offsets in the file need not be aligned for the type. The caller
  // has to check the range first.
  T value;
  std::memcpy(&value, image + at, sizeof value);
  return value;
}

// True when `count` bytes at `at` lie inside an image of `size` bytes.
bool Inside(uint64_t at, uint64_t count, size_t size) { return at <= size && count <= size - at; }

// True when pool entry `index` of a pool at block offset `pool` lies inside.
bool PoolEntryInside(uint64_t block, uint32_t pool, uint16_t index, uint32_t entrySize,
                     size_t size) {
  // An absent entry needs no pool, but a real index into a missing pool is refused. The address is
  // worked out in 64 bits, so large values from the file cannot wrap round to a small offset and
  // pass.
  if (index == kKvt4NoIndex) return true;
  if (pool == kKvt4NoBlock) return false;
  return Inside(block + pool + uint64_t{entrySize} * index, entrySize, size);
}

bool HeaderOk(const uint8_t* image, size_t size) {
  if (!image || size < kHeaderSize) return false;
  if (std::memcmp(image, kKvt4Signature, 7) != 0) return false;
  return ReadRecord<Kvt4FileHeader>(image, 0).version == kKvt4Version;
}

void ShowTitle(UiWindow owner, const std::string& path) {
  Ui().SetWindowTitle(owner, std::string(kEditorTitle) + "  " + path);
}

}  // namespace

// A null result marks the modes that are not automatic copies; SaveCharacterFile relies on this to
// tell the two kinds apart.
const char* AutomaticCopyName(int mode) {
  return mode >= kSaveLastData && mode <= kSaveLastLoad ? kCopyNames[mode - 1] : nullptr;
}

const char* AutomaticCopyOlderName(int mode) {
  return mode >= kSaveLastData && mode <= kSaveLastLoad ? kCopyOlderNames[mode - 1] : nullptr;
}

bool BuildCharacterImage(const CharacterStore& store, bool releaseForm, bool dataOnly,
                         HeapBlock* image) {
  BlockPlan plans[kPatternCount];
  // Summed in 64 bits so that the size limit below is tested on the true total.
  uint64_t running = kHeaderSize;
  for (int n = 0; n < kPatternCount; ++n) {
    plans[n] = PlanBlock(store.patterns[n], releaseForm);
    if (!plans[n].stored) continue;
    plans[n].offset = static_cast<uint32_t>(running);
    running += plans[n].Size();
  }
  uint64_t partsSize = store.partsImage.size();
  uint64_t cgSize = store.cgImage.size();
  uint64_t total = running + (dataOnly ? 0 : partsSize + cgSize) + kKvt4NameBlockSize;
  // The header records graphics offsets and sizes even in a data-only image, so the sum with the
  // graphics must fit in 32 bits as well as the real total.
  if (total >= UINT32_MAX || running + partsSize + cgSize >= UINT32_MAX) return false;
  if (!image->Allocate(total)) return false;
  uint8_t* out = image->data();

  Kvt4FileHeader header{};
  std::memcpy(header.signature, kKvt4Signature, sizeof header.signature);
  header.version = kKvt4Version;
  // A data-only image carries the same values although its names follow the patterns directly.
  // With patterns ending at 1000 and graphics of 200 and 300 bytes, the header places the names at
  // 1500 while the file has them at 1000, so a full load finds them outside and refuses the file.
  header.partsOffset = static_cast<uint32_t>(running);
  header.partsSize = static_cast<uint32_t>(partsSize);
  header.cgOffset = static_cast<uint32_t>(running + partsSize);
  header.cgSize = static_cast<uint32_t>(cgSize);
  for (int n = 0; n < kPatternCount; ++n) {
    header.patternOffsets[n] = plans[n].offset;
    if (plans[n].stored) WriteBlock(store.patterns[n], plans[n], out + plans[n].offset);
  }
  std::memcpy(out, &header, sizeof header);

  uint64_t at = running;
  if (!dataOnly) {
    if (partsSize) std::memcpy(out + at, store.partsImage.data(), partsSize);
    at += partsSize;
    if (cgSize) std::memcpy(out + at, store.cgImage.data(), cgSize);
    at += cgSize;
  }
  // The name block is counted in the total either way, so a release image keeps the same layout
  // with only the copying of names left out.
  if (!releaseForm) std::memcpy(out + at, store.patternNames, kKvt4NameBlockSize);
  return true;
}

int SaveCharacterFile(CharacterStore& store, UiWindow owner, int mode, bool dataOnly) {
  bool copy = AutomaticCopyName(mode) != nullptr;
  if (!copy && mode != kSaveWithDialog && mode != kSaveToCurrentPath) return 0;
  bool haveParts = store.partsImage.loaded();
  bool haveCg = store.cgImage.loaded();
  // An automatic copy needs both graphics images and gives up without a message; a save by the
  // user needs at least one and reports when there is none.
  if (copy) {
    if (!haveParts || !haveCg) return 0;
  } else if (!haveParts && !haveCg) {
    ShowError(owner, kMsgNoGraphics);
    return 0;
  }

  std::string target;
  std::string current = store.currentDataPath;
  bool releaseForm = store.releaseMode;
  if (copy) {
    // An automatic copy keeps everything: all patterns, names and graphics.
    releaseForm = false;
    dataOnly = false;
    // The order matters: deleting the older copy frees its name, the newest copy then moves there,
    // and its own name is free for the new file.
    DeleteFileForce(AutomaticCopyOlderName(mode));
    MoveFileTo(AutomaticCopyName(mode), AutomaticCopyOlderName(mode));
    target = AutomaticCopyName(mode);
  } else if (mode == kSaveToCurrentPath && !current.empty()) {
    target = dataOnly ? SetExtension(current, ".dof") : current;
  } else {
    std::string initial;
    if (mode == kSaveWithDialog && !current.empty() && !store.releaseMode) {
      initial = dataOnly ? SetExtension(current, ".dof") : current;
    }
    const char* chosen =
        SaveFileDialog(owner, AllFilesFilter(), initial.empty() ? nullptr : initial.c_str());
    if (!chosen) return 0;
    // Copied at once, before the nested save below runs. That save takes the automatic-copy
    // branch, so it cannot come back here, and its result does not affect this one.
    target = chosen;
    if (mode == kSaveWithDialog) SaveCharacterFile(store, owner, kSaveLastSave, false);
  }

  HeapBlock image;
  // A failure here means either that the image passes the 32-bit limit or that the allocation
  // failed; both give the same message.
  if (!BuildCharacterImage(store, releaseForm, dataOnly, &image)) {
    ShowError(owner, kMsgNoMemory);
    return 0;
  }
  if (!host::WriteWholeFile(target, image.data(), image.size())) {
    ShowError(owner, kMsgCannotOpenFile);
    return 0;
  }
  // A data-only file lacks the graphics, so a text list of their names goes beside it. The list
  // does not influence the result.
  if (dataOnly) WriteGraphicsList(store, SetExtension(target, "_list.txt").c_str());
  return 1;
}

// Reads the header alone and returns the version it finds, leaving the comparison to the caller;
// -1 means an error that has already been shown.
int CheckCharacterHeader(const char* path, UiWindow owner) {
  FILE* f = path ? host::OpenFile(path, "rb") : nullptr;
  if (!f) {
    ShowError(owner, kMsgCannotOpenFile);
    return -1;
  }
  Kvt4FileHeader header;
  size_t got = std::fread(&header, 1, sizeof header, f);
  std::fclose(f);
  if (got != sizeof header || std::memcmp(header.signature, kKvt4Signature, 7) != 0) {
    ShowError(owner, kMsgNotDataFile);
    return -1;
  }
  return static_cast<int>(header.version);
}

// Follows each offset and index that DecodePatternBlocks will follow, so that the decoder can read
// without checks of its own. A new field read there needs its test here.
bool CheckPatternBlocks(const uint8_t* image, size_t size) {
  if (!HeaderOk(image, size)) return false;
  Kvt4FileHeader header = ReadRecord<Kvt4FileHeader>(image, 0);
  for (uint32_t offset : header.patternOffsets) {
    if (offset == kKvt4NoBlock) continue;
    if (!Inside(offset, kHeadSize, size)) return false;
    Kvt4BlockHead head = ReadRecord<Kvt4BlockHead>(image, offset);
    // Comes before the frame records are measured, and also guarantees that the frames fit the
    // arrays of a pattern.
    if (head.frameCount > kMaxFrames) return false;
    if (!Inside(uint64_t{offset} + kHeadSize, uint64_t{kFrameRecordSize} * head.frameCount, size)) {
      return false;
    }
    for (uint32_t f = 0; f < head.frameCount; ++f) {
      Kvt4FrameRecord rec =
          ReadRecord<Kvt4FrameRecord>(image, uint64_t{offset} + kHeadSize + kFrameRecordSize * f);
      if (!PoolEntryInside(offset, head.attackPool, rec.attack, sizeof(Kvt4Attack), size)) {
        return false;
      }
      for (uint16_t i : rec.boxes) {
        if (!PoolEntryInside(offset, head.boxPool, i, sizeof(Kvt4Box), size)) return false;
      }
      for (uint16_t i : rec.conditions) {
        if (!PoolEntryInside(offset, head.conditionPool, i, sizeof(Kvt4Condition), size)) {
          return false;
        }
      }
      for (uint16_t i : rec.effects) {
        if (!PoolEntryInside(offset, head.effectPool, i, sizeof(Kvt4Effect), size)) return false;
      }
    }
  }
  return true;
}

bool DecodePatternBlocks(const uint8_t* image, size_t size, Kvt4Pattern* target) {
  if (!CheckPatternBlocks(image, size)) return false;
  // Clearing waits until the check has passed, so a refused image leaves the target as it was.
  // Boxes, attacks, conditions and effects absent from the file then keep their cleared state.
  ClearAllPatterns(target);
  Kvt4FileHeader header = ReadRecord<Kvt4FileHeader>(image, 0);
  for (int n = 0; n < kPatternCount; ++n) {
    uint64_t offset = header.patternOffsets[n];
    if (offset == kKvt4NoBlock) continue;
    Kvt4BlockHead head = ReadRecord<Kvt4BlockHead>(image, offset);
    Kvt4Pattern& p = target[n];
    p.frameCount = static_cast<uint8_t>(head.frameCount);
    p.moveClass = static_cast<uint8_t>(head.moveClass);
    p.moveLevel = static_cast<uint8_t>(head.moveLevel);
    for (uint32_t f = 0; f < head.frameCount; ++f) {
      Kvt4FrameRecord rec =
          ReadRecord<Kvt4FrameRecord>(image, offset + kHeadSize + kFrameRecordSize * f);
      p.anims[f] = rec.anim;
      p.statuses[f] = rec.status;
      if (rec.attack != kKvt4NoIndex) {
        p.attacks[f] = ReadRecord<Kvt4Attack>(
            image, offset + head.attackPool + uint64_t{sizeof(Kvt4Attack)} * rec.attack);
      }
      for (int s = 0; s < kKvt4StoredBoxCount; ++s) {
        if (rec.boxes[s] == kKvt4NoIndex) continue;
        // Turns the stored index back into an editor slot; index 25 goes to slot 40.
        p.boxes[f][kKvt4StoredBoxSlots[s]] = ReadRecord<Kvt4Box>(
            image, offset + head.boxPool + uint64_t{sizeof(Kvt4Box)} * rec.boxes[s]);
      }
      for (int i = 0; i < kConditionSlots; ++i) {
        if (rec.conditions[i] == kKvt4NoIndex) continue;
        p.conditions[f].conditions[i] = ReadRecord<Kvt4Condition>(
            image, offset + head.conditionPool + uint64_t{sizeof(Kvt4Condition)} * rec.conditions[i]);
      }
      for (int i = 0; i < kEffectSlots; ++i) {
        if (rec.effects[i] == kKvt4NoIndex) continue;
        p.conditions[f].effects[i] = ReadRecord<Kvt4Effect>(
            image, offset + head.effectPool + uint64_t{sizeof(Kvt4Effect)} * rec.effects[i]);
      }
    }
  }
  return true;
}

bool LocateCharacterSections(const uint8_t* image, size_t size, CharacterSections* s) {
  *s = CharacterSections{};
  if (!HeaderOk(image, size)) return false;
  Kvt4FileHeader header = ReadRecord<Kvt4FileHeader>(image, 0);
  s->partsOffset = header.partsOffset;
  s->partsSize = header.partsSize;
  s->cgOffset = header.cgOffset;
  s->cgSize = header.cgSize;
  // When the parts offset is zero, the names are located from the CG offset instead.
  uint64_t base = header.partsOffset != 0 ? header.partsOffset : header.cgOffset;
  s->namesOffset = base + header.partsSize + header.cgSize;
  // An empty section counts as inside whatever its offset. The function still returns true when a
  // section lies outside, so callers must look at these flags.
  s->partsInside = s->partsSize == 0 || Inside(s->partsOffset, s->partsSize, size);
  s->cgInside = s->cgSize == 0 || Inside(s->cgOffset, s->cgSize, size);
  s->namesInside = Inside(s->namesOffset, kKvt4NameBlockSize, size);
  return true;
}

int LoadCharacterFile(CharacterStore& store, UiWindow owner, const char* path, bool dataOnly) {
  HeapBlock file;
  if (!ReadWholeFile(path, 0, 0, &file)) return 0;
  return LoadCharacterImage(store, owner, std::move(file), path, dataOnly);
}

int LoadCharacterImage(CharacterStore& store, UiWindow owner, HeapBlock&& file, const char* path,
                       bool dataOnly) {
  HeapBlock image = std::move(file);
  // The path may be the store's own CurrentDataPath: keep a copy.
  std::string where = path ? path : "";
  CharacterSections sections;
  // All tests on the image come before the first change to the store, so a refused file leaves the
  // current character alone.
  bool wellFormed = CheckPatternBlocks(image.data(), image.size()) &&
                    LocateCharacterSections(image.data(), image.size(), &sections);
  if (wellFormed && !dataOnly) {
    wellFormed = sections.partsInside && sections.cgInside && sections.namesInside;
  }
  if (!wellFormed) {
    ShowError(owner, kMsgNotDataFile);
    return 0;
  }
  if (!dataOnly && where.size() >= kDataPathSize) {
    // CurrentDataPath could not name this file; later saves would go elsewhere.
    ShowError(owner, kMsgCannotOpenFile);
    return 0;
  }

  // Must run before decoding, while the store still holds the previous character.
  SaveCharacterFile(store, owner, kSaveLastLoad, false);
  DecodePatternBlocks(image.data(), image.size(), store.patterns);
  // A data-only load ends here and keeps the graphics, pattern names and current path.
  if (dataOnly) return 1;

  // The old graphics go first, so old and new images are not held in memory together.
  store.partsImage.Release();
  store.cgImage.Release();
  if (!store.partsImage.Assign(image.data() + sections.partsOffset, sections.partsSize) ||
      !store.cgImage.Assign(image.data() + sections.cgOffset, sections.cgSize)) {
    ShowError(owner, kMsgNoGraphicsMemory);
    return 0;
  }
  std::memcpy(store.patternNames, image.data() + sections.namesOffset, kKvt4NameBlockSize);
  // Name bytes come from the file and may lack a terminator, so the last byte of each is forced to
  // zero.
  for (auto& name : store.patternNames) name[kPatternNameSize - 1] = '\0';
  store.paletteSetImage.Release();
  // Called after the graphics, names and palette set have been replaced, since the callback is
  // handed the store itself.
  if (g_upload) g_upload(store);
  SetCurrentDataPath(store, where.c_str());
  ShowTitle(owner, where);
  return 1;
}

int LoadCharacterWithDialog(CharacterStore& store, UiWindow owner, bool dataOnly) {
  const char* chosen = OpenFileDialog(owner, AllFilesFilter());
  if (!chosen) return 0;
  std::string path = chosen;
  // Tests the version before the whole file is read.
  if (CheckCharacterHeader(path.c_str(), owner) != static_cast<int>(kKvt4Version)) return 0;
  return LoadCharacterFile(store, owner, path.c_str(), dataOnly);
}

bool WriteGraphicsList(CharacterStore& store, const char* path) {
  IniWriter ini;
  if (!ini.Open(path)) return false;
  char key[16];
  char value[kCgNameSize + 1];
  if (store.partsImage.loaded()) {
    for (int n = 0; n < kPartsSetCount; ++n) {
      const uint8_t* name = GetPartsSetName(store.partsImage, n);
      if (!name) continue;
      std::snprintf(key, sizeof key, "No%04d", n);
      // Names have a fixed width and may fill it without a terminator, so each is copied to the
      // buffer and closed there. The key for set 7 is "No0007".
      std::memcpy(value, name, kPartsNameSize);
      value[kPartsNameSize] = '\0';
      ini.Write("PartsData", key, value);
    }
  }
  if (store.cgImage.loaded()) {
    for (int n = 0; n < kCgSlotCount; ++n) {
      uint8_t* head = GetCgImageHead(store.cgImage, n);
      if (!head) continue;
      // Changes the name inside the loaded CG image, not in a copy. During a save this happens
      // after the file has been written.
      UpperInPlace(reinterpret_cast<char*>(head), kCgNameSize);
      std::snprintf(key, sizeof key, "No%04d", n);
      std::memcpy(value, head, kCgNameSize);
      value[kCgNameSize] = '\0';
      ini.Write("CgData", key, value);
    }
  }
  return ini.Close();
}

// The callback is optional; until one is set, or after null is passed, loading and
// RunUploadGraphics skip the upload.
void SetUploadGraphics(UploadGraphicsFn fn) { g_upload = fn; }

void RunUploadGraphics(CharacterStore& store) {
  if (g_upload) g_upload(store);
}

}  // namespace editor
