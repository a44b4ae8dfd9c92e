// The trace file is named before anything in the program writes to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/test_env.h"

std::string g_tracePath;

int main(int argc, char** argv) {
  testsupport::TempDir dir;
  g_tracePath = dir / "trace.txt";
  setenv("CVOS_TRACE_FILE", g_tracePath.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
