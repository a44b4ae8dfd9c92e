// The sound device and static sounds made from WAV and Ogg Vorbis images.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "formats/ogg_writer.h"
#include "formats/wav_writer.h"
#include "sound_fixture.h"

namespace {

std::unique_ptr<CDSoundBuffer> SoundFromWav(const std::vector<uint8_t>& file) {
  SoundImage image{file.data(), 0, file.size()};
  return std::unique_ptr<CDSoundBuffer>(CreateSoundFromWaveImage(&image));
}

struct WavCase {
  const char* name;
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  bool extensible;
  double tolerance;
};

// A WAV image of each depth and layout plays as its samples: exactly at the output
// rate, within interpolation error at others.
TEST_F(SoundDeviceTest, WaveImagesPlayAsTheirPcm) {
  const WavCase cases[] = {
      {"16-bit stereo 44100", 2, 44100, 16, false, 0},
      {"8-bit mono 44100", 1, 44100, 8, false, 0},
      {"24-bit stereo 44100 extensible", 2, 44100, 24, true, 1},
      {"32-bit mono 44100 extensible", 1, 44100, 32, true, 1},
      {"16-bit stereo 22050", 2, 22050, 16, false, 160},
      {"24-bit mono 48000 extensible", 1, 48000, 24, true, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t frames = c.rate / 10;
    auto samples = testsupport::SineFrames(c.channels, c.rate, frames, 250.0, 0.6);
    testsupport::WavLayout layout;
    layout.channels = c.channels;
    layout.rate = c.rate;
    layout.bits = c.bits;
    layout.extensible = c.extensible;
    auto sound = SoundFromWav(testsupport::MakeWav(layout, testsupport::PcmBytes(samples, c.bits)));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->totalSize, frames * c.channels * (c.bits / 8));
    ASSERT_EQ(sound->Play(), host::kResultOk);
    const uint32_t out = 44100 / 20;
    auto pcm = Pull(out);
    double worst = 0;
    for (uint32_t i = 0; i < out; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        int src = c.channels > 1 ? ch : 0;
        double want;
        if (c.rate == 44100) {
          want = testsupport::Pcm16Scale(samples[static_cast<size_t>(i) * c.channels + src], c.bits);
        } else {
          want = 0.6 * 32768.0 * std::sin(2.0 * M_PI * 250.0 * (src + 1) * i / 44100.0);
        }
        worst = std::max(worst, std::fabs(pcm[2 * i + ch] - want));
      }
    }
    EXPECT_LE(worst, c.tolerance + 0.5);
  }
}

// A WAV whose chunk sizes run past the image is cut to the bytes there or refused;
// the image is never read past its end (the images sit in exact-size heap blocks).
TEST_F(SoundDeviceTest, BrokenWaveImagesAreCutOrRefused) {
  std::vector<uint8_t> data(4 * 400);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  testsupport::WavLayout plain;
  const size_t header = testsupport::MakeWav(plain, {}).size();  // 44 bytes

  struct Case {
    const char* name;
    testsupport::WavLayout layout;
    size_t expectBytes;  // 0: refused
  };
  auto with = [&](auto change) {
    testsupport::WavLayout l;
    change(l);
    return l;
  };
  const Case cases[] = {
      {"intact", plain, data.size()},
      {"data size past the end", with([](auto& l) { l.dataSizeField = 4 * 4000; }), data.size()},
      {"data size 0xFFFFFFFF", with([](auto& l) { l.dataSizeField = 0xFFFFFFFF; }), data.size()},
      {"file cut inside the data", with([&](auto& l) { l.cutTo = static_cast<int64_t>(header + 1000); }), 1000},
      {"file cut after the data size", with([&](auto& l) { l.cutTo = static_cast<int64_t>(header); }), 0},
      {"file cut inside the data size", with([&](auto& l) { l.cutTo = static_cast<int64_t>(header - 2); }), 0},
      {"file cut inside the format", with([](auto& l) { l.cutTo = 30; }), 0},
      {"extensible format cut short",
       with([](auto& l) {
         l.extensible = true;
         l.cutTo = 50;
       }),
       0},
      {"data size 0", with([](auto& l) { l.dataSizeField = 0; }), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = testsupport::MakeWav(c.layout, data);
    file.shrink_to_fit();
    auto sound = SoundFromWav(file);
    if (c.expectBytes == 0) {
      EXPECT_FALSE(sound);
      continue;
    }
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->totalSize, c.expectBytes);
    sound->Play();
    auto out = Pull(500);
    size_t frames = c.expectBytes / 4;
    EXPECT_EQ(std::memcmp(out.data(), data.data(), frames * 4), 0);
    for (size_t i = frames * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0);
  }

  // Images that are no WAV at all.
  auto junk = [](const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); };
  EXPECT_FALSE(SoundFromWav(junk("RIFF")));
  EXPECT_FALSE(SoundFromWav(junk("RIFX....WAVEfmt ")));
  EXPECT_FALSE(SoundFromWav(junk("RIFF....WAVEfmt \x10\x00\x00\x00")));
  auto noData = testsupport::MakeWav(plain, data);
  std::memcpy(noData.data() + header - 8, "date", 4);
  EXPECT_FALSE(SoundFromWav(noData));
}

