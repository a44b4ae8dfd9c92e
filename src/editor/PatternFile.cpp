/*
 * Saves and loads single patterns and swaps the graphics files, keeping cells attached to their
 * pictures by name, since the same picture can have a different number in another file. A pattern
 * file is the raw pattern record followed by one name field per frame, and loading it looks those
 * names up in the images now in the store. Loading a parts or sprite-cut file works the other way
 * round: the old names are collected, the image is replaced and uploaded, and the cells of all
 * patterns are moved to the new numbers of the same names.
 */
#include "editor/PatternFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/CharacterFile.h"
#include "editor/EditorTexts.h"
#include "editor/FileUtil.h"
#include "editor/GraphicsUpload.h"

namespace editor {

namespace {

// A name as the relinks compare it: its bytes within the 32-byte field and how
// many of them count (0: no name).
struct NameKey {
  char bytes[kCellNameSize];
  size_t length;
};

// Lengths are compared first, so "ARM" doesn't match "ARM2" and bytes past the length don't count.
// Two empty keys would be equal, which is why MapByKey skips them.
bool SameKey(const NameKey& a, const NameKey& b) {
  return a.length == b.length && std::memcmp(a.bytes, b.bytes, a.length) == 0;
}

// A name that fills the whole field has no terminator; strnlen stops at the field's end and
// returns the full size.
size_t FieldLength(const uint8_t* name) {
  return strnlen(reinterpret_cast<const char*>(name), kCellNameSize);
}

bool IsPartsCell(uint16_t cell) { return cell < kPartsSetCount; }
// Accepts 10000-12999. Numbers between the two ranges, such as 5000, and kCellNone belong to
// neither kind and are left alone by the relinks.
bool IsCgCell(uint16_t cell) { return cell >= kCgCellBase && cell < kCgCellBase + kCgSlotCount; }

// Parts set names, upper-cased, compared whole; empty for sets that do not exist.
std::vector<NameKey> PartsKeys(HeapBlock& parts) {
  std::vector<NameKey> keys(kPartsSetCount, NameKey{});
  if (!parts.loaded()) return keys;
  for (int n = 0; n < kPartsSetCount; ++n) {
    const uint8_t* name = GetPartsSetName(parts, n);
    if (!name) continue;
    // The upper-casing is done on the copy, so the names in the parts image keep their case.
    std::memcpy(keys[n].bytes, name, kCellNameSize);
    UpperInPlace(keys[n].bytes, kCellNameSize);
    keys[n].length = strnlen(keys[n].bytes, kCellNameSize);
  }
  return keys;
}

// Sprite-cut image names, upper-cased in place in the image, compared up to their
// last '.'; empty for absent slots.
std::vector<NameKey> CgKeys(HeapBlock& cg) {
  std::vector<NameKey> keys(kCgSlotCount, NameKey{});
  for (int n = 0; n < kCgSlotCount; ++n) {
    uint8_t* head = GetCgImageHead(cg, n);
    if (!head) continue;
    // This writes into the image itself, so CellName returns the upper-case name from then on.
    UpperInPlace(reinterpret_cast<char*>(head), kCellNameSize);
    std::memcpy(keys[n].bytes, head, kCellNameSize);
    const size_t length = FieldLength(head);
    // The scan runs backwards to find the last dot: "WALK.01.BMP" is cut to "WALK.01", length 7,
    // and a name without a dot counts in full. Images therefore still match when just the
    // extension differs.
    size_t cut = length;
    for (size_t i = length; i-- > 0;) {
      if (keys[n].bytes[i] == '.') {
        cut = i;
        break;
      }
    }
    keys[n].length = cut;
  }
  return keys;
}

// Old entry -> the first new entry of the same key, -1 none.
std::vector<int32_t> MapByKey(const std::vector<NameKey>& oldKeys, const std::vector<NameKey>& newKeys) {
  std::vector<int32_t> map(oldKeys.size(), -1);
  for (size_t i = 0; i < oldKeys.size(); ++i) {
    if (oldKeys[i].length == 0) continue;
    // The search stops at the first match, so with duplicate new names the lowest number wins, and
    // several old entries may map to the same new one.
    for (size_t j = 0; j < newKeys.size(); ++j) {
      if (newKeys[j].length != 0 && SameKey(oldKeys[i], newKeys[j])) {
        map[i] = static_cast<int32_t>(j);
        break;
      }
    }
  }
  return map;
}

// frameCount is a byte and could read up to 255, while the per-frame arrays hold 100 entries.
int FramesOf(const Kvt4Pattern& p) { return std::min<int>(p.frameCount, kMaxFrames); }

// What became of reading a chosen file.
enum class FileRead { kCancelled, kCannotOpen, kNoMemory, kRead };

// The open dialog, then the whole file into `file` (an empty file reads as an
// empty block). "ファイルが開けない" is shown here; the caller decides on memory.
FileRead ChooseAndRead(UiWindow owner, HeapBlock* file) {
  const char* chosen = OpenFileDialog(owner, AllFilesFilter());
  if (!chosen) return FileRead::kCancelled;
  const std::string path = chosen;
  // The file is opened once just for its size, which lets a file that can't be opened be told
  // apart from a failed read; a failure of the read below is reported as kNoMemory.
  FileStream* probe = OpenFileStream(path.c_str(), kStreamPlain);
  if (!probe) {
    ShowError(owner, kMsgCannotOpenFile);
    return FileRead::kCannotOpen;
  }
  const uint32_t size = probe->size;
  CloseFileStream(probe);
  if (size == 0) return FileRead::kRead;
  return ReadWholeFile(path.c_str(), 0, 0, file) ? FileRead::kRead : FileRead::kNoMemory;
}

}  // namespace

void CellName(CharacterStore& store, uint16_t cell, uint8_t name[kCellNameSize]) {
  // Cells that name nothing leave the field all zero, and ApplyPatternFile takes that as a frame
  // to leave unlinked.
  std::memset(name, 0, kCellNameSize);
  const uint8_t* found = nullptr;
  if (IsPartsCell(cell)) {
    found = GetPartsSetName(store.partsImage, cell);
  } else if (IsCgCell(cell)) {
    found = GetCgImageHead(store.cgImage, cell - kCgCellBase);
  }
  if (found) std::memcpy(name, found, kCellNameSize);
}

std::vector<uint8_t> BuildPatternFile(CharacterStore& store, int pattern) {
  const Kvt4Pattern& p = store.patterns[pattern];
  const int frames = FramesOf(p);
  // The names follow the record directly, one field per frame in use: with 3 frames, frame 2's
  // name starts two fields after the record.
  std::vector<uint8_t> out(kPatternRecordSize + kCellNameSize * frames);
  std::memcpy(out.data(), &p, kPatternRecordSize);
  for (int f = 0; f < frames; ++f) {
    CellName(store, p.anims[f].cell, out.data() + kPatternRecordSize + kCellNameSize * f);
  }
  return out;
}

// Both size checks and the frame limit come before the copy, so a rejected image leaves the
// pattern as it was. Bytes after the last name are ignored.
bool ApplyPatternFile(CharacterStore& store, int pattern, const uint8_t* image, size_t size) {
  if (size < kPatternRecordSize) return false;
  const uint8_t frames = image[offsetof(Kvt4Pattern, frameCount)];
  if (frames > kMaxFrames || size < kPatternRecordSize + kCellNameSize * frames) return false;
  Kvt4Pattern& p = store.patterns[pattern];
  std::memcpy(&p, image, kPatternRecordSize);
  for (int f = 0; f < frames; ++f) {
    const uint8_t* read = image + kPatternRecordSize + kCellNameSize * f;
    const size_t length = FieldLength(read);
    if (length == 0) continue;  // the cell named nothing when it was saved
    uint16_t& cell = p.anims[f].cell;
    // The saved number decides which image is searched, so a parts cell stays a parts cell.
    const bool cg = IsCgCell(cell);
    if (!cg && !IsPartsCell(cell)) continue;
    const int count = cg ? kCgSlotCount : kPartsSetCount;
    for (int n = 0; n < count; ++n) {
      const uint8_t* name = cg ? GetCgImageHead(store.cgImage, n) : GetPartsSetName(store.partsImage, n);
      // Names must match exactly, including case and extension. A cell saved as 10005 whose name
      // is found in slot 42 becomes 10042; if no name matches, the saved number stays.
      if (name && FieldLength(name) == length && std::memcmp(name, read, length) == 0) {
        cell = static_cast<uint16_t>(cg ? kCgCellBase + n : n);
        break;
      }
    }
  }
  return true;
}

int SavePatternFile(CharacterStore& store, UiWindow owner) {
  const char* chosen = SaveFileDialog(owner, AllFilesFilter());
  if (!chosen) return 0;
  std::string path = chosen;
  std::vector<uint8_t> bytes = BuildPatternFile(store, store.currentPattern);
  FileStream* out = CreateFileStream(path.c_str(), kStreamPlain);
  if (!out) {
    ShowError(owner, kMsgCannotOpenFile);
    return 0;
  }
  const bool written = WriteFileStream(out, bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
  // The close stands first in the condition so that it runs even after a short write. Either
  // failure gives the same message.
  if (!CloseFileStream(out) || !written) {
    ShowError(owner, kMsgCannotOpenFile);
    return 0;
  }
  return 1;
}

int LoadPatternFile(CharacterStore& store, UiWindow owner) {
  HeapBlock file;
  const FileRead read = ChooseAndRead(owner, &file);
  if (read == FileRead::kCancelled || read == FileRead::kCannotOpen) return 0;
  if (read == FileRead::kNoMemory) {
    ShowError(owner, kMsgNoMemory);
    return 0;
  }
  // An empty file arrives here as an empty block, fails the size check and is reported as not
  // being a data file.
  if (!ApplyPatternFile(store, store.currentPattern, file.data(), file.size())) {
    ShowError(owner, kMsgNotDataFile);
    return 0;
  }
  return 1;
}

int LoadPartsFile(CharacterStore& store, UiWindow owner) {
  HeapBlock file;
  const FileRead read = ChooseAndRead(owner, &file);
  if (read == FileRead::kCancelled || read == FileRead::kCannotOpen) return 0;
  const bool hadParts = store.partsImage.loaded();
  // The old names have to be collected before the release below, because they are read from the
  // image it frees.
  std::vector<NameKey> oldKeys = PartsKeys(store.partsImage);
  store.partsImage.Release();
  if (read == FileRead::kNoMemory) {
    ShowError(owner, kMsgNoMemory);
    return 0;
  }
  // The size test protects both header reads: the signature at byte 4 and the version at byte 0.
  if (file.size() < 8 || static_cast<uint32_t>(ReadLe32(file.data() + 4)) != kPartsSignature) {
    ShowError(owner, kMsgNotGraphicsData);
    return 0;
  }
  if (static_cast<uint32_t>(ReadLe32(file.data())) != kPartsVersion) {
    ShowError(owner, kMsgWrongVersion);
    return 0;
  }
  store.partsImage = std::move(file);
  RunUploadGraphics(store);
  // With no parts file before there are no old names: every cell stays.
  if (!hadParts) return 1;
  // The map is complete before any cell changes and each cell passes through it once, so sets 3
  // and 5 can trade places without being merged.
  std::vector<int32_t> map = MapByKey(oldKeys, PartsKeys(store.partsImage));
  for (Kvt4Pattern& p : store.patterns) {
    for (int f = 0; f < FramesOf(p); ++f) {
      uint16_t& cell = p.anims[f].cell;
      // A set whose name is gone falls back to set 0, as max turns -1 into 0. The range test also
      // keeps the index within the map's 1000 entries.
      if (IsPartsCell(cell)) cell = static_cast<uint16_t>(std::max(map[cell], 0));
    }
  }
  return 1;
}

int LoadCgFile(CharacterStore& store, UiWindow owner) {
  HeapBlock file;
  const FileRead read = ChooseAndRead(owner, &file);
  if (read == FileRead::kCancelled || read == FileRead::kCannotOpen) return 0;
  std::vector<NameKey> oldKeys = CgKeys(store.cgImage);
  store.cgImage.Release();
  if (read == FileRead::kNoMemory) {
    ShowError(owner, kMsgNoMemory);
    return 0;
  }
  if (file.size() < 11 || std::memcmp(file.data(), kCgSignature, 11) != 0) {
    ShowError(owner, kMsgNotGraphicsData);
    return 0;
  }
  store.cgImage = std::move(file);
  RunUploadGraphics(store);
  // No special case is needed for a first load: empty old keys map to -1, and the loop below
  // leaves such cells alone.
  std::vector<int32_t> map = MapByKey(oldKeys, CgKeys(store.cgImage));
  for (Kvt4Pattern& p : store.patterns) {
    for (int f = 0; f < FramesOf(p); ++f) {
      uint16_t& cell = p.anims[f].cell;
      // Unlike a parts cell, a sprite-cut cell whose name is gone keeps its number. With map[5] at
      // 42, cell 10005 becomes 10042.
      if (IsCgCell(cell) && map[cell - kCgCellBase] >= 0) {
        cell = static_cast<uint16_t>(kCgCellBase + map[cell - kCgCellBase]);
      }
    }
  }
  return 1;
}

void LoadPaletteSet(CharacterStore& store, int32_t index) {
  // The palette file's path is derived from the data file's path, so without one there is nothing
  // to load and the index stays unchanged.
  if (store.currentDataPath[0] == '\0') return;
  // The index is set before the upload because the upload uses it to choose the palette. It is
  // kept even when the file can't be read, in which case no upload runs.
  store.paletteIndex = std::clamp(index, 0, kPaletteIndexMax);
  store.paletteSetImage.Release();
  const std::string path = SetExtension(store.currentDataPath, ".pal");
  if (ReadWholeFile(path.c_str(), 0, 0, &store.paletteSetImage)) RunUploadGraphics(store);
}

}  // namespace editor
