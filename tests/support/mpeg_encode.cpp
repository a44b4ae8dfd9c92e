#include "support/mpeg_encode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <lame/lame.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Linear congruential generator whose modulus is the 32-bit wraparound, so a given seed yields the
// same sequence on every run.
struct Lcg {
  uint32_t s;
  double Next() {  // -1 .. 1
    s = s * 1664525u + 1013904223u;
    // Keeps the upper 24 bits, since the low bits of such a generator repeat quickly. A shifted
    // value of 0 gives -1.0, 1 << 23 gives 0.0, and the largest stays just under 1.0.
    return (s >> 8) / double(1 << 23) - 1.0;
  }
};

// Writes values most significant bit first. Only complete bytes reach the vector and there is no
// flush, so the caller must finish on a byte boundary. BitCount starts from the vector's size, so
// the vector has to be empty at the start for it to count from the frame's first bit.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc_ = (acc_ << 1) | ((value >> i) & 1u);
      if (++n_ == 8) {
        out_->push_back(uint8_t(acc_));
        acc_ = 0;
        n_ = 0;
      }
    }
  }
  size_t BitCount() const { return out_->size() * 8 + n_; }

 private:
  std::vector<uint8_t>* out_;
  uint32_t acc_ = 0;
  int n_ = 0;
};

const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
// Kilobits per second by header index. Rows run through layers I, II, III for MPEG-1, then MPEG-2,
// then MPEG-2.5. Indexes 0 and 15 carry no usable rate, and ParseHeader rejects both.
const int kBitrates[9][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};

struct Header {
  int version, layer, bitrateIndex, rateIndex, padding, mode, crc;
};

bool ParseHeader(const uint8_t* h, Header* out) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  int v = (h[1] >> 3) & 3;  // 0 2.5, 2 MPEG-2, 3 MPEG-1
  if (v == 1) return false;
  out->version = v == 3 ? 1 : v == 2 ? 2 : 3;
  out->layer = 4 - ((h[1] >> 1) & 3);
  // The protection bit is inverted: 0 means that a CRC follows the header.
  out->crc = !(h[1] & 1);
  out->bitrateIndex = h[2] >> 4;
  out->rateIndex = (h[2] >> 2) & 3;
  out->padding = (h[2] >> 1) & 1;
  out->mode = h[3] >> 6;
  return out->layer <= 3 && out->bitrateIndex > 0 && out->bitrateIndex < 15 && out->rateIndex < 3;
}

}  // namespace

std::vector<int16_t> MakeMpegTestSignal(int sampleRate, int channels, double seconds, bool transient,
                                        int bandTopHz, uint32_t seed) {
  const int n = int(seconds * sampleRate);
  const double top = bandTopHz > 0 ? bandTopHz : 0.4 * sampleRate;
  std::vector<int16_t> pcm(size_t(n) * channels);
  // At 44100 Hz with bandTopHz 0 the top is 17640 Hz, which puts the tones near 370, 1111, 2999
  // and 6527 Hz.
  const double tones[4] = {0.021, 0.063, 0.17, 0.37};  // fractions of the band top
  for (int c = 0; c < channels; ++c) {
    // The channel number enters the seed, so the two channels carry different noise: seed 1 starts
    // them at 7920 and 112649.
    Lcg noise{seed * 7919u + uint32_t(c) * 104729u + 1};
    double lp = 0.0;
    for (int i = 0; i < n; ++i) {
      double t = double(i) / sampleRate;
      double v = 0.0;
      for (int k = 0; k < 4; ++k) {
        double f = tones[k] * top * (1.0 + 0.01 * std::sin(2 * kPi * (0.7 + k) * t)) * (c ? 1.01 : 1.0);
        v += (0.22 / (k + 1)) * std::sin(2 * kPi * f * t + k + c);
      }
      // Noise smoothed by a one-pole lowpass well inside the band.
      double a = std::exp(-2 * kPi * (0.3 * top) / sampleRate);
      lp = a * lp + (1 - a) * noise.Next();
      v += 0.15 * lp;
      if (transient) {
        double phase = std::fmod(t, 0.15);
        // The burst lasts 4 ms and has decayed to about 3 percent (e to the -3.6) when it is cut
        // off.
        if (phase < 0.004) v += 0.6 * std::exp(-phase * 900.0) * std::sin(2 * kPi * 0.3 * top * t + c);
      }
      // Clamping before scaling keeps samples within 26000 either way, so the cast to 16 bits
      // cannot overflow.
      pcm[size_t(i) * channels + c] = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 26000.0));
    }
  }
  return pcm;
}

