#pragma once
// The sample data set: everything make-sample-data writes, from one seed.
#include <cstdint>
#include <string>
#include <vector>

#include "SampleOutput.h"

namespace sampledata {

// Writes every file of the set through `sink`; false (with a message in `error`)
// when a part fails.
bool WriteSampleData(const FileSink& sink, uint64_t seed, std::string* error);

// The program: "make-sample-data --out DIR --seed N". Messages go to `out` and
// `err`; the result is the exit code (0 done or nothing to do, 1 failure, 2 usage).
int RunMakeSampleData(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace sampledata