// An Ogg image is decoded whole into a static buffer: its PCM exactly.
TEST_F(SoundDeviceTest, OggImagePlaysAsItsDecodedPcm) {
  auto file = testsupport::EncodeOgg(testsupport::SineSamples(2, 44100, 30000, 330, 0.5), 2, 44100);
  auto ref = testsupport::DecodeOgg(file);
  ASSERT_TRUE(ref.ok);
  SoundImage image{file.data(), 0, file.size()};
  std::unique_ptr<CDSoundBuffer> sound(CreateSoundFromOggImage(&image));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->totalSize, ref.samples.size() * 2);
  EXPECT_EQ(sound->buffers[0]->Format().channels, 2);
  sound->Play();
  auto out = Pull(31000);
  EXPECT_EQ(FirstDifference(out, ref.samples, ref.samples.size()), -1);
  for (size_t i = ref.samples.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0);

  // A mono 22,050 Hz file keeps its own format.
  auto mono = testsupport::EncodeOgg(testsupport::SineSamples(1, 22050, 5000, 330, 0.5), 1, 22050);
  SoundImage monoImage{mono.data(), 0, mono.size()};
  std::unique_ptr<CDSoundBuffer> m(CreateSoundFromOggImage(&monoImage));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->buffers[0]->Format().rate, 22050u);
  EXPECT_EQ(m->buffers[0]->Format().channels, 1);
}

// An image not beginning with "OggS", or a broken one, makes no sound.
TEST_F(SoundDeviceTest, OggImageMustBeOgg) {
  auto wav = testsupport::MakeWav({}, std::vector<uint8_t>(400));
  SoundImage a{wav.data(), 0, wav.size()};
  EXPECT_EQ(CreateSoundFromOggImage(&a), nullptr);
  auto file = testsupport::EncodeOgg(testsupport::SineSamples(2, 44100, 4000, 330, 0.5), 2, 44100);
  std::vector<uint8_t> cut(file.begin(), file.begin() + 60);
  SoundImage b{cut.data(), 0, cut.size()};
  EXPECT_EQ(CreateSoundFromOggImage(&b), nullptr);
  SoundImage empty{nullptr, 0, 0};
  EXPECT_EQ(CreateSoundFromOggImage(&empty), nullptr);
}

// The memory callbacks: reads stop at the end, seeks are clamped to the image.
TEST(OggImageCallbacks, ReadAndSeekStayInside) {
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  SoundImage img{bytes, 0, sizeof bytes};
  struct Seek {
    int64_t offset;
    int whence;
    long expect;
  } seeks[] = {{4, SEEK_SET, 4},   {-5, SEEK_SET, 0},  {3, SEEK_CUR, 3}, {-100, SEEK_CUR, 0},
               {-2, SEEK_END, 8},  {10, SEEK_END, 10}, {25, SEEK_SET, 10}, {INT64_MIN, SEEK_END, 0},
               {INT64_MAX, SEEK_CUR, 10}};
  for (const auto& s : seeks) {
    SCOPED_TRACE(testing::Message() << s.offset << " from " << s.whence);
    EXPECT_EQ(OggImageSeek(&img, s.offset, s.whence), 0);
    EXPECT_EQ(OggImageTell(&img), s.expect);
  }
  uint8_t out[16];
  OggImageSeek(&img, 7, SEEK_SET);
  EXPECT_EQ(OggImageRead(out, 1, 16, &img), 3u);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(OggImageRead(out, 1, 16, &img), 0u);
  EXPECT_EQ(OggImageTell(&img), 10);
}

