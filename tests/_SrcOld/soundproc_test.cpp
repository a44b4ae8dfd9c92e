// The sound service: music table, music, sound slots and requests, voice, volumes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "_SrcOld/soundproc.h"
#include "formats/ogg_writer.h"
#include "support/test_env.h"
#include "formats/wav_writer.h"

namespace {

int MuteOn() { return 1; }

class SoundProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    ASSERT_TRUE(getcwd(buf, sizeof buf));
    oldDir_ = buf;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    SoundFileKind = 2;
  }
  void TearDown() override {
    FreeAllSounds();
    StopVoice();
    DestroySoundDevice(ActiveSoundDevice);
    SetDemoMuteQuery(nullptr);
    audio::SetDeviceOptions({});
    SoundFileKind = 2;
    BgmVolume = SeVolume = 0;
    PreparedBgm = -1;
    BgmPrepared = BgmPlaying = 0;
    ASSERT_EQ(chdir(oldDir_.c_str()), 0);
  }

  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(testsupport::WriteFile(dir_ / rel, bytes));
  }
  void WriteText(const std::string& rel, const std::string& text) { ASSERT_TRUE(testsupport::WriteFile(dir_ / rel, text)); }

  static std::vector<int16_t> Pull(uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    ActiveSoundDevice->device->Render(out.data(), frames);
    return out;
  }

  // A stereo 44,100 Hz WAV whose left samples count up: 1, 2, 3, ...
  static std::vector<uint8_t> RampWav(uint32_t frames) {
    std::vector<uint8_t> data(4 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
      int16_t v = static_cast<int16_t>(i + 1);
      std::memcpy(&data[4 * i], &v, 2);
      std::memcpy(&data[4 * i + 2], &v, 2);
    }
    return testsupport::MakeWav({}, data);
  }
  static std::vector<uint8_t> SineOgg(uint32_t frames) {
    return testsupport::EncodeOgg(testsupport::SineSamples(2, 44100, frames, 440, 0.5), 2, 44100);
  }

  testsupport::TempDir dir_;
  std::string oldDir_;
};

const char kTable[] =
    "// music table\r\n"
    "[BGM_000]\r\n"
    "IsLoop=1\r\n"
    "LoopPos=2.5\r\n"
    "File=title\r\n"
    "\r\n"
    "[BGM_001]\r\n"
    "\tFile = stage01   // the first stage\r\n"
    "IsLoop\t= 0\r\n"
    "[BGM_005]\r\n"
    "File=abcdefghijklmnopqrstuvwxyz0123456789\r\n"
    "[BGM_007]\r\n"
    "File\r\n"
    "IsLoop // =1\r\n"
    "[BGM_010]\r\n"
    "File // =late\r\n"
    "[BGM_149]\r\n"
    "LoopPos=12.34\r\n"
    "[BGM_001]\r\n"
    "File=second\r\n";

// The music table: sections BGM_000 .. BGM_149 with IsLoop, LoopPos and File.
TEST_F(SoundProcTest, ReadsTheMusicTable) {
  WriteText("bgm/bgm.txt", kTable);
  ASSERT_EQ(InitSound(), 1);
  const BgmEntry& t = BgmTable[0];
  EXPECT_EQ(t.defined, 1);
  EXPECT_EQ(t.IsLoop, 1);
  EXPECT_EQ(t.LoopPos, 2.5);
  EXPECT_STREQ(t.File, "title");
  EXPECT_EQ(BgmTable[1].defined, 1);
  EXPECT_STREQ(BgmTable[1].File, "stage01");  // its first section counts
  EXPECT_EQ(BgmTable[1].IsLoop, 0);
  EXPECT_EQ(BgmTable[2].defined, 0);
  EXPECT_STREQ(BgmTable[5].File, "abcdefghijklmnopqrstuvwxyz01234");  // cut to 31
  EXPECT_EQ(BgmTable[7].defined, 1);
  EXPECT_STREQ(BgmTable[7].File, "");  // a key without '=' has no value
  EXPECT_EQ(BgmTable[7].IsLoop, 0);
  // A value behind a comment is read from after the comment's first '/'.
  EXPECT_STREQ(BgmTable[10].File, "/ =late");
  EXPECT_EQ(BgmTable[149].LoopPos, static_cast<double>(12.34f));
  EXPECT_EQ(BgmTable[149].defined, 1);
  EXPECT_EQ(LoadBgm(2), 0);  // no section, no file
  EXPECT_EQ(BgmStream, nullptr);
}

