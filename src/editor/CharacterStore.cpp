/*
 * Keeps the memory behind the character being edited and puts its tables into their starting
 * state. InitCharacterStore must clear the patterns before it applies the defaults, because
 * ApplyPatternDefaults writes only nonzero values over what is there. Names are cut to fit at a
 * character boundary, while a data path that is too long is refused whole.
 */
#include "editor/CharacterStore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor/EditorTexts.h"
#include "host/sjis.h"

namespace editor {

HeapBlock::HeapBlock(HeapBlock&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  // Without this test a self-move would free the very block it is about to take over.
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

bool HeapBlock::Allocate(size_t size) {
  // The old block goes first, so every failure below leaves the object empty.
  Release();
  if (size == 0) return true;
  // Keeps the size within size_ and stops size + 1 from wrapping to 0 where size_t has 32 bits.
  if (size >= UINT32_MAX) return false;
  data_ = static_cast<uint8_t*>(std::calloc(size + 1, 1));
  if (!data_) return false;
  size_ = static_cast<uint32_t>(size);
  return true;
}

bool HeapBlock::Assign(const void* data, size_t size) {
  if (!Allocate(size)) return false;
  if (size) std::memcpy(data_, data, size);
  return true;
}

void HeapBlock::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

CharacterStore& Store() {
  static CharacterStore store;
  return store;
}

void ClearAllPatterns(Kvt4Pattern* patterns) {
  std::memset(static_cast<void*>(patterns), 0, sizeof(Kvt4Pattern) * kPatternCount);
}

namespace {

bool InList(int n, std::initializer_list<int> list) {
  for (int v : list) {
    if (v == n) return true;
  }
  return false;
}

}  // namespace

// Pattern 20 is in two lists and gets canAct 1 and stance 1. No number is in both stance lists, so
// their order doesn't matter.
void ApplyPatternDefaults(Kvt4Pattern* patterns, int pattern) {
  if (pattern < 0 || pattern >= kPatternCount) return;
  Kvt4Pattern& p = patterns[pattern];
  bool canAct = InList(pattern, {0, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 31, 32, 33});
  bool air = InList(pattern, {7, 8, 9, 20, 21, 22, 26, 27, 28, 31, 32, 33, 35});
  bool crouch = InList(pattern, {4, 5, 6, 12, 13, 16, 18, 25});
  for (int f = 0; f < kMaxFrames; ++f) {
    p.anims[f].animeFlag = 1;
    if (canAct) p.statuses[f].canAct = 1;
    if (air) p.statuses[f].stance = 1;
    if (crouch) p.statuses[f].stance = 2;
  }
}

void ApplyAllPatternDefaults(Kvt4Pattern* patterns) {
  for (int n = 0; n < kPatternCount; ++n) ApplyPatternDefaults(patterns, n);
}

void ApplyMoveInfoDefaults(Kvt4Pattern* patterns, int pattern) {
  if (pattern < 0 || pattern >= kPatternCount) return;
  Kvt4Pattern& p = patterns[pattern];
  // Zeroed first, so an unlisted pattern ends at class 0, level 0; pattern 5 ends at 1 and 10.
  p.moveClass = 0;
  p.moveLevel = 0;
  if (InList(pattern, {1, 4, 7})) {
    p.moveClass = 1;
  } else if (InList(pattern, {2, 5, 8})) {
    p.moveClass = 1;
    p.moveLevel = 10;
  } else if (InList(pattern, {3, 6, 9})) {
    p.moveClass = 1;
    p.moveLevel = 20;
  }
}

void FillDefaultPatternNames(CharacterStore& store) {
  for (int n = 0; n < kPatternCount; ++n) {
    CopyBoundedSjis(store.patternNames[n], kPatternNameSize, kDefaultPatternNames[n],
                    kPatternNameSize - 1);
  }
}

void InitCharacterStore(CharacterStore& store) {
  ClearAllPatterns(store.patterns);
  ApplyAllPatternDefaults(store.patterns);
  FillDefaultPatternNames(store);
}

size_t CopyBoundedSjis(char* field, size_t fieldSize, const char* text, size_t maxBytes) {
  if (fieldSize == 0) return 0;
  if (maxBytes > fieldSize - 1) maxBytes = fieldSize - 1;
  size_t n = 0;
  if (text) {
    while (text[n] && n < maxBytes) {
      size_t len = 1;
      // A lead byte right before the NUL counts as one byte, so the scan can't step over the
      // terminator.
      if (host::IsSjisLead(static_cast<unsigned char>(text[n])) && text[n + 1]) len = 2;
      // With maxBytes 61 and n 60, a two-byte character would reach 62, so the copy ends at 60.
      if (n + len > maxBytes) break;
      n += len;
    }
    std::memmove(field, text, n);
  }
  // Also terminates the field, since n is at most fieldSize - 1; null text leaves it all zero.
  std::memset(field + n, 0, fieldSize - n);
  return n;
}

void SetPatternName(CharacterStore& store, int pattern, const char* textSjis) {
  if (pattern < 0 || pattern >= kPatternCount) return;
  CopyBoundedSjis(store.patternNames[pattern], kPatternNameSize, textSjis, kPatternNameMaxChars);
}

bool SetCurrentDataPath(CharacterStore& store, const char* path) {
  size_t len = path ? std::strlen(path) : 0;
  // Tested before the clearing, so a refused path leaves the old one; 255 bytes still fit, and
  // null empties it.
  if (len >= kDataPathSize) return false;
  std::memset(store.currentDataPath, 0, kDataPathSize);
  if (len) std::memcpy(store.currentDataPath, path, len);
  return true;
}

}  // namespace editor