std::vector<uint8_t> EncodeMpegAudio(const MpegEncodeOptions& o, const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_encoder_by_name(o.codec.c_str());
  if (!codec) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return out;
  ctx->sample_rate = o.sampleRate;
  av_channel_layout_default(&ctx->ch_layout, o.channels);
  AVSampleFormat fmt = AV_SAMPLE_FMT_NONE;
  // Interleaved S16 wins wherever it stands in the list; otherwise the first planar format seen is
  // kept, so FLTP followed by S16P gives FLTP. With no match fmt stays NONE, which is turned into
  // a failure after the open call.
  for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
    if (*f == AV_SAMPLE_FMT_S16) { fmt = *f; break; }
    if (*f == AV_SAMPLE_FMT_S16P && fmt == AV_SAMPLE_FMT_NONE) fmt = *f;
    if (*f == AV_SAMPLE_FMT_FLTP && fmt == AV_SAMPLE_FMT_NONE) fmt = *f;
  }
  ctx->sample_fmt = fmt;
  if (o.vbrQuality >= 0) {
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    // libavcodec expects the quality in lambda units, hence the factor.
    ctx->global_quality = FF_QP2LAMBDA * o.vbrQuality;
  } else {
    ctx->bit_rate = o.bitrate;
  }
  if (o.cutoffHz > 0) ctx->cutoff = o.cutoffHz;
  // Private options must be set before avcodec_open2 reads them. The "mp2" encoder has no branch,
  // so jointStereo and crc have no effect on it.
  if (o.codec == "libmp3lame") {
    av_opt_set_int(ctx->priv_data, "joint_stereo", o.jointStereo ? 1 : 0, 0);
    av_opt_set_int(ctx->priv_data, "reservoir", 1, 0);
  } else if (o.codec == "libtwolame") {
    av_opt_set(ctx->priv_data, "mode", o.channels == 1 ? "mono" : o.jointStereo ? "joint_stereo" : "stereo", 0);
    av_opt_set_int(ctx->priv_data, "error_protection", o.crc ? 1 : 0, 0);
  }
  if (avcodec_open2(ctx, codec, nullptr) < 0 || fmt == AV_SAMPLE_FMT_NONE) {
    avcodec_free_context(&ctx);
    return out;
  }
  // A frame_size of 0 means the encoder accepts any length, so a fixed one is chosen.
  const int frameSize = ctx->frame_size > 0 ? ctx->frame_size : 1152;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  const size_t total = pcm.size() / size_t(o.channels);
  auto drain = [&]() {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      out.insert(out.end(), pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
  };
  bool ok = true;
  for (size_t pos = 0; pos < total && ok; pos += size_t(frameSize)) {
    // av_frame_get_buffer sizes the buffer from these fields, and av_frame_unref resets them after
    // each send, so they are set again every round.
    frame->nb_samples = frameSize;
    frame->format = fmt;
    frame->sample_rate = o.sampleRate;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) { ok = false; break; }
    for (int i = 0; i < frameSize; ++i) {
      for (int c = 0; c < o.channels; ++c) {
        size_t at = pos + size_t(i);
        // Zeros fill up the last frame: 1500 samples per channel with frames of 1152 give a second
        // frame of 348 samples and 804 zeros.
        int16_t v = at < total ? pcm[at * o.channels + c] : 0;
        if (fmt == AV_SAMPLE_FMT_S16) reinterpret_cast<int16_t*>(frame->data[0])[i * o.channels + c] = v;
        else if (fmt == AV_SAMPLE_FMT_S16P) reinterpret_cast<int16_t*>(frame->data[c])[i] = v;
        else reinterpret_cast<float*>(frame->data[c])[i] = v / 32768.0f;
      }
    }
    if (avcodec_send_frame(ctx, frame) < 0) ok = false;
    av_frame_unref(frame);
    drain();
  }
  // A null frame starts draining; packets the encoder still holds back come out only after it.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  if (!ok) out.clear();
  return out;
}

