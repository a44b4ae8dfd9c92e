#pragma once
// Whole-file helpers the format writers, the tests and the sample-data generator share.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Writes the bytes to `path`, making its folders; false when the file cannot be written.
bool WriteFile(const std::string& path, const std::string& bytes);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole file, empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool MakeDirs(const std::string& path);

}  // namespace testsupport
