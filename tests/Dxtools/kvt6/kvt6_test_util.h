#pragma once
// Shared helpers of the character data file tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "support/kvt6_dump.h"
#include "formats/kvt6_writer.h"

namespace kvt6test {

using testsupport::kvt6::Bytes;

// A table that is freed at the end of the test; when the last table of a test goes,
// the test fails if any counted block taken since the first one is still taken.
class Table {
 public:
  Table() {
    if (live_++ == 0) baseline_ = LiveBlockCount;
    data_ = NewKvt6Data();
  }
  ~Table() {
    FreeKvt6Data(data_);
    if (--live_ == 0) {
      EXPECT_EQ(LiveBlockCount, baseline_) << "blocks left after FreeKvt6Data";
    }
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  Kvt6Data* get() const { return data_; }
  Kvt6Data* operator->() const { return data_; }

  int Load(const std::vector<uint8_t>& bytes) {
    return LoadKvt6DataBuffer(bytes.data(), bytes.size(), data_, &error_);
  }
  const Kvt6ReadError& error() const { return error_; }
  std::string Dump(bool withForm = true) const { return testsupport::kvt6::DumpKvt6Data(*data_, withForm); }

 private:
  static inline int live_ = 0;
  static inline int baseline_ = 0;
  Kvt6Data* data_;
  Kvt6ReadError error_{};
};

enum class Form { Pooled, Unpooled };

// A file of one pattern (number `number`) with one frame whose tags `tags` writes
// between the opening word and FEND. The pooled form declares a few records of
// every kind so that the tags have pools to draw from.
inline std::vector<uint8_t> OneFrameFile(Form form, const std::function<void(Bytes&)>& tags, int number = 1) {
  Bytes b;
  b.Header();
  b.Tag("PSTR").Int(number);
  if (form == Form::Pooled) {
    b.Pds2(1, 4, 4, 4, 2, 2);
  } else {
    b.Tag("PDST").Word(1);
  }
  b.Word(0);
  tags(b);
  b.Tag("FEND").Tag("PEND").Tag("_END");
  return b.bytes();
}

inline const char* FormName(Form f) { return f == Form::Pooled ? "pooled" : "unpooled"; }

}  // namespace kvt6test