std::vector<uint8_t> EncodeLayer3WithLame(const LameOptions& o, const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> out;
  lame_global_flags* lame = lame_init();
  if (!lame) return out;
  lame_set_in_samplerate(lame, o.sampleRate);
  lame_set_out_samplerate(lame, o.sampleRate);
  lame_set_num_channels(lame, o.channels);
  lame_set_mode(lame, o.channels == 1 ? MONO : o.jointStereo ? JOINT_STEREO : STEREO);
  // JOINT_STEREO alone lets the encoder choose frame by frame; this forces mid/side throughout.
  if (o.jointStereo) lame_set_force_ms(lame, 1);
  lame_set_brate(lame, o.bitrateKbps);
  lame_set_VBR(lame, vbr_off);
  if (o.lowpassHz > 0) lame_set_lowpassfreq(lame, o.lowpassHz);
  lame_set_bWriteVbrTag(lame, 0);
  if (o.forceShortBlocks) lame_set_force_short_blocks(lame, 1);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return out;
  }
  const int frames = int(pcm.size() / size_t(o.channels));
  // LAME documents 1.25 bytes per sample plus 7200 as the worst case, and the rest is extra room.
  // 48000 samples per channel give 83584 bytes.
  std::vector<unsigned char> buf(size_t(frames) * 5 / 4 + 7200 + 16384);
  std::vector<int16_t> copy(pcm);  // the encoder takes non-const buffers
  int n = o.channels == 1 ? lame_encode_buffer(lame, copy.data(), copy.data(), frames, buf.data(), int(buf.size()))
                          : lame_encode_buffer_interleaved(lame, copy.data(), frames, buf.data(), int(buf.size()));
  if (n >= 0) {
    // The flush reuses buf, so the encoded bytes have to be copied out before it.
    out.assign(buf.begin(), buf.begin() + n);
    n = lame_encode_flush(lame, buf.data(), int(buf.size()));
    if (n >= 0) out.insert(out.end(), buf.begin(), buf.begin() + n);
  }
  if (n < 0) out.clear();
  lame_close(lame);
  return out;
}

int MpegFrameBytes(const uint8_t header[4]) {
  Header h;
  if (!ParseHeader(header, &h)) return 0;
  int row = h.layer + 3 * h.version - 4;
  int br = kBitrates[row][h.bitrateIndex] * 1000;
  int sr = kRates[h.version - 1][h.rateIndex];
  if (h.layer == 1) return (12 * br / sr + h.padding) * 4;
  // These frames hold 1152 samples, and 1152 / 8 is 144; layer III at the lower rates holds 576,
  // hence 72 below. 128 kbit/s at 44100 Hz gives 417 bytes, or 418 padded.
  if (h.layer == 2 || h.version == 1) return 144 * br / sr + h.padding;
  return 72 * br / sr + h.padding;
}

std::vector<uint8_t> MakeInfoFrame(const uint8_t header[4], const char* tag, uint32_t flags, uint32_t frames,
                                   uint32_t bytes) {
  Header h;
  std::vector<uint8_t> f;
  if (!ParseHeader(header, &h)) return f;
  f.assign(size_t(MpegFrameBytes(header)), 0);
  std::memcpy(f.data(), header, 4);
  int pos = 4 + (h.crc ? 2 : 0);
  // In layer III the tag sits after the side information, whose length depends on version and on
  // mono (mode 3). MPEG-1 stereo without a CRC puts it at byte 36.
  if (h.layer == 3) pos += h.version == 1 ? (h.mode == 3 ? 17 : 32) : (h.mode == 3 ? 9 : 17);
  auto put32 = [&](int at, uint32_t v) {
    if (at + 4 > int(f.size())) return;
    f[at] = uint8_t(v >> 24); f[at + 1] = uint8_t(v >> 16); f[at + 2] = uint8_t(v >> 8); f[at + 3] = uint8_t(v);
  };
  // 18 bytes reach the end of the last VBRI field. A shorter frame is returned with its header and
  // no tag.
  if (pos + 18 > int(f.size())) return f;
  std::memcpy(&f[pos], tag, 4);
  if (std::strcmp(tag, "VBRI") == 0) {
    f[pos + 4] = 0; f[pos + 5] = 1;  // version
    put32(pos + 10, bytes);
    put32(pos + 14, frames);
  } else {
    put32(pos + 4, flags);
    put32(pos + 8, frames);
    put32(pos + 12, bytes);
  }
  return f;
}

