// The packed-file unpacker and the token walk over what it produces.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "app/PackedFile.h"

namespace {
constexpr int32_t kMaxStated = 1 << 20;  // larger stated sizes go through a capped buffer

void WalkTokens(const char* text) {
  const char* p = SkipBlanksAndComments(text);
  for (int lines = 0; *p && lines < 100000; ++lines) {
    const char* q = p;
    for (int tokens = 0; tokens < 1000; ++tokens) {
      const char* next = NextToken(q);
      // A token that does not advance ends the walk of this line, as does a line end, a slash or
      // the end of the text; otherwise q would stay in place.
      if (next == q || !*next || *next == '\r' || *next == '\n' || *next == '/') break;
      q = next;
    }
    const char* after = SkipLine(p);
    // If SkipLine does not move, p still steps one character, so each pass makes progress.
    p = SkipBlanksAndComments(after == p ? p + 1 : after);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t stated = 0;
  if (size >= kPackedHeaderBytes) std::memcpy(&stated, data + kPackedSizeOffset, 4);
  // Input too short for a header keeps stated at 0 and comes here, as do negative sizes.
  if (stated <= kMaxStated) {
    uint8_t* text = nullptr;
    int n = UnpackTextFile(data, &text, size);
    if (n > 0 && text) WalkTokens(reinterpret_cast<char*>(text));
    HeapFreeCounted(text);
  } else {
    // The unpacker is told one byte less than the buffer holds, so the last zero remains to end
    // the text.
    std::vector<uint8_t> out(kMaxStated + 1, 0);
    long n = UnpackBytePairs(out.data(), kMaxStated, data, size);
    if (n >= 0) WalkTokens(reinterpret_cast<char*>(out.data()));
  }
  return 0;
}
