// The MPEG-audio source of the streaming sounds: finding the data, the stream's
// format, reading to the end of the data, looping and bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpegaudio/MpegAudioSource.h"
#include "mpegaudio/MpegDecoderState.h"
#include "mpegaudio/mpeg_fixtures.h"
#include "support/test_env.h"

namespace {

// Reads frames until the source reports its end; returns the PCM of the frames before it.
std::vector<uint8_t> ReadToEnd(MpegAudioSource& src, int maxFrames = 10000) {
  std::vector<uint8_t> pcm;
  std::vector<uint8_t> frame(size_t(src.BytesPerFrame()));
  for (int i = 0; i < maxFrames; ++i) {
    src.ReadMpegSource(frame.data(), false);
    if (src.ReachedEnd()) break;
    pcm.insert(pcm.end(), frame.begin(), frame.end());
  }
  return pcm;
}

TEST(MpegSource, FindsTheDataInRiffWrappersAndDropsTheTag) {
  std::vector<uint8_t> mpeg = MakeLayer3(44100, 2, 128000, 0.3);
  ASSERT_GT(mpeg.size(), 1000u);
  DecodedStream plain = DecodeAll(mpeg);
  struct Case {
    int layout;
    size_t first;
  } cases[] = {{0, 70}, {1, 72}, {2, 58}, {3, 20}, {-1, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> file = c.layout < 0 ? mpeg : testsupport::WrapMpegInRiff(mpeg, c.layout);
    testsupport::AppendId3v1(&file);
    MpegAudioSource src;
    ASSERT_TRUE(src.OpenImage(file.data(), file.size())) << c.layout;
    EXPECT_EQ(src.FirstFrameOffset(), c.first);
    EXPECT_EQ(src.DataLength(), mpeg.size());
    EXPECT_EQ(src.Channels(), 2);
    EXPECT_EQ(src.SampleRate(), 44100);
    EXPECT_EQ(src.BytesPerFrame(), 4608);
    EXPECT_EQ(src.Bitrate(), 128);
    EXPECT_EQ(src.VersionFlag(), 0);
    std::vector<uint8_t> pcm = ReadToEnd(src);
    EXPECT_EQ(src.FramesDecoded(), plain.frames);
    EXPECT_EQ(pcm, plain.pcm);
  }
  // A RIFF file of another layout opens no stream.
  std::vector<uint8_t> other = testsupport::WrapMpegInRiff(mpeg, 2);
  std::memcpy(&other[50], "LIST", 4);
  MpegAudioSource src;
  EXPECT_FALSE(src.OpenImage(other.data(), other.size()));
}

TEST(MpegSource, GivesEveryVersionItsRealSampleRate) {
  struct Case {
    int rate, channels, bitrate, versionFlag, bytesPerFrame;
  } cases[] = {{48000, 1, 64000, 0, 2304},  {22050, 2, 48000, 1, 2304}, {16000, 1, 24000, 1, 1152},
               {11025, 2, 24000, 1, 2304}, {12000, 1, 16000, 1, 1152}, {8000, 1, 8000, 1, 1152}};
  for (const Case& c : cases) {
    std::vector<uint8_t> mpeg = MakeLayer3(c.rate, c.channels, c.bitrate, 0.3);
    ASSERT_GT(mpeg.size(), 200u);
    MpegAudioSource src;
    ASSERT_TRUE(src.OpenImage(mpeg.data(), mpeg.size())) << c.rate;
    EXPECT_EQ(src.SampleRate(), c.rate);
    EXPECT_EQ(int(src.Format().samplesPerSec), c.rate);
    EXPECT_EQ(int(src.Format().avgBytesPerSec), c.rate * c.channels * 2);
    EXPECT_EQ(src.Channels(), c.channels);
    EXPECT_EQ(src.VersionFlag(), c.versionFlag);
    EXPECT_EQ(src.BytesPerFrame(), c.bytesPerFrame);
    // Three segments of whole frames, about two seconds each.
    size_t samples = c.rate == 48000 ? 1152 : 576;
    EXPECT_EQ(src.BufferBytes(), size_t(2 * c.rate) / samples * size_t(c.bytesPerFrame) * 3);
  }
}

TEST(MpegSource, RefusesFreeFormatAndReservedHeadersWithoutDividing) {
  std::vector<uint8_t> mpeg = MakeLayer3(44100, 2, 128000, 0.2);
  struct Case {
    uint8_t b2;
  } cases[] = {{0x00}, {0x04}, {0xF0}, {0x9C}};  // free format, free format 48 kHz, index 15, rate index 3
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = mpeg;
    bad[2] = c.b2;
    MpegAudioSource src;
    EXPECT_FALSE(src.OpenImage(bad.data(), bad.size())) << int(c.b2);
    std::vector<uint8_t> wrapped = testsupport::WrapMpegInRiff(bad, 0);
    EXPECT_FALSE(src.OpenImage(wrapped.data(), wrapped.size()));
  }
  const uint8_t tiny[] = {0xFF, 0xFB, 0x90};
  MpegAudioSource src;
  EXPECT_FALSE(src.OpenImage(tiny, sizeof tiny));
}

TEST(MpegSource, StopsAtTheEndOfTheDataNotAtTheEstimate) {
  // A VBR stream: the estimate from the first frame's bitrate is not the real count.
  std::vector<uint8_t> mpeg = MakeLayer3(44100, 2, 0, 0.5, true, 2);
  DecodedStream plain = DecodeAll(mpeg);
  ASSERT_GT(plain.frames, 10);
  MpegAudioSource src;
  ASSERT_TRUE(src.OpenImage(mpeg.data(), mpeg.size()));
  EXPECT_NE(src.EstimatedFrameCount(), plain.frames);
  std::vector<uint8_t> pcm = ReadToEnd(src);
  EXPECT_EQ(src.FramesDecoded(), plain.frames);
  EXPECT_EQ(pcm, plain.pcm);
  // After the end a non-looping source plays silence.
  std::vector<uint8_t> frame(size_t(src.BytesPerFrame()), 0xAB);
  src.ReadMpegSource(frame.data(), false);
  for (uint8_t b : frame) ASSERT_EQ(b, 0);
}

TEST(MpegSource, LoopsBackToTheFirstFrame) {
  std::vector<uint8_t> mpeg = MakeLayer3(22050, 1, 32000, 0.3);
  DecodedStream plain = DecodeAll(mpeg);
  MpegAudioSource src;
  ASSERT_TRUE(src.OpenImage(mpeg.data(), mpeg.size()));
  const size_t bpf = size_t(src.BytesPerFrame());
  std::vector<uint8_t> block(bpf * size_t(plain.frames + 3));
  EXPECT_EQ(src.Fill(block.data(), block.size() + bpf / 2, true), block.size());
  EXPECT_FALSE(src.ReachedEnd());
  EXPECT_EQ(src.FramesDecoded(), 3);
  EXPECT_TRUE(std::equal(plain.pcm.begin(), plain.pcm.end(), block.begin()));
  // The frames after the loop are decoded again, with the history carried over.
  std::vector<uint8_t> again(block.begin() + std::ptrdiff_t(plain.pcm.size()), block.end());
  bool sound = false;
  for (uint8_t b : again) sound |= b != 0;
  EXPECT_TRUE(sound);
}

TEST(MpegSource, TruncatedAndDamagedFramesGiveSilenceAndDecodingGoesOn) {
  std::vector<uint8_t> mpeg = MakeLayer3(44100, 1, 64000, 0.4);
  DecodedStream plain = DecodeAll(mpeg);
  ASSERT_GT(plain.frames, 8);
  // The last frame cut short: the source reads nothing past the data.
  std::vector<uint8_t> cut(mpeg.begin(), mpeg.end() - 50);
  MpegAudioSource src;
  ASSERT_TRUE(src.OpenImage(cut.data(), cut.size()));
  std::vector<uint8_t> pcm = ReadToEnd(src);
  EXPECT_EQ(src.FramesDecoded(), plain.frames - 1);
  EXPECT_EQ(pcm.size(), size_t(plain.frames) * size_t(src.BytesPerFrame()));
  src.FreeMpegSource();
  // A damaged header in the middle: that frame is silent, the next ones decode.
  std::vector<uint8_t> bad = mpeg;
  size_t third = 0;
  for (int i = 0; i < 3; ++i) third += size_t(testsupport::MpegFrameBytes(&bad[third]));
  bad[third] = 0x00;
  ASSERT_TRUE(src.OpenImage(bad.data(), bad.size()));
  pcm = ReadToEnd(src);
  EXPECT_EQ(src.FramesDecoded(), plain.frames - 1);
  const size_t bpf = size_t(src.BytesPerFrame());
  std::vector<uint8_t> silent(bpf, 0);
  ASSERT_GE(pcm.size(), 4 * bpf);
  EXPECT_TRUE(std::equal(silent.begin(), silent.end(), pcm.begin() + std::ptrdiff_t(3 * bpf)));
  EXPECT_TRUE(std::equal(plain.pcm.begin(), plain.pcm.begin() + std::ptrdiff_t(3 * bpf), pcm.begin()));
}

TEST(MpegSource, OneSourceAtATimeAndFiles) {
  std::vector<uint8_t> mpeg = MakeLayer3(32000, 2, 96000, 0.2);
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFile(dir / "music.mp3", mpeg));
  MpegAudioSource a, b;
  EXPECT_FALSE(a.MapMpegFile(dir / "missing.mp3"));
  ASSERT_TRUE(a.MapMpegFile(dir / "music.mp3"));
  EXPECT_EQ(a.SampleRate(), 32000);
  EXPECT_FALSE(b.OpenImage(mpeg.data(), mpeg.size()));  // the decoder is taken
  a.FreeMpegSource();
  EXPECT_TRUE(b.OpenImage(mpeg.data(), mpeg.size()));
  ASSERT_TRUE(testsupport::WriteFile(dir / "empty.mp3", std::string()));
  b.FreeMpegSource();
  EXPECT_FALSE(b.MapMpegFile(dir / "empty.mp3"));
}

}  // namespace
