#pragma once
// MPEG audio fixtures made at test time: test signals, encoding through libavcodec's
// encoders, an own small layer I encoder, information frames and file wrappers.
// Depends on libavcodec only (no test framework), so benchmarks can use it too.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Interleaved 16-bit test signal: a few tones with slow vibrato and a little noise;
// with `transient` also sharp clicks every 0.15 s (forcing short blocks in layer III).
// Content stays below `bandTopHz` (0: below 0.4 x rate).
std::vector<int16_t> MakeMpegTestSignal(int sampleRate, int channels, double seconds,
                                        bool transient, int bandTopHz = 0, uint32_t seed = 1);

struct MpegEncodeOptions {
  std::string codec = "libmp3lame";  // "libmp3lame", "mp2" or "libtwolame"
  int sampleRate = 44100;
  int channels = 2;
  int bitrate = 128000;      // bits per second (ignored with vbrQuality >= 0)
  int vbrQuality = -1;       // libmp3lame VBR quality 0..9; -1 constant bitrate
  int cutoffHz = 0;          // encoder lowpass; 0 the encoder's default
  bool jointStereo = false;  // libmp3lame joint stereo (mid/side), libtwolame joint stereo
  bool crc = false;          // libtwolame error protection
};
// The encoded elementary stream (frames back to back), or empty on failure.
std::vector<uint8_t> EncodeMpegAudio(const MpegEncodeOptions& options, const std::vector<int16_t>& pcm);

struct LameOptions {
  int sampleRate = 44100;   // MPEG-1 rates (32000, 44100, 48000) or lower ones
  int channels = 2;
  int bitrateKbps = 128;
  bool jointStereo = false; // mid/side in every frame
  int lowpassHz = 0;        // 0 the encoder's default
  bool forceShortBlocks = false;
};
// A layer III stream from libmp3lame's own interface (no information frame), which
// allows what the libavcodec wrapper does not: short blocks in every granule.
std::vector<uint8_t> EncodeLayer3WithLame(const LameOptions& options, const std::vector<int16_t>& pcm);

struct Layer1Options {
  int sampleRate = 44100;   // MPEG-1 rates, or 16000/22050/24000 for MPEG-2
  int channels = 2;
  int bitrateKbps = 384;    // a bitrate of the version's layer I table
  bool jointStereo = false; // intensity above `bound` subbands
  int modeExtension = 1;    // bound 4, 8, 12, 16 for 0..3
  bool crc = false;
  int topSubband = 27;      // no subband at or above it is allocated
};
// An own layer I encoder (analysis filterbank with the standard window given as its
// 257 coefficients in units of 1/65536, greedy bit allocation).
std::vector<uint8_t> EncodeLayer1(const Layer1Options& options, const std::vector<int16_t>& pcm,
                                  const int32_t* window257);

// A silent frame with the header bytes `header` (whose bitrate, rate and padding give
// its size) carrying an information header `tag` ("Xing" or "VBRI") at the position
// the decoder looks for it. Xing: flags, frame count, byte count; VBRI: byte and frame
// counts at offsets 10 and 14.
std::vector<uint8_t> MakeInfoFrame(const uint8_t header[4], const char* tag, uint32_t flags,
                                   uint32_t frames, uint32_t bytes);
// Size in bytes of the frame with the given header (0 for an invalid header).
int MpegFrameBytes(const uint8_t header[4]);

// RIFF wrappers of an MPEG stream: 0 "fmt " of 30 bytes + "fact" (data at 70),
// 1 "fmt " of 32 bytes + "fact" (data at 72), 2 "fmt " of 30 bytes, no "fact" (data at
// 58), 3 an "RMP3" file (data chunk at 12, data at 20).
std::vector<uint8_t> WrapMpegInRiff(const std::vector<uint8_t>& mpeg, int layout);
// Appends a 128-byte ID3 version 1 tag.
void AppendId3v1(std::vector<uint8_t>* data);

}  // namespace testsupport
