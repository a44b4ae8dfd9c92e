#include "app/PackedFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "formats/ex3_writer.h"
#include "support/text_token_cases.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Unpacks an image; "<refused>" when UnpackTextFile gives 0.
std::string Unpack(const Bytes& image, int* size = nullptr) {
  uint8_t* slot = nullptr;
  int n = UnpackTextFile(image.data(), &slot, image.size());
  if (size) *size = n;
  if (n == 0) {
    EXPECT_EQ(slot, nullptr);
    return "<refused>";
  }
  EXPECT_EQ(slot[n], 0);
  std::string s(reinterpret_cast<char*>(slot), static_cast<size_t>(n));
  HeapFreeCounted(slot);
  return s;
}

// A pair table with every code literal but the given pairs.
struct Table {
  uint8_t left[256], right[256] = {};
  Table() {
    for (int c = 0; c < 256; ++c) left[c] = static_cast<uint8_t>(c);
  }
  Table& Pair(int code, int l, int r) {
    left[code] = static_cast<uint8_t>(l);
    right[code] = static_cast<uint8_t>(r);
    return *this;
  }
  Bytes Block(const Bytes& packed) const {
    Bytes out = testsupport::EncodePairTable(left, right);
    out.push_back(static_cast<uint8_t>(packed.size() >> 8));
    out.push_back(static_cast<uint8_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
  }
};

Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

TEST(PackedFile, WriterRoundTripsTextAndBinary) {
  std::mt19937 rng(12345);
  std::vector<Bytes> inputs;
  const char* words[] = {"[Section]\r\n", "Key=", "value", " // comment\r\n", "\t", "Pattern", "0123"};
  for (int n : {1, 17, 500, 4096, 4097, 20000}) {
    Bytes text;
    while (text.size() < static_cast<size_t>(n)) {
      const char* w = words[rng() % 7];
      text.insert(text.end(), w, w + std::strlen(w));
    }
    text.resize(static_cast<size_t>(n));
    inputs.push_back(text);
    Bytes bin(static_cast<size_t>(n));
    for (auto& b : bin) b = static_cast<uint8_t>(rng());
    inputs.push_back(bin);
  }
  inputs.push_back(Bytes(9000, 'x'));  // long repeats nest deeply
  Bytes all;
  for (int i = 0; i < 512; ++i) all.push_back(static_cast<uint8_t>(i));  // no code is free
  inputs.push_back(all);
  int live = LiveBlockCount;
  for (const Bytes& in : inputs) {
    Bytes image = testsupport::PackEx3(in);
    int n = 0;
    std::string out = Unpack(image, &n);
    ASSERT_EQ(n, static_cast<int>(in.size()));
    ASSERT_EQ(out, std::string(in.begin(), in.end())) << "size " << in.size();
  }
  EXPECT_EQ(LiveBlockCount, live);
  // Text compresses.
  EXPECT_LT(testsupport::PackEx3(inputs[10]).size(), inputs[10].size());
}

TEST(PackedFile, PairsExpandLeftFirst) {
  Table t;
  t.Pair(0x80, 'A', 'B').Pair(0x81, 0x80, 'C').Pair(0x82, 'D', 0x81);
  Bytes image = testsupport::Ex3WithStream(9, t.Block({0x80, 0x81, 0x82}));
  EXPECT_EQ(Unpack(image), "ABABCDABC");
}

TEST(PackedFile, CountByteRuns) {
  // The literal-only table: skip 128 codes, code 128 as itself, skip the other 127.
  Bytes literal = {255, 128, 254};
  Bytes block = Concat(literal, {0, 3, 'x', 0x80, 0xFF});
  EXPECT_EQ(Unpack(testsupport::Ex3WithStream(3, block)), std::string("x\x80\xFF"));

  // 255 then 255: the skip leaves a run of one, so the second byte is code 128's
  // left byte (0xFF, a pair with 'A'), then 254 skips the remaining 127 codes.
  Bytes twice = {255, 255, 'A', 254, 0, 2, 0x80, 'z'};
  EXPECT_EQ(Unpack(testsupport::Ex3WithStream(3, twice)), std::string("\xFF" "Az"));

  // Two blocks with their own tables.
  Table a, b;
  a.Pair(0x90, 'h', 'i');
  b.Pair(0x90, 'y', 'o');
  Bytes two = Concat(a.Block({0x90, ' '}), b.Block({0x90}));
  EXPECT_EQ(Unpack(testsupport::Ex3WithStream(5, two)), "hi yo");
}

TEST(PackedFile, StatedSizeLargerThanTheOutputLeavesZeros) {
  Table t;
  uint8_t* slot = nullptr;
  Bytes image = testsupport::Ex3WithStream(6, t.Block({'a', 'b'}));
  ASSERT_EQ(UnpackTextFile(image.data(), &slot, image.size()), 6);
  EXPECT_EQ(std::memcmp(slot, "ab\0\0\0\0\0", 7), 0);
  HeapFreeCounted(slot);
}

TEST(PackedFile, RefusesBadImagesWithoutReadingOrWritingOutside) {
  Table cyc;
  cyc.Pair(0x80, 0x81, 'a').Pair(0x81, 0x80, 'b');
  Table self;
  self.Pair(0x80, 'a', 0x80);
  Table unused;  // a cycle among codes the stream never uses is refused as well
  unused.Pair(0xF0, 0xF1, 'a').Pair(0xF1, 0xF0, 'a');
  struct Case {
    const char* what;
    Bytes image;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"shorter than the header", Bytes(71, 0)},
      {"stated size 0", testsupport::Ex3WithStream(0, Table().Block({'a'}))},
      {"negative stated size", testsupport::Ex3WithStream(-5, Table().Block({'a'}))},
      {"expansion longer than stated", testsupport::Ex3WithStream(1, Table().Block({'a', 'b'}))},
      {"pair expansion longer than stated", testsupport::Ex3WithStream(3, Table().Pair(0x80, 'a', 'b').Block({0x80, 0x80}))},
      {"cycle of two codes", testsupport::Ex3WithStream(100, cyc.Block({0x80}))},
      {"code that holds itself", testsupport::Ex3WithStream(100, self.Block({0x80}))},
      {"cycle never used", testsupport::Ex3WithStream(100, unused.Block({'a'}))},
      // Skip 127, code 127, skip 73, code 201, then a skip of 127 from 202.
      {"skip past 256 codes", testsupport::Ex3WithStream(10, {254, 127, 200, 201, 254, 0, 1, 'a'})},
      // ... then a run of 101 codes from 202.
      {"run past 256 codes", testsupport::Ex3WithStream(10, {254, 127, 200, 201, 100, 0, 1, 'a'})},
  };
  int live = LiveBlockCount;
  for (const Case& c : cases) {
    uint8_t* slot = static_cast<uint8_t*>(HeapAllocCounted(4));  // freed by the call
    EXPECT_EQ(UnpackTextFile(c.image.empty() ? nullptr : c.image.data(), &slot, c.image.size()), 0) << c.what;
    EXPECT_EQ(slot, nullptr) << c.what;
  }
  EXPECT_EQ(LiveBlockCount, live);
}

