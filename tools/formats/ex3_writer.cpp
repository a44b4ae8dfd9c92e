/*
 * Packs bytes by byte-pair encoding: a header with the unpacked size, then independent blocks that
 * each carry their own pair table. PackEx3 cuts the input and hands each piece to PackBlock, which
 * shrinks it and has EncodePairTable write the table. Ex3WithStream shares only the header, so its
 * stated size need not match the stream.
 */
#include "formats/ex3_writer.h"

#include <array>
#include <cstring>

namespace testsupport {
namespace {

void PutHeader(std::vector<uint8_t>* out, int32_t size, const std::string& name) {
  out->assign(72, 0);
  std::memcpy(out->data(), "EX3\0", 4);
  // At most 63 bytes are copied, so the 64-byte field ends in a zero.
  std::memcpy(out->data() + 4, name.data(), name.size() < 63 ? name.size() : 63);
  uint32_t u = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) (*out)[68 + i] = static_cast<uint8_t>(u >> (8 * i));
}

// One block: replaces the most frequent pair by an unused code while that saves bytes.
void PackBlock(const uint8_t* in, size_t n, std::vector<uint8_t>* out) {
  std::vector<uint8_t> buf(in, in + n);
  uint8_t left[256], right[256];
  bool used[256] = {};
  // Each code starts as a literal standing for itself; only codes that replace a pair get changed.
  for (int c = 0; c < 256; ++c) {
    left[c] = static_cast<uint8_t>(c);
    right[c] = 0;
  }
  for (uint8_t b : buf) used[b] = true;
  std::vector<int> counts(65536, 0);
  for (;;) {
    int code = -1;
    // Only a code that never occurred in this block may stand for a pair, or unpacking would
    // confuse it with real data.
    for (int c = 255; c >= 0; --c) {
      if (!used[c]) {
        code = c;
        break;
      }
    }
    if (code < 0 || buf.size() < 2) break;
    std::vector<int> touched;
    for (size_t i = 0; i + 1 < buf.size(); ++i) {
      int pair = buf[i] << 8 | buf[i + 1];
      if (counts[pair]++ == 0) touched.push_back(pair);
    }
    int best = touched.front();
    for (int p : touched) {
      // Equal counts go to the lower pair value, so the choice doesn't depend on the order of
      // first sight.
      if (counts[p] > counts[best] || (counts[p] == counts[best] && p < best)) best = p;
    }
    int bestCount = counts[best];
    // Clearing just the touched pairs spares a sweep over all 65536 counters in each pass.
    for (int p : touched) counts[p] = 0;
    if (bestCount < 3) break;
    uint8_t a = static_cast<uint8_t>(best >> 8), b = static_cast<uint8_t>(best);
    std::vector<uint8_t> next;
    next.reserve(buf.size());
    for (size_t i = 0; i < buf.size(); ++i) {
      if (i + 1 < buf.size() && buf[i] == a && buf[i + 1] == b) {
        next.push_back(static_cast<uint8_t>(code));
        ++i;
      } else {
        next.push_back(buf[i]);
      }
    }
    buf.swap(next);
    left[code] = a;
    right[code] = b;
    // The new code may itself become half of a later pair, so it must not be handed out again.
    used[code] = true;
  }
  std::vector<uint8_t> table = EncodePairTable(left, right);
  out->insert(out->end(), table.begin(), table.end());
  out->push_back(static_cast<uint8_t>(buf.size() >> 8));
  out->push_back(static_cast<uint8_t>(buf.size()));
  out->insert(out->end(), buf.begin(), buf.end());
}

}  // namespace

std::vector<uint8_t> EncodePairTable(const uint8_t left[256], const uint8_t right[256]) {
  std::vector<uint8_t> out;
  int c = 0;
  while (c < 256) {
    int len;
    if (left[c] == c) {
      // A run of literal codes is skipped; the code after it opens a run of one.
      len = 1;
      ++c;
      while (len < 127 && c < 256 && left[c] == c) {
        ++len;
        ++c;
      }
      out.push_back(static_cast<uint8_t>(len + 127));
      if (c == 256) break;
      len = 0;
    } else {
      len = 0;
      ++c;
      // A single literal between two pairs stays in the run, where it costs one byte instead of
      // closing the run.
      while ((len < 127 && c < 256 && left[c] != c) || (len < 125 && c < 254 && left[c + 1] != c + 1)) {
        ++len;
        ++c;
      }
      out.push_back(static_cast<uint8_t>(len));
      // Steps back to the run's start; the length byte holds one less than the number of codes
      // written.
      c -= len + 1;
    }
    for (int i = 0; i <= len; ++i, ++c) {
      out.push_back(left[c]);
      if (left[c] != c) out.push_back(right[c]);
    }
  }
  return out;
}

std::vector<uint8_t> PackEx3(const std::vector<uint8_t>& data, const std::string& name, size_t blockBytes) {
  std::vector<uint8_t> out;
  PutHeader(&out, static_cast<int32_t>(data.size()), name);
  // The packed length has 16 bits, which caps the block size. Zero also becomes 65535, as the loop
  // could not advance otherwise.
  if (blockBytes == 0 || blockBytes > 65535) blockBytes = 65535;
  for (size_t at = 0; at < data.size(); at += blockBytes) {
    size_t n = data.size() - at < blockBytes ? data.size() - at : blockBytes;
    PackBlock(data.data() + at, n, &out);
  }
  return out;
}

std::vector<uint8_t> PackEx3(const std::string& text, const std::string& name) {
  return PackEx3(std::vector<uint8_t>(text.begin(), text.end()), name);
}

std::vector<uint8_t> Ex3WithStream(int32_t statedSize, const std::vector<uint8_t>& stream, const std::string& name) {
  std::vector<uint8_t> out;
  PutHeader(&out, statedSize, name);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

}  // namespace testsupport
