#pragma once
// The sample set's media part written once per test program into a scratch folder
// (through the generator's own tree), and the game's sound layer to play it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "MediaData.h"
#include "SampleData.h"
#include "SampleTree.h"
#include "_SrcOld/soundproc.h"
#include "support/test_env.h"

namespace mediatest {

constexpr uint64_t kSeed = 2026;

// The folder holding the written media set. The set is written once per build of
// the test program (each test runs in a process of its own): a stamp of the
// program's own file marks the set it wrote, and a lock keeps parallel runs from
// writing it at once.
inline const std::string& MediaDir() {
  static const std::string dir = [] {
    const std::string d = testsupport::BinaryDir() + "/sampledata_media_set";
    struct stat self {};
    stat("/proc/self/exe", &self);
    const std::string stamp = std::to_string(self.st_mtime) + " " + std::to_string(self.st_size);
    mkdir(d.c_str(), 0755);
    const int lock = open((d + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    const std::string old = testsupport::ReadFile(d + "/stamp.txt");
    if (old != stamp || !sampledata::ManifestMatches(d, kSeed)) {
      sampledata::SampleTree tree;
      // The whole set: the media checks reach the pictures, fonts and lists it names.
      std::string error;
      bool ok = sampledata::WriteSampleData(tree.Sink(), kSeed, &error);
      EXPECT_TRUE(ok) << error << " " << tree.error();
      sampledata::WriteReport r = sampledata::WriteTree(tree, d, kSeed);
      EXPECT_TRUE(r.ok) << r.error;
      if (ok && r.ok) testsupport::WriteFile(d + "/stamp.txt", stamp);
    }
    if (lock >= 0) close(lock);
    return d;
  }();
  return dir;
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
