// Decodes fixtures of every layer, version and channel mode with this decoder and with
// the reference decoder and compares them sample by sample.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mpegaudio/MpegAudio.h"
#include "mpegaudio/MpegDecoderState.h"
#include "mpegaudio/mpeg_reference.h"
#include "support/mpeg_encode.h"

namespace {

struct OwnPcm {
  bool ok = false;
  int rate = 0;
  int channels = 0;
  int frames = 0;
  int shortGranules = 0;
  int shortAfterShort = 0;  // short granules whose channel's previous granule was short too
  int mixedAfterMixed = 0;  // likewise for mixed blocks
  int msFrames = 0;
  std::vector<int16_t> samples;
};

OwnPcm DecodeOwn(const std::vector<uint8_t>& data) {
  OwnPcm out;
  MpegInitDecoder();
  MpegFrameInfo info;
  if (!MpegGetStreamInfo(data.data(), int(data.size()), &info, 0)) return out;
  if (!MpegDecodeInit(data.data(), int(data.size()))) return out;
  out.rate = info.outSampleRate;
  out.channels = info.outChannels;
  std::vector<uint8_t> pcm(size_t(info.outBytesPerFrame));
  size_t pos = 0;
  bool lastShort[2] = {false, false}, lastMixed[2] = {false, false};
  while (pos + 4 <= data.size()) {
    MpegFrameJob job{};
    job.frame = data.data() + pos;
    job.size = int(data.size() - pos);
    job.output = pcm.data();
    if (!MpegDecodeFrame(&job)) break;
    const int16_t* s = reinterpret_cast<const int16_t*>(pcm.data());
    out.samples.insert(out.samples.end(), s, s + job.outBytes / 2);
    ++out.frames;
    if (info.layer == 3) {
      if (job.mode == 1 && (job.modeExtension & 2)) ++out.msFrames;
      for (int gr = 0; gr < (info.version == 1 ? 2 : 1); ++gr)
        for (int ch = 0; ch < MpegL3.channels; ++ch) {
          int g = info.version == 1 ? gr : (MpegL3.toggle ^ 1);
          const MpegGranuleChannel& gc = MpegL3.side.gr[g][ch];
          bool isShort = gc.window_switching_flag && gc.block_type == 2;
          if (isShort) ++out.shortGranules;
          if (isShort && lastShort[ch]) ++out.shortAfterShort;
          lastShort[ch] = isShort;
          bool isMixed = isShort && gc.mixed_block_flag;
          if (isMixed && lastMixed[ch]) ++out.mixedAfterMixed;
          lastMixed[ch] = isMixed;
        }
    }
    pos += size_t(job.size);
  }
  out.ok = true;
  return out;
}

struct Fixture {
  const char* name;
  int layer;             // 1 own encoder, 2 and 3 through libavcodec (or libmp3lame itself)
  const char* codec;
  int rate;
  int channels;
  int bitrate;           // bit/s (layer I: kbit/s)
  bool joint;
  bool transient;
  int cutoff;            // encoder lowpass, below the decoder's line limit
  int vbr;               // -1 constant bitrate
  bool crc;
  bool shortRun = false;  // libmp3lame's own interface with short blocks in every granule
  bool mixedRun = false;  // ... and those of them that can be, marked as mixed blocks
};

// Where this decoder differs from the standard on purpose, and how the fixtures keep
// the comparison exact:
// - samples are truncated toward zero where the reference rounds: hence "within one step";
// - only 31 subbands are decoded (subband 31 is skipped), and layer III decodes at most
//   min(long end + 8, 558) lines, with lines from the start of long band 21 on zero for
//   MPEG-2 and 2.5, and from short band 12 on in their short blocks. The reference
//   decodes all 32 subbands and 576 lines, so the fixtures are lowpassed below those
//   limits (the cutoff column); the layer I encoder allocates no subband above 26;
// - intensity stereo starts at the band after the right channel's last non-zero band
//   and leaves long band 21 alone; the encoders here write no intensity stereo, so the
//   intensity paths are tested on their own (mpeg_layer3_test.cpp).
const Fixture kFixtures[] = {
    {"L3_44k_stereo", 3, "libmp3lame", 44100, 2, 128000, false, false, 16000, -1, false},
    {"L3_48k_joint", 3, "libmp3lame", 48000, 2, 160000, true, false, 18000, -1, false},
    {"L3_32k_mono", 3, "libmp3lame", 32000, 1, 64000, false, false, 14000, -1, false},
    {"L3_44k_joint_transient", 3, "libmp3lame", 44100, 2, 128000, true, true, 16000, -1, false},
    {"L3_44k_vbr", 3, "libmp3lame", 44100, 2, 0, true, false, 16000, 4, false},
    {"L3_22k_joint", 3, "libmp3lame", 22050, 2, 64000, true, false, 9000, -1, false},
    {"L3_24k_mono_transient", 3, "libmp3lame", 24000, 1, 48000, false, true, 10000, -1, false},
    {"L3_16k_stereo", 3, "libmp3lame", 16000, 2, 48000, false, false, 6500, -1, false},
    {"L3_11k_mono", 3, "libmp3lame", 11025, 1, 24000, false, false, 4500, -1, false},
    {"L3_12k_joint", 3, "libmp3lame", 12000, 2, 32000, true, true, 4800, -1, false},
    {"L3_8k_mono_transient", 3, "libmp3lame", 8000, 1, 16000, false, true, 3000, -1, false},
    {"L3_32k_mono_short_run", 3, "", 32000, 1, 64000, false, true, 14000, -1, false, true},
    {"L3_44k_mono_short_run", 3, "", 44100, 1, 96000, false, true, 16000, -1, false, true},
    {"L3_48k_mono_short_run", 3, "", 48000, 1, 96000, false, true, 18000, -1, false, true},
    {"L3_32k_joint_short_run", 3, "", 32000, 2, 128000, true, true, 14000, -1, false, true},
    {"L3_44k_joint_short_run", 3, "", 44100, 2, 160000, true, true, 16000, -1, false, true},
    {"L3_48k_joint_short_run", 3, "", 48000, 2, 160000, true, true, 18000, -1, false, true},
    {"L3_44k_mono_mixed_run", 3, "", 44100, 1, 32000, false, true, 10000, -1, false, true, true},
    {"L3_48k_mono_mixed_run", 3, "", 48000, 1, 32000, false, true, 10000, -1, false, true, true},
    {"L3_48k_joint_mixed_run", 3, "", 48000, 2, 64000, true, true, 10000, -1, false, true, true},
    {"L2_44k_stereo", 2, "mp2", 44100, 2, 192000, false, false, 0, -1, false},
    {"L2_48k_mono", 2, "mp2", 48000, 1, 96000, false, false, 0, -1, false},
    {"L2_32k_stereo", 2, "mp2", 32000, 2, 64000, false, false, 0, -1, false},
    {"L2_44k_joint_crc", 2, "libtwolame", 44100, 2, 128000, true, true, 0, -1, true},
    {"L2_22k_stereo", 2, "mp2", 22050, 2, 64000, false, false, 0, -1, false},
    {"L2_16k_mono", 2, "libtwolame", 16000, 1, 32000, false, false, 0, -1, false},
    {"L1_44k_stereo", 1, "", 44100, 2, 384, false, false, 0, -1, false},
    {"L1_48k_joint_crc", 1, "", 48000, 2, 320, true, false, 0, -1, true},
    {"L1_32k_mono", 1, "", 32000, 1, 192, false, true, 0, -1, false},
    {"L1_22k_stereo", 1, "", 22050, 2, 192, false, false, 0, -1, false},
};

// Sets the mixed-block flag of every short granule of an MPEG-1 stream (no CRC) whose
// first scale-factor length is 0: a mixed block then reads its scale factors from the
// same bits (8 long and 9 short ones of that length take none either way), so the
// stream stays in step and both decoders read the same, now mixed, blocks.
void MarkShortGranulesMixed(std::vector<uint8_t>* stream, int channels) {
  uint8_t* d = stream->data();
  auto get = [d](size_t at, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i, ++at) v = (v << 1) | ((d[at >> 3] >> (7 - (at & 7))) & 1);
    return v;
  };
  size_t pos = 0;
  while (pos + 4 <= stream->size()) {
    int size = testsupport::MpegFrameBytes(d + pos);
    if (size <= 0 || pos + size_t(size) > stream->size()) break;
    size_t bit = pos * 8 + 32 + 9 + (channels == 1 ? 5 : 3) + 4 * size_t(channels);  // past scfsi
    for (int gr = 0; gr < 2; ++gr)
      for (int ch = 0; ch < channels; ++ch) {
        const size_t compress = bit + 12 + 9 + 8, switching = compress + 4;
        if (get(switching, 1) && get(switching + 1, 2) == 2 && get(compress, 4) < 4) {
          const size_t mixed = switching + 3;
          d[mixed >> 3] = uint8_t(d[mixed >> 3] | (0x80 >> (mixed & 7)));
        }
        bit += 59;  // one granule's side information
      }
    pos += size_t(size);
  }
}

