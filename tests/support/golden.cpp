/*
 * Compares a picture with a stored PNG, or writes that PNG when the environment asks for it. The
 * result tells the caller whether to go on, not whether the pictures match: differing pixels add
 * test failures and still return true.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/gfx_images.h"
#include "support/test_env.h"

namespace testsupport {

bool WritingGoldens() {
  const char* w = std::getenv("CVOS_WRITE_GOLDEN");
  return w && *w == '1';
}

bool MatchGolden(const std::string& name, int width, int height, const std::vector<uint32_t>& argb, int tolerance) {
  const std::string golden = SourceDir() + "/tests/golden/" + name;
  if (argb.size() != static_cast<size_t>(width) * height) {
    ADD_FAILURE() << "picture of " << argb.size() << " pixels, not " << width << " x " << height;
    return false;
  }
  if (WritingGoldens()) {
    EXPECT_TRUE(WriteFile(golden, GfxMakePng(width, height, argb))) << golden;
    return false;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> want;
  if (!GfxReadPng(golden, &w, &h, &want)) {
    ADD_FAILURE() << golden << " is missing: run with CVOS_WRITE_GOLDEN=1 and review it";
    return false;
  }
  EXPECT_EQ(w, width) << golden;
  EXPECT_EQ(h, height) << golden;
  // Indexing want with argb's positions needs equal sizes, so a mismatch stops here with its
  // failures already recorded.
  if (w != width || h != height) return true;
  int differ = 0;
  for (size_t i = 0; i < argb.size(); ++i) {
    if (!GfxNear(argb[i] | 0xFF000000u, want[i] | 0xFF000000u, tolerance)) {
      // Counting goes on after five reports, so the final check still shows the full number.
      if (differ++ < 5)
        ADD_FAILURE() << name << " pixel (" << i % width << ", " << i / width << "): " << GfxHex(argb[i]) << " vs "
                      << GfxHex(want[i]);
    }
  }
  EXPECT_EQ(differ, 0) << name;
  return true;
}

}  // namespace testsupport
