#pragma once
// The sample data set of seed 1, made once per test program into a scratch folder
// by the generator itself, and helpers to read its files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleData.h"
#include "support/test_env.h"

namespace sampletest {

constexpr uint64_t kSeed = 1;

// The folder holding the set (made on first use; the test fails when that fails).
inline const std::string& SampleSetDir() {
  static testsupport::TempDir dir;
  static const bool made = [] {
    std::string out, err;
    int code = sampledata::RunMakeSampleData({"--out", dir.path(), "--seed", std::to_string(kSeed)}, out, err);
    EXPECT_EQ(code, 0) << err;
    return code == 0;
  }();
  (void)made;
  return dir.path();
}

// A file of the set by its path under the folder ("data/x.txt"); empty when missing.
inline std::string SetFile(const std::string& relative) { return testsupport::ReadFile(SampleSetDir() + "/" + relative); }

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace sampletest