// Playing a sound whose buffer was lost restores it and plays from position 0.
TEST_F(SoundDeviceTest, LostBufferIsRestoredAndPlaysFromStart) {
  auto sound = SoundFromWav(testsupport::MakeWav({}, std::vector<uint8_t>(4 * 1000, 0x11)));
  ASSERT_TRUE(sound);
  sound->Play();
  Pull(300);
  sound->buffers[0]->MarkLost();
  EXPECT_EQ(sound->IsPlaying(), 0);
  EXPECT_EQ(RestoreBuffer(sound->buffers[0]), 0);  // it was lost (restored now)
  EXPECT_EQ(RestoreBuffer(sound->buffers[0]), 1);
  sound->buffers[0]->MarkLost();
  EXPECT_EQ(sound->Play(), host::kResultOk);
  EXPECT_EQ(sound->IsPlaying(), 1);
  uint32_t play = 99;
  sound->buffers[0]->GetPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
}

// A buffer's stored volume and pan are applied by Play; without a buffer the calls
// report "not initialised".
TEST_F(SoundDeviceTest, PlayAppliesStoredVolume) {
  std::vector<uint8_t> data(4 * 100);
  for (size_t i = 0; i < 200; ++i) {
    int16_t v = 20000;
    std::memcpy(&data[2 * i], &v, 2);
  }
  auto sound = SoundFromWav(testsupport::MakeWav({}, data));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->SetVolume(-2000), 1);
  EXPECT_EQ(sound->volume, -2000);
  sound->Play();
  EXPECT_EQ(Pull(1)[0], 2000);

  CDSoundBuffer empty;
  EXPECT_EQ(empty.Play(), kResultNotInitialised);
  EXPECT_EQ(empty.Stop(), kResultNotInitialised);
  EXPECT_EQ(empty.IsPlaying(), 0);
}

// A primary buffer that takes another rate leaves that rate in the SoundDevice.
TEST_F(SoundDeviceTest, PrimaryRateTakenIsKept) {
  EXPECT_EQ(ActiveSoundDevice->sampleRate, 44100u);
  EXPECT_EQ(ActiveSoundDevice->channels, 2);
  EXPECT_EQ(ActiveSoundDevice->bitsPerSample, 16);
  DestroySoundDevice(ActiveSoundDevice);
  audio::SetDeviceOptions({audio::Output::kNone, 48000});
  ASSERT_EQ(InitSound(), 1);
  EXPECT_EQ(ActiveSoundDevice->sampleRate, 48000u);
}

// With no device at all InitSound still succeeds and every creation gives null.
TEST_F(SoundDeviceTest, NoDeviceMakesNoSounds) {
  DestroySoundDevice(ActiveSoundDevice);
  const char* old = std::getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  audio::SetDeviceOptions({});
  EXPECT_EQ(InitSound(), 1);
  ASSERT_TRUE(ActiveSoundDevice);
  EXPECT_EQ(ActiveSoundDevice->device, nullptr);
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(CreateStaticBuffer(audio::MakePcmFormat(2, 44100, 16), 400), nullptr);
  EXPECT_EQ(SoundFromWav(testsupport::MakeWav({}, std::vector<uint8_t>(400))), nullptr);
  DestroySoundDevice(ActiveSoundDevice);
  EXPECT_EQ(ActiveSoundDevice, nullptr);
  // The fixture's tear-down finds no device.
  audio::SetDeviceOptions({audio::Output::kNone, 0});
  InitSound();
}

}  // namespace