std::vector<uint8_t> MakeFixture(const Fixture& f) {
  int top = f.cutoff > 0 ? f.cutoff * 8 / 10 : 0;
  std::vector<int16_t> pcm = testsupport::MakeMpegTestSignal(f.rate, f.channels, 0.6, f.transient, top);
  if (f.layer == 1) {
    testsupport::Layer1Options o;
    o.sampleRate = f.rate;
    o.channels = f.channels;
    o.bitrateKbps = f.bitrate;
    o.jointStereo = f.joint;
    o.crc = f.crc;
    return testsupport::EncodeLayer1(o, pcm, kMpegWindowD);
  }
  if (f.shortRun) {
    testsupport::LameOptions o;
    o.sampleRate = f.rate;
    o.channels = f.channels;
    o.bitrateKbps = f.bitrate / 1000;
    o.jointStereo = f.joint;
    o.lowpassHz = f.cutoff;
    o.forceShortBlocks = true;
    std::vector<uint8_t> stream = testsupport::EncodeLayer3WithLame(o, pcm);
    if (f.mixedRun) MarkShortGranulesMixed(&stream, f.channels);
    return stream;
  }
  testsupport::MpegEncodeOptions o;
  o.codec = f.codec;
  o.sampleRate = f.rate;
  o.channels = f.channels;
  o.bitrate = f.bitrate;
  o.jointStereo = f.joint;
  o.cutoffHz = f.cutoff;
  o.vbrQuality = f.vbr;
  o.crc = f.crc;
  return testsupport::EncodeMpegAudio(o, pcm);
}

