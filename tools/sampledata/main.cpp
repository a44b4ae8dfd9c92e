// make-sample-data --out DIR --seed N: writes the sample data set into DIR.
#include <cstdio>
#include <string>
#include <vector>

#include "SampleData.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  int code = sampledata::RunMakeSampleData(args, out, err);
  if (!out.empty()) std::fputs(out.c_str(), stdout);
  if (!err.empty()) std::fputs(err.c_str(), stderr);
  return code;
}
