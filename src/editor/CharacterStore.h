#pragma once
// The one character the editor works on: 256 patterns, their names, the graphics
// the frames refer to and the editing position. Every part of the editor edits
// these records in place; the program has one store (Store()) for its whole run.
#include <cstddef>
#include <cstdint>

#include "editor/Kvt4Records.h"

namespace editor {

constexpr size_t kDataPathSize = 256;

// A heap block with one zero byte after its end (so text can be scanned safely).
// Empty (data() null, size() 0) when nothing is held. Sizes fit in 32 bits, as
// the file formats keep them.
class HeapBlock {
 public:
  HeapBlock() = default;
  ~HeapBlock() { Release(); }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;

  // A zero-filled block of `size` bytes; false (and nothing held) when memory
  // cannot be had or the size does not fit. Size 0 releases the block.
  bool Allocate(size_t size);
  // A copy of `size` bytes; same results as Allocate.
  bool Assign(const void* data, size_t size);
  void Release();

  bool loaded() const { return data_ != nullptr; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

struct CharacterStore {
  Kvt4Pattern patterns[kPatternCount];
  // PatternNameTable: NUL-terminated Shift-JIS names.
  char patternNames[kPatternCount][kPatternNameSize];
  // CurrentDataPath: the last fully loaded data file (always NUL-terminated).
  char currentDataPath[kDataPathSize];
  HeapBlock partsImage;       // the whole parts file
  HeapBlock cgImage;          // the whole sprite-cut file
  HeapBlock paletteSetImage;  // the whole .pal file
  int paletteIndex;           // 0-31
  // The editing position; the main dialog keeps it inside the pattern.
  uint8_t currentPattern;
  uint8_t currentFrame;
  uint8_t selectedBox;        // 0-24
  uint8_t selectedAttackBox;  // 0-7
  // Set from the "Release" box by SAVE DATA; lasts until the next SAVE DATA.
  bool releaseMode;
};

// The process-wide store.
CharacterStore& Store();

// Zeroes all 256 pattern records.
void ClearAllPatterns(Kvt4Pattern* patterns);
// Writes the per-pattern-number defaults into frames 0-99 of one pattern.
void ApplyPatternDefaults(Kvt4Pattern* patterns, int pattern);
void ApplyAllPatternDefaults(Kvt4Pattern* patterns);
// Writes the move class and level defaults of one pattern (the whole class byte).
void ApplyMoveInfoDefaults(Kvt4Pattern* patterns, int pattern);
// Copies the built-in default names into the name table.
void FillDefaultPatternNames(CharacterStore& store);
// The store as the main dialog opens it: patterns cleared, defaults, default names.
void InitCharacterStore(CharacterStore& store);

// Copies at most `maxBytes` bytes of `text` (never half of a two-byte character)
// into a field of `fieldSize` bytes and terminates it. Returns the bytes copied.
size_t CopyBoundedSjis(char* field, size_t fieldSize, const char* text, size_t maxBytes);
// A name as the name dialog stores it: at most 61 bytes, terminated.
void SetPatternName(CharacterStore& store, int pattern, const char* textSjis);
// Sets CurrentDataPath; false (and nothing changed) when the path does not fit.
bool SetCurrentDataPath(CharacterStore& store, const char* path);

}  // namespace editor
