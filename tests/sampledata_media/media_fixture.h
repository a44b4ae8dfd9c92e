#pragma once
// The sample set's media part written once per test program into a scratch folder
// (through the generator's own tree), and the game's sound layer to play it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MediaData.h"
#include "SampleTree.h"
#include "_SrcOld/soundproc.h"
#include "support/test_env.h"

namespace mediatest {

constexpr uint64_t kSeed = 2026;

// The folder holding the written media set (made on first use).
inline const std::string& MediaDir() {
  static testsupport::TempDir dir;
  static const bool written = [] {
    sampledata::SampleTree tree;
    bool ok = sampledata::WriteMediaData(tree.Sink(), sampledata::SampleRandom(kSeed));
    EXPECT_TRUE(ok) << tree.error();
    sampledata::WriteReport r = sampledata::WriteTree(tree, dir.path(), kSeed);
    EXPECT_TRUE(r.ok) << r.error;
    return ok && r.ok;
  }();
  EXPECT_TRUE(written);
  return dir.path();
}

// Runs in the media folder with a sound device whose mix the test pulls.
class MediaSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<testsupport::WorkingDir>(MediaDir());
    ASSERT_TRUE(cwd_->entered());
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    SoundFileKind = 2;
    ASSERT_EQ(InitSound(), 1);
  }
  void TearDown() override {
    FreeAllSounds();
    StopVoice();
    DestroySoundDevice(ActiveSoundDevice);
    audio::SetDeviceOptions({});
    PreparedBgm = -1;
    BgmPrepared = BgmPlaying = 0;
    cwd_.reset();
  }
  static std::vector<int16_t> Pull(uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    ActiveSoundDevice->device->Render(out.data(), frames);
    return out;
  }
  std::unique_ptr<testsupport::WorkingDir> cwd_;
};

}  // namespace mediatest
