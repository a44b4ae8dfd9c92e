// The game program on the generated sample data set, headless on the fixed clock:
// it boots through the warning and the logos, plays the opening movie and reaches
// the title with real pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "support/gfx_images.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;


TEST(SampleBoot, ReachesTheTitleWithItsPictures) {
  TempDir dir;
  GameRunPlan plan;
  plan.endAfterFrames = 2600;
  plan.captureFrames = "900,2590";
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  std::vector<int> ids = r.sceneIds();
  ASSERT_GE(ids.size(), 2u) << r.trace;
  EXPECT_EQ(ids[0], 3);  // boot
  EXPECT_EQ(ids[1], 2);  // title
  int w = 0, h = 0;
  std::vector<uint32_t> logo, title;
  ASSERT_TRUE(r.capture(900, &w, &h, &logo));
  ASSERT_TRUE(r.capture(2590, &w, &h, &title));
  EXPECT_GT(testsupport::GfxDistinctColours(logo), 1) << "the logo capture is one flat colour";
  EXPECT_GT(testsupport::GfxDistinctColours(title), 8) << "the title capture shows no picture";
  // The title's entry frame counts what is alive; at exit each scene's frame times.
  std::vector<std::string> counters = r.traceLines("title-counters ");
  ASSERT_EQ(counters.size(), 1u) << r.trace;
  int frame = -1, blocks = -1, textures = -1, threads = -1, files = -1;
  ASSERT_EQ(std::sscanf(counters[0].c_str(), "title-counters %d blocks=%d textures=%d threads=%d files=%d", &frame,
                        &blocks, &textures, &threads, &files),
            5)
      << counters[0];
  EXPECT_EQ(frame, r.scenes()[1].frame);
  EXPECT_GT(blocks, 0);
  EXPECT_GT(textures, 0);
  EXPECT_GT(threads, 0);
  EXPECT_GT(files, 2);
  std::vector<std::string> times = r.traceLines("frame-times ");
  ASSERT_EQ(times.size(), 2u) << r.trace;
  EXPECT_EQ(times[0].rfind("frame-times 2 frames=", 0), 0u) << times[0];
  EXPECT_EQ(times[1].rfind("frame-times 3 frames=", 0), 0u) << times[1];
}

}  // namespace
