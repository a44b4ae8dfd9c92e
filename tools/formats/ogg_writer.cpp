/*
 * Encodes 16-bit samples to an Ogg Vorbis file in memory, decodes such a file back to samples, and
 * makes sine waves to feed in. Encoding moves data from analysis buffer to block, packet and page,
 * and each finished page is appended to the result. Decoding lets vorbisfile read the byte vector
 * through the Mem callbacks.
 */
#include "formats/ogg_writer.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace testsupport {

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, long rate, float quality) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 12345);
  ogg_page og;
  ogg_packet op;
  auto putPage = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  {
    // The three header packets must come first, and flushing forces them onto their own pages so
    // that audio starts on a fresh one.
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    while (ogg_stream_flush(&os, &og)) putPage(og);
  }
  size_t frames = samples.size() / channels;
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(1024, frames - pos);
    if (n == 0) {
      // Zero marks the end of input. The encoder then releases its last blocks, and the page
      // carrying the end-of-stream flag stops the loop; empty input comes here at once.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) buf[c][i] = samples[(pos + i) * channels + c] / 32768.0f;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          putPage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // The block and DSP state refer to vi, so vi is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

namespace {
// Borrows the vector, which must outlive the decoder; pos stays within 0 and its size.
struct Mem {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};
size_t MemRead(void* dst, size_t size, size_t n, void* src) {
  auto* m = static_cast<Mem*>(src);
  size_t want = size * n;
  size_t left = m->bytes->size() - m->pos;
  size_t k = std::min(want, left);
  std::memcpy(dst, m->bytes->data() + m->pos, k);
  m->pos += k;
  return size ? k / size : 0;
}
// Out-of-range targets are clamped, which keeps the subtraction in MemRead from wrapping.
int MemSeek(void* src, ogg_int64_t off, int whence) {
  auto* m = static_cast<Mem*>(src);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos)
                                                              : static_cast<int64_t>(m->bytes->size());
  m->pos = static_cast<size_t>(std::clamp<int64_t>(base + off, 0, static_cast<int64_t>(m->bytes->size())));
  return 0;
}
long MemTell(void* src) { return static_cast<long>(static_cast<Mem*>(src)->pos); }
}  // namespace

DecodedOgg DecodeOgg(const std::vector<uint8_t>& file, double seekSeconds) {
  DecodedOgg d;
  Mem m{&file, 0};
  // With no close callback, ov_clear leaves the caller's bytes alone.
  ov_callbacks cb = {MemRead, MemSeek, nullptr, MemTell};
  OggVorbis_File vf;
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) < 0) return d;
  vorbis_info* vi = ov_info(&vf, -1);
  d.channels = vi->channels;
  d.rate = vi->rate;
  if (seekSeconds >= 0 && ov_time_seek(&vf, seekSeconds) != 0) {
    ov_clear(&vf);
    return d;
  }
  char buf[8192];
  int section = 0;
  std::vector<uint8_t> bytes;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples. Only a clean end (0) sets ok; a negative
    // result stops decoding but keeps the samples gathered so far.
    long r = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    if (r <= 0) {
      d.ok = r == 0;
      break;
    }
    bytes.insert(bytes.end(), buf, buf + r);
  }
  ov_clear(&vf);
  d.samples.resize(bytes.size() / 2);
  std::memcpy(d.samples.data(), bytes.data(), d.samples.size() * 2);
  return d;
}

// Channel c carries (c + 1) times hz, so 440 gives 440 on the first and 880 on the second, and
// swapped channels can be told apart.
std::vector<int16_t> SineSamples(int channels, long rate, uint32_t frames, double hz, double amp) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      s[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(std::lround(amp * 32767.0 * std::sin(2.0 * M_PI * hz * (c + 1) * i / rate)));
    }
  }
  return s;
}

}  // namespace testsupport