TEST(PackedFile, TruncatedStreamsReadZeros) {
  // A block size that runs past the end reads zero codes, which are literals.
  Bytes image = testsupport::Ex3WithStream(4, Concat(Bytes{255, 128, 254}, Bytes{0, 4, 'a'}));
  EXPECT_EQ(Unpack(image), std::string("a\0\0\0", 4));
  // The same stream stating too little is refused rather than overrun.
  EXPECT_EQ(Unpack(testsupport::Ex3WithStream(2, Concat(Bytes{255, 128, 254}, Bytes{0, 4, 'a'}))), "<refused>");
  // A table cut short: the missing bytes read as zero (here making code 0 hold
  // itself, which is refused); nothing is written past the output.
  Bytes cut = testsupport::Ex3WithStream(1, Bytes{0x10, 0x41});
  Bytes out(2, 0xEE);
  EXPECT_LE(UnpackBytePairs(out.data(), 1, cut.data(), cut.size()), 1);
  EXPECT_EQ(out[1], 0xEE);
}

TEST(Tokens, NextTokenCases) {
  for (const testsupport::TokenCase& c : testsupport::kNextTokenCases) {
    EXPECT_STREQ(NextToken(c.text), c.rest) << c.text;
  }
}

TEST(Tokens, NextTokenAndLineSkips) {
  const char* line = "  abc  def";
  EXPECT_EQ(NextToken(line), line + 7);
  const char* comment = "abc// note";
  EXPECT_EQ(NextToken(comment), comment + 3);
  const char* end = "abc";
  EXPECT_EQ(NextToken(end), end);
  const char* crlf = "abc\r\ndef";
  EXPECT_EQ(NextToken(crlf), crlf + 3);
  const char* trailing = "abc \t";
  EXPECT_EQ(NextToken(trailing), trailing + 5);
  const char* spacedComment = "abc  // x";
  EXPECT_EQ(NextToken(spacedComment), spacedComment + 5);

  const char* lf = "one\ntwo\nthree";
  EXPECT_EQ(SkipLine(lf), lf + std::strlen(lf));
  const char* cr = "one\r\ntwo";
  EXPECT_EQ(SkipLine(cr), cr + 5);
  const char* bareCr = "one\rtwo";
  EXPECT_EQ(SkipLine(bareCr), bareCr + 4);

  EXPECT_STREQ(SkipBlanksAndComments("\r\n\t// c\r\n\n  x y"), "x y");
  EXPECT_STREQ(SkipSpacesAndComments("\t // c\r\n\r\nx"), "\r\nx");
  EXPECT_STREQ(SkipSpacesAndComments("  \r\nx"), "\r\nx");
}

}  // namespace
