/*
 * Expands byte-pair-encoded images into counted buffers, and steps through text by moving a
 * pointer over blanks, comments and tokens. UnpackTextFile takes the stated size from the header,
 * allocates, and lets UnpackBytePairs fill the buffer. The stream is a row of blocks, each with
 * its own pair table, which is checked for cycles before any byte is expanded through it. The text
 * walkers share nothing with the unpacker; they write nothing and stop at the terminating zero.
 */
#include "app/PackedFile.h"

#include <cstring>

#include "Dxtools/AppUtil.h"

namespace {

// Reads the packed stream; reads past its end give zero, as the zero after a loaded
// file would.
struct StreamReader {
  const uint8_t* p;
  size_t pos;
  size_t end;
  // The position moves on past the end too, which is why Remaining compares before it subtracts.
  uint8_t Next() { return pos < end ? p[pos++] : (pos++, 0); }
  size_t Remaining() const { return pos < end ? end - pos : 0; }
};

// True when no code reaches itself through its left and right bytes.
bool PairTableIsAcyclic(const uint8_t* left, const uint8_t* right) {
  // 0 unvisited, 1 on the current path, 2 done.
  uint8_t mark[256] = {};
  struct Frame {
    uint8_t code;
    uint8_t child;  // 0: left next, 1: right next, 2: finished
  };
  // A code is marked before it is pushed, so each is pushed at most once per walk and 257 frames
  // suffice.
  Frame stack[257];
  for (int root = 0; root < 256; ++root) {
    if (mark[root] || left[root] == root) continue;
    int top = 0;
    stack[0] = {static_cast<uint8_t>(root), 0};
    mark[root] = 1;
    while (top >= 0) {
      Frame& f = stack[top];
      if (f.child == 2) {
        mark[f.code] = 2;
        --top;
        continue;
      }
      uint8_t next = f.child == 0 ? left[f.code] : right[f.code];
      ++f.child;
      // Codes that stand for themselves end a path, and finished ones need no second walk.
      if (left[next] == next || mark[next] == 2) continue;
      if (mark[next] == 1) return false;
      mark[next] = 1;
      stack[++top] = {next, 0};
    }
  }
  return true;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Past a "//" comment: to its CR, then the CR and an LF after it.
const char* SkipComment(const char* p) {
  while (*p && *p != '\r') ++p;
  if (*p == '\r') {
    ++p;
    if (*p == '\n') ++p;
  }
  return p;
}

// A pass takes at most one line end, one TAB, one space and one comment; the loop ends when a pass
// moves nothing. Even without lineEnds a comment takes its line end along, so the walk can reach
// the next line.
const char* SkipPasses(const char* text, bool lineEnds) {
  const char* p = text;
  for (;;) {
    const char* start = p;
    if (!*p) break;
    if (lineEnds) {
      if (p[0] == '\r' && p[1] == '\n') p += 2;
      else if (IsLineEnd(*p)) ++p;
    }
    if (*p == '\t') ++p;
    if (*p == ' ') ++p;
    if (p[0] == '/' && p[1] == '/') p = SkipComment(p);
    if (p == start) break;
  }
  return p;
}

}  // namespace

long UnpackBytePairs(uint8_t* output, size_t capacity, const uint8_t* image, size_t length) {
  if (!image || length < kPackedHeaderBytes) return -1;
  StreamReader in{image, kPackedHeaderBytes, length};
  uint8_t left[256], right[256];
  uint8_t stack[kUnpackStackDepth];
  size_t produced = 0;
  while (in.Remaining() >= 2) {
    for (int c = 0; c < 256; ++c) {
      left[c] = static_cast<uint8_t>(c);
      right[c] = 0;
    }
    int c = 0;
    int count = in.Next();
    for (;;) {
      // Counts above 127 skip codes that stay literal, then one entry follows: 130 at code 0 skips
      // 0 to 2 and reads the entry for code 3.
      if (count > 127) {
        c += count - 127;
        count = 0;
      }
      if (c == 256) break;
      // A run must stay inside the 256 codes.
      if (c > 256 || c + count + 1 > 256) return -1;
      for (int i = 0; i <= count; ++i, ++c) {
        left[c] = in.Next();
        // A left byte equal to its own code marks a literal, and no right byte follows it in the
        // stream.
        if (left[c] != c) right[c] = in.Next();
      }
      if (c == 256) break;
      count = in.Next();
    }
    if (!PairTableIsAcyclic(left, right)) return -1;
    // High byte first, unlike the header's size: 0x01 0x20 means 288 encoded bytes in this block,
    // not bytes produced.
    unsigned size = static_cast<unsigned>(in.Next()) << 8;
    size |= in.Next();
    int top = 0;
    for (;;) {
      uint8_t code;
      if (top > 0) {
        code = stack[--top];
      } else if (size > 0) {
        code = in.Next();
        --size;
      } else {
        break;
      }
      if (left[code] == code) {
        if (produced >= capacity) return -1;  // more than the stated size
        output[produced++] = code;
      } else {
        if (top + 2 > kUnpackStackDepth) return -1;
        // The right half goes below the left, so the left is expanded completely first and the
        // output keeps its order.
        stack[top++] = right[code];
        stack[top++] = left[code];
      }
    }
  }
  return static_cast<long>(produced);
}

int UnpackTextFile(const uint8_t* image, uint8_t** slot, size_t length) {
  if (!slot) return 0;
  // The old buffer goes before the image is checked, so it is lost on failure too, and the image
  // must not lie inside it.
  HeapFreeCounted(*slot);
  *slot = nullptr;
  if (!image || length < kPackedHeaderBytes) return 0;
  int32_t size;
  std::memcpy(&size, image + kPackedSizeOffset, 4);  // little-endian, as the host
  if (size <= 0 || size == INT32_MAX) return 0;
  auto* out = static_cast<uint8_t*>(HeapAllocCounted(static_cast<size_t>(size) + 1));
  if (!out) return 0;
  long produced = UnpackBytePairs(out, static_cast<size_t>(size), image, length);
  if (produced < 0) {
    HeapFreeCounted(out);
    return 0;
  }
  // Covers the shortfall and the terminator: size 100 with 97 produced clears bytes 97 to 100.
  std::memset(out + produced, 0, static_cast<size_t>(size) + 1 - static_cast<size_t>(produced));
  *slot = out;
  return size;
}

const char* SkipLine(const char* text) {
  const char* p = text;
  while (*p && *p != '\r') ++p;
  if (*p == '\r') {
    ++p;
    if (*p == '\n') ++p;
  }
  return p;
}

const char* SkipBlanksAndComments(const char* text) { return SkipPasses(text, true); }

const char* SkipSpacesAndComments(const char* text) { return SkipPasses(text, false); }

const char* NextToken(const char* text) {
  const char* start = SkipSpacesAndComments(text);
  const char* p = start;
  while (*p && !IsLineEnd(*p) && *p != '\t' && *p != ' ' && !(p[0] == '/' && p[1] == '/')) ++p;
  // A token that runs up to the terminator gives back its own start: in "12 34" the walk goes from
  // 1 to 3 and then stays at 3.
  if (!*p) return start;
  if (IsLineEnd(*p) || *p == '/') return p;
  while (*p == '\t' || *p == ' ') ++p;
  return p;
}