// Each pass turns 384 samples per channel into one frame: 12 blocks of 32 samples go through the
// filterbank, peaks select the scalefactors, bits are handed out, and the fields are written in
// stream order. An unlisted sample rate or bitrate gives an empty result. The work arrays have
// room for two channels at most.
std::vector<uint8_t> EncodeLayer1(const Layer1Options& o, const std::vector<int16_t>& pcm, const int32_t* w257) {
  std::vector<uint8_t> out;
  int version = 0, rateIndex = -1;
  for (int v = 0; v < 2; ++v)
    for (int r = 0; r < 3; ++r)
      if (kRates[v][r] == o.sampleRate) { version = v + 1; rateIndex = r; }
  if (rateIndex < 0) return out;
  const int row = version == 1 ? 0 : 3;
  int bitrateIndex = 0;
  for (int i = 1; i < 15; ++i)
    if (kBitrates[row][i] == o.bitrateKbps) bitrateIndex = i;
  if (!bitrateIndex) return out;
  const int nch = o.channels;
  const int mode = nch == 1 ? 3 : o.jointStereo ? 1 : 0;
  // Subbands from bound upwards share one set of samples between the channels; modeExtension 1
  // gives 8, while 32 means none are shared.
  const int bound = mode == 1 ? 4 * (o.modeExtension + 1) : 32;
  // Analysis window C[i] = D[i] / 32.
  double C[512];
  for (int i = 0; i < 512; ++i) {
    // The second half mirrors the first with its sign flipped, except at multiples of 64: index
    // 257 takes -w257[255], index 320 takes +w257[192].
    int d = i <= 256 ? w257[i] : ((i & 63) ? -w257[512 - i] : w257[512 - i]);
    C[i] = d / 65536.0 / 32.0;
  }
  double M[32][64];
  for (int k = 0; k < 32; ++k)
    for (int i = 0; i < 64; ++i) M[k][i] = std::cos((2 * k + 1) * (i - 16) * kPi / 64.0);
  // The filter history, newest sample at index 0, lives outside the frame loop because the window
  // reaches back across frames.
  std::vector<double> X[2] = {std::vector<double>(512, 0.0), std::vector<double>(512, 0.0)};
  const size_t total = pcm.size() / size_t(nch);
  const double slotsPerFrame = 12.0 * o.bitrateKbps * 1000.0 / o.sampleRate;
  double slotAcc = 0.0;
  double sfValue[64];
  // Three steps halve the factor: index 0 is 2.0, index 3 is 1.0, index 6 is 0.5.
  for (int i = 0; i < 64; ++i) sfValue[i] = 2.0 * std::pow(2.0, -i / 3.0);
  // The extra 480 samples, window length less one block, push the end of the signal through the
  // filter. 1000 samples per channel give 4 frames.
  for (size_t pos = 0; pos < total + 480; pos += 384) {
    double s[2][12][32];
    for (int b = 0; b < 12; ++b) {
      for (int c = 0; c < nch; ++c) {
        std::vector<double>& x = X[c];
        // Runs downwards so that no value is overwritten before it has moved.
        for (int i = 511; i >= 32; --i) x[i] = x[i - 32];
        for (int i = 31; i >= 0; --i) {
          size_t at = pos + size_t(b) * 32 + size_t(31 - i);
          x[i] = at < total ? pcm[at * nch + c] / 32768.0 : 0.0;
        }
        double Y[64];
        for (int i = 0; i < 64; ++i) {
          double v = 0;
          for (int j = 0; j < 8; ++j) v += C[i + 64 * j] * x[i + 64 * j];
          Y[i] = v;
        }
        for (int k = 0; k < 32; ++k) {
          double v = 0;
          for (int i = 0; i < 64; ++i) v += M[k][i] * Y[i];
          s[c][b][k] = v;
        }
      }
    }
    // Frame size with padding to keep the average rate.
    int slots = int(slotsPerFrame);
    // At 384 kbit/s and 44100 Hz a frame needs about 104.49 slots, so the carried fraction first
    // reaches 1 in the third frame, which gets 105.
    slotAcc += slotsPerFrame - slots;
    int padding = 0;
    if (slotAcc >= 1.0) { padding = 1; slotAcc -= 1.0; }
    const int frameBits = (slots + padding) * 32;
    // Shared subbands code the mean of the two channels.
    int scf[2][32] = {{0}};
    for (int sb = 0; sb < 32; ++sb) {
      for (int c = 0; c < nch; ++c) {
        double peak = 0;
        for (int b = 0; b < 12; ++b) {
          double v = (sb >= bound && nch == 2) ? 0.5 * (s[0][b][sb] + s[1][b][sb]) : s[c][b][sb];
          peak = std::max(peak, std::fabs(v));
        }
        // Climbs from the smallest factor to the first one not below the peak: a peak of 0.9 stops
        // at index 3 (1.0), since index 4 is only about 0.79.
        int idx = 62;
        while (idx > 0 && sfValue[idx] < peak) --idx;
        scf[c][sb] = idx;
      }
    }
    int alloc[2][32] = {{0}};
    int used = 32 + (o.crc ? 16 : 0);
    for (int sb = 0; sb < 32; ++sb) used += (sb < bound ? nch : 1) * 4;
    // Greedy allocation: each round gives one step to the affordable subband with the highest
    // level, where every step already held lowers its priority by 6.02 dB. It ends when nothing
    // fits or everything is at 14.
    for (;;) {
      double best = -1e9;
      int bc = -1, bsb = -1;
      for (int sb = 0; sb < std::min(o.topSubband, 32); ++sb) {
        for (int c = 0; c < (sb < bound ? nch : 1); ++c) {
          int a = alloc[c][sb];
          if (a >= 14) continue;
          // The first step means 2-bit samples, 12 * 2 = 24 bits, plus 6 for each scalefactor, and
          // a shared subband carries one per channel. Later steps add one bit to each of 12
          // samples.
          int cost = a == 0 ? 24 + 6 * (sb < bound ? 1 : nch) : 12 * 1;
          if (used + cost > frameBits) continue;
          double prio = 20.0 * std::log10(sfValue[scf[c][sb]]) - 6.02 * a;
          if (prio > best) { best = prio; bc = c; bsb = sb; }
        }
      }
      if (bc < 0) break;
      int a = alloc[bc][bsb];
      used += a == 0 ? 24 + 6 * (bsb < bound ? 1 : nch) : 12;
      alloc[bc][bsb] = a + 1;
      // Mirrored because the scalefactor loop tests alloc for both channels even where the samples
      // are shared.
      if (bsb >= bound && nch == 2) alloc[1][bsb] = alloc[0][bsb];
    }
    std::vector<uint8_t> frame;
    BitWriter bw(&frame);
    bw.Put(0xFFF, 12);
    bw.Put(version == 1 ? 1 : 0, 1);
    bw.Put(3, 2);  // layer I
    bw.Put(o.crc ? 0 : 1, 1);
    bw.Put(uint32_t(bitrateIndex), 4);
    bw.Put(uint32_t(rateIndex), 2);
    bw.Put(uint32_t(padding), 1);
    bw.Put(0, 1);
    bw.Put(uint32_t(mode), 2);
    bw.Put(uint32_t(o.modeExtension & 3), 2);
    bw.Put(0, 1);
    bw.Put(1, 1);
    bw.Put(0, 2);
    if (o.crc) bw.Put(0, 16);  // filled below
    for (int sb = 0; sb < 32; ++sb)
      for (int c = 0; c < (sb < bound ? nch : 1); ++c) bw.Put(uint32_t(alloc[c][sb]), 4);
    if (o.crc) {
      // CRC-16 (0x8005, start 0xFFFF) over header bytes 2-3 and the allocation bits.
      size_t allocBits = bw.BitCount() - 48;
      std::vector<uint8_t> bits(frame);
      uint32_t crc = 0xFFFF;
      auto feed = [&](int bit) {
        int top = (crc >> 15) & 1;
        crc = (crc << 1) & 0xFFFF;
        if (top ^ bit) crc ^= 0x8005;
      };
      for (int i = 16; i < 32; ++i) feed((frame[i / 8] >> (7 - i % 8)) & 1);
      // Starts at bit 48 to leave the CRC field itself out of the sum.
      for (size_t i = 48; i < 48 + allocBits; ++i) feed((bits[i / 8] >> (7 - i % 8)) & 1);
      frame[4] = uint8_t(crc >> 8);
      frame[5] = uint8_t(crc);
    }
    for (int sb = 0; sb < 32; ++sb)
      for (int c = 0; c < nch; ++c)
        if (alloc[c][sb]) bw.Put(uint32_t(scf[c][sb]), 6);
    for (int b = 0; b < 12; ++b) {
      for (int sb = 0; sb < 32; ++sb) {
        for (int c = 0; c < (sb < bound ? nch : 1); ++c) {
          int a = alloc[c][sb];
          if (!a) continue;
          int nb = a + 1;
          double v = (sb >= bound && nch == 2) ? 0.5 * (s[0][b][sb] + s[1][b][sb]) : s[c][b][sb];
          double norm = v / sfValue[scf[c][sb]];
          // Maps -1..1 onto 2^nb - 1 levels around the middle code 2^a - 1. With a = 1, 0 becomes
          // code 1, and 1.0 rounds to 3 and is clamped to 2, because the all-ones code is not
          // allowed.
          long r = std::lround(norm * ((1 << nb) - 1) / 2.0) + ((1 << a) - 1);
          r = std::clamp(r, 0L, long((1 << nb) - 2));
          bw.Put(uint32_t(r), nb);
        }
      }
    }
    while (bw.BitCount() < size_t(frameBits)) bw.Put(0, 1);
    // Allocation never exceeds frameBits, a multiple of 32, so after the zero filling no bits are
    // left waiting in the writer.
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

std::vector<uint8_t> WrapMpegInRiff(const std::vector<uint8_t>& mpeg, int layout) {
  std::vector<uint8_t> f;
  auto put = [&](const char* s) {
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(s[i]));
  };
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i))); };
  put("RIFF");
  // Placeholder, overwritten once the total length is known.
  put32(0);
  if (layout == 3) {
    put("RMP3");
    put("data");
    put32(uint32_t(mpeg.size()));
  } else {
    put("WAVE");
    put("fmt ");
    uint32_t fmtSize = layout == 1 ? 32 : 30;
    put32(fmtSize);
    f.resize(f.size() + fmtSize, 0);
    // Offset 20 is the first byte of the format data, after 12 bytes of RIFF header and 8 of chunk
    // header.
    f[20] = 0x55;  // format tag of MPEG layer III
    f[22] = 2;     // channels
    if (layout != 2) {
      put("fact");
      put32(4);
      put32(0);
    }
    put("data");
    put32(uint32_t(mpeg.size()));
  }
  f.insert(f.end(), mpeg.begin(), mpeg.end());
  // The size leaves out the "RIFF" mark and itself: a 1000-byte stream in layout 0 makes a
  // 1070-byte file and a size of 1062.
  uint32_t riffSize = uint32_t(f.size() - 8);
  for (int i = 0; i < 4; ++i) f[4 + i] = uint8_t(riffSize >> (8 * i));
  return f;
}

// The tag belongs in a file's last 128 bytes, so append it after any wrapping.
void AppendId3v1(std::vector<uint8_t>* data) {
  std::vector<uint8_t> tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  std::memcpy(tag.data() + 3, "fixture title", 13);
  data->insert(data->end(), tag.begin(), tag.end());
}

}  // namespace testsupport