// Prepare, play, stop and halt the music; the stream gets the entry's loop flag and
// loop point.
TEST_F(SoundProcTest, PlaysAndStopsMusic) {
  WriteText("bgm/bgm.txt", kTable);
  Write("bgm/title.ogg", SineOgg(44100));
  Write("bgm/stage01.ogg", SineOgg(44100));
  ASSERT_EQ(InitSound(), 1);
  SetBgmVolume(-600);
  ASSERT_EQ(LoadBgm(0), 1);
  ASSERT_TRUE(BgmStream);
  EXPECT_EQ(BgmStream->Loop(), 1);
  EXPECT_EQ(BgmStream->LoopPoint(), 2.5);
  EXPECT_EQ(static_cast<OggSource*>(BgmStream->Source())->loopTime, 2.5);
  EXPECT_EQ(GetPlayingBgm(), -1);
  PlayBgm();
  EXPECT_EQ(GetPlayingBgm(), 0);
  EXPECT_EQ(BgmStream->volume, -600);
  HaltBgm();
  EXPECT_EQ(BgmStream->IsPlaying(), 0);
  EXPECT_EQ(BgmPlaying, 1);
  EXPECT_EQ(PreparedBgm, 0);
  PlayBgm();
  StopBgm();
  EXPECT_EQ(GetPlayingBgm(), -1);
  EXPECT_EQ(BgmPlaying, 0);

  ASSERT_EQ(LoadBgm(1), 1);
  EXPECT_EQ(BgmStream->Loop(), 0);
  PlayBgm();
  EXPECT_EQ(GetPlayingBgm(), 1);

  // A missing file leaves no stream, and PlayBgm then does nothing.
  EXPECT_EQ(LoadBgm(5), 0);
  EXPECT_EQ(BgmStream, nullptr);
  PlayBgm();
  EXPECT_EQ(GetPlayingBgm(), -1);

  // The sound-file kind chooses the extension.
  SoundFileKind = 1;
  EXPECT_EQ(LoadBgm(0), 0);  // there is no title.wav
  Write("bgm/title.wav", RampWav(1000));
  EXPECT_EQ(LoadBgm(0), 1);
  EXPECT_EQ(BgmStream->Kind(), 1);
}

// Settings steps become hundredths of a decibel; the attract-demo mute stores the
// silent music volume but keeps the asked sound-effect volume.
TEST_F(SoundProcTest, VolumeLaw) {
  struct Step {
    int step, centibels;
  } steps[] = {{0, 0}, {1, -250}, {7, -1750}, {14, -3500}, {15, -10000}};
  for (const auto& s : steps) EXPECT_EQ(SettingsVolumeToCentibels(s.step), s.centibels) << s.step;

  WriteText("bgm/bgm.txt", kTable);
  Write("bgm/title.ogg", SineOgg(44100));
  Write("se/normal_se/SE003.wav", RampWav(100));
  ASSERT_EQ(InitSound(), 1);
  ASSERT_EQ(LoadSeBank(), 1);
  ASSERT_EQ(LoadBgm(0), 1);
  PlayBgm();
  ApplySoundVolumes(4, 2);
  EXPECT_EQ(BgmVolume, -1000);
  EXPECT_EQ(SeVolume, -500);
  EXPECT_EQ(BgmStream->volume, -1000);
  EXPECT_EQ(SeSlots[3]->volume, -500);
  ApplyBgmVolume(-3000);
  EXPECT_EQ(BgmStream->volume, -3000);
  EXPECT_EQ(BgmVolume, -1000);

  SetDemoMuteQuery(MuteOn);
  SetBgmVolume(-500);
  EXPECT_EQ(BgmVolume, -10000);
  EXPECT_EQ(BgmStream->volume, -10000);
  SetSeVolume(-700);
  EXPECT_EQ(SeVolume, -700);
  EXPECT_EQ(SeSlots[3]->volume, -10000);
  SetSeSlotVolume(3, -300, 1);
  EXPECT_EQ(SeSlots[3]->volume, -300);
  SetSeSlotVolume(3, -300, 0);
  EXPECT_EQ(SeSlots[3]->volume, -10000);
  // Under the mute the track starts silent and stays so.
  BgmVolume = -200;
  PlayBgm();
  EXPECT_EQ(BgmStream->IsPlaying(), 1);
  EXPECT_EQ(BgmStream->volume, -10000);
}