class MpegCompare : public ::testing::TestWithParam<Fixture> {};

TEST_P(MpegCompare, MatchesReferenceWithinOneStep) {
  const Fixture& f = GetParam();
  std::vector<uint8_t> data = MakeFixture(f);
  ASSERT_GT(data.size(), 1000u) << "encoder failed";
  MpegFrameInfo info;
  ASSERT_TRUE(MpegParseHeader(data.data(), &info));
  EXPECT_EQ(info.layer, f.layer);
  EXPECT_EQ(info.crcPresent, f.crc ? 1 : 0);

  ReferencePcm ref = DecodeWithReference(data);
  ASSERT_TRUE(ref.ok);
  OwnPcm own = DecodeOwn(data);
  ASSERT_TRUE(own.ok);
  EXPECT_EQ(own.rate, f.rate);
  EXPECT_EQ(own.channels, f.channels);
  EXPECT_EQ(ref.rate, f.rate);
  ASSERT_EQ(own.samples.size(), ref.samples.size());
  int worst = 0;
  size_t worstAt = 0, differing = 0;
  for (size_t i = 0; i < own.samples.size(); ++i) {
    int d = std::abs(int(own.samples[i]) - int(ref.samples[i]));
    if (d) ++differing;
    if (d > worst) { worst = d; worstAt = i; }
  }
  EXPECT_LE(worst, 1) << "at sample " << worstAt << " (frame " << worstAt / (own.samples.size() / own.frames)
                      << "), " << differing << " of " << own.samples.size() << " differ";
  if (f.layer == 3 && f.transient) {
    EXPECT_GT(own.shortGranules, 0) << "no short blocks in the fixture";
  }
  if (f.shortRun) {
    EXPECT_GT(own.shortAfterShort, own.frames) << "short blocks do not run on";
  }
  if (f.mixedRun) {
    EXPECT_GT(own.mixedAfterMixed, own.frames / 4) << "mixed blocks do not run on";
  }
  if (f.layer == 3 && f.joint && f.channels == 2) {
    EXPECT_GT(own.msFrames, 0) << "no mid/side frames";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MpegCompare, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& i) { return std::string(i.param.name); });

}  // namespace