// The applied sound-effect volume is what comes out: -600 halves the amplitude.
TEST_F(SoundProcTest, SoundEffectVolumeIsHeard) {
  std::vector<uint8_t> data(4 * 100);
  for (size_t i = 0; i < 200; ++i) {
    int16_t v = 16000;
    std::memcpy(&data[2 * i], &v, 2);
  }
  Write("se/normal_se/SE010.wav", testsupport::MakeWav({}, data));
  ASSERT_EQ(InitSound(), 1);
  SetSeVolume(-600);
  ASSERT_EQ(LoadSeBank(), 1);
  RequestSound(10);
  FlushSoundRequests();
  EXPECT_NEAR(Pull(1)[0], 16000 * std::pow(10.0, -0.3), 1.0);
}

// Two requests for one sound in a frame start it once; a frame without requests
// leaves it playing on; a new request restarts it.
TEST_F(SoundProcTest, RequestsStartASoundOncePerFrame) {
  Write("se/normal_se/SE007.wav", RampWav(2000));
  ASSERT_EQ(InitSound(), 1);
  ASSERT_EQ(LoadSeBank(), 1);
  RequestSound(7);
  RequestSound(7);
  RequestSound(9);  // an empty slot: counted, ignored
  FlushSoundRequests();
  EXPECT_EQ(LastSoundRequests[7], 1);
  EXPECT_EQ(LastSoundRequests[9], 1);
  for (int i = 0; i < kSoundRequestCount; ++i) ASSERT_EQ(SoundRequests[i], 0) << i;
  auto a = Pull(300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(a[2 * i], i + 1) << i;  // once, at full scale
  FlushSoundRequests();
  EXPECT_EQ(LastSoundRequests[7], 1);  // an empty frame keeps the last set
  auto b = Pull(300);
  EXPECT_EQ(b[0], 301);
  EXPECT_EQ(IsSePlaying(7), 1);
  RequestSound(7);
  FlushSoundRequests();
  EXPECT_EQ(Pull(1)[0], 1);
}

// A sound number outside the request table is ignored, not written.
TEST_F(SoundProcTest, OutOfRangeRequestIsIgnored) {
  ASSERT_EQ(InitSound(), 1);
  for (int n : {-1, -1000, kSoundRequestCount, kSoundRequestCount + 1, 1 << 20}) RequestSound(n);
  for (int i = 0; i < kSoundRequestCount; ++i) {
    ASSERT_EQ(SoundRequests[i], 0) << i;
    ASSERT_EQ(LastSoundRequests[i], 0) << i;
  }
  FlushSoundRequests();
  for (int i = 0; i < kSoundRequestCount; ++i) ASSERT_EQ(LastSoundRequests[i], 0) << i;
  EXPECT_EQ(IsSePlaying(-1), 0);
  EXPECT_EQ(IsSePlaying(kSeSlotCount), 0);
}

// The system bank fills slots SE000 .. SE1499 from Ogg or WAV files; LoadSe loads
// one slot and names it after the file.
TEST_F(SoundProcTest, LoadsTheBankAndSingleSounds) {
  Write("se/normal_se/SE000.wav", RampWav(100));
  Write("se/normal_se/SE002.ogg", SineOgg(2000));
  Write("se/normal_se/se1499.WAV", RampWav(50));  // names match without case
  Write("chara/hit01.wav", RampWav(300));
  ASSERT_EQ(InitSound(), 1);
  EXPECT_EQ(LoadSeBank(), 3);
  EXPECT_STREQ(SeSlotNames[0], "SE000");
  EXPECT_STREQ(SeSlotNames[2], "SE002");
  EXPECT_STREQ(SeSlotNames[1499], "SE1499");
  EXPECT_EQ(SeSlots[1], nullptr);
  EXPECT_EQ(SeSlotNames[1], nullptr);
  EXPECT_EQ(SeSlots[2]->totalSize, 2000u * 4);

  EXPECT_EQ(LoadSe(".\\chara\\hit01", 400), 300 * 4);
  EXPECT_STREQ(SeSlotNames[400], "hit01");
  EXPECT_EQ(LoadSe(".\\chara\\missing", 400), 0);
  EXPECT_EQ(SeSlots[400], nullptr);
  EXPECT_EQ(LoadSe(".\\chara\\hit01", kSeSlotCount), 0);

  SetSeSlotName(5, "five");
  EXPECT_STREQ(SeSlotNames[5], "five");
  SetSeSlotName(5, nullptr);
  EXPECT_EQ(SeSlotNames[5], nullptr);
  SetSeSlotName(kSeSlotCount, "x");  // ignored

  int live = LiveBlockCount;
  FreeAllSounds();
  EXPECT_EQ(LiveBlockCount, live - 4);  // the four names (a failed load keeps the old name)
  for (int i = 0; i < kSeSlotCount; ++i) ASSERT_EQ(SeSlots[i], nullptr);
}

// The voice plays from an Ogg file, else a WAV file; a new voice stops the last.
TEST_F(SoundProcTest, PlaysTheVoice) {
  Write("voice/v01.ogg", SineOgg(3000));
  Write("voice/v02.wav", RampWav(500));
  ASSERT_EQ(InitSound(), 1);
  int live = LiveBlockCount;
  EXPECT_EQ(PlayVoice(".\\voice\\v01"), 1);
  EXPECT_EQ(VoiceState, kVoicePlaying);
  EXPECT_EQ(IsVoiceLoading(), 0);
  EXPECT_STREQ(VoiceName, ".\\voice\\v01");
  ASSERT_TRUE(SeSlots[kVoiceSlot]);
  EXPECT_EQ(SeSlots[kVoiceSlot]->IsPlaying(), 1);
  EXPECT_EQ(LiveBlockCount, live + 1);  // the file data stays held

  EXPECT_EQ(PlayVoice(".\\voice\\v02"), 1);
  EXPECT_EQ(SeSlots[kVoiceSlot]->totalSize, 500u * 4);
  EXPECT_EQ(Pull(1)[0], 1);

  StopVoice();
  EXPECT_EQ(SeSlots[kVoiceSlot], nullptr);
  EXPECT_EQ(VoiceState, kVoiceNone);
  EXPECT_EQ(LiveBlockCount, live);

  EXPECT_EQ(PlayVoice(".\\voice\\none"), 0);
  EXPECT_EQ(VoiceState, kVoiceNone);
  EXPECT_EQ(PlayVoice(nullptr), 0);
  const uint8_t junk[16] = {1, 2, 3};
  EXPECT_EQ(PlayVoiceImage(junk, sizeof junk), 0);
}

// Without a sound device loads and plays report success and do nothing.
TEST_F(SoundProcTest, NoDeviceDoesNothing) {
  Write("bgm/title.ogg", SineOgg(44100));
  WriteText("bgm/bgm.txt", kTable);
  const char* old = std::getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  audio::SetDeviceOptions({});
  EXPECT_EQ(InitSound(), 1);
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(ActiveSoundDevice->device, nullptr);
  EXPECT_EQ(BgmTable[0].defined, 1);
  EXPECT_EQ(LoadSeFile(".\\se\\x", 3), 1);
  EXPECT_EQ(SeSlots[3], nullptr);
  const uint8_t junk[4] = {};
  EXPECT_EQ(PlayVoiceImage(junk, 4), 1);
  EXPECT_EQ(LoadBgm(0), 0);
  PlayBgm();
  FlushSoundRequests();
}

TEST(AppendHeapString, GrowsTheString) {
  int live = LiveBlockCount;
  char* s = nullptr;
  ASSERT_EQ(AppendHeapString("abc", &s), 1);
  EXPECT_STREQ(s, "abc");
  ASSERT_EQ(AppendHeapString("de", &s), 1);
  EXPECT_STREQ(s, "abcde");
  EXPECT_EQ(LiveBlockCount, live + 1);
  EXPECT_EQ(AppendHeapString(nullptr, &s), 0);
  HeapFreeCounted(s);
  EXPECT_EQ(LiveBlockCount, live);
}

}  // namespace
