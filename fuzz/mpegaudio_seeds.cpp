// Writes a few small seed streams for the MPEG audio fuzz target into the folder
// argv[1]: valid headers of each layer and version with pseudo-random payloads, an
// information frame and a RIFF-wrapped stream. The first byte of each seed picks the
// output form (0: as coded).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "support/test_env.h"

namespace {

uint32_t g_seed = 12345;
uint8_t Next() {
  g_seed = g_seed * 1664525u + 1013904223u;
  return uint8_t(g_seed >> 24);
}

int FrameBytes(int version, int layer, int kbps, int rate, int pad) {
  int br = kbps * 1000;
  if (layer == 1) return (12 * br / rate + pad) * 4;
  if (layer == 2 || version == 1) return 144 * br / rate + pad;
  return 72 * br / rate + pad;
}

// `frames` frames with the header b0..b3; side information zero (silence) when `quiet`.
std::vector<uint8_t> Frames(uint8_t b1, uint8_t b2, uint8_t b3, int size, int frames, bool quiet) {
  std::vector<uint8_t> out;
  for (int f = 0; f < frames; ++f) {
    out.push_back(0xFF);
    out.push_back(b1);
    out.push_back(b2);
    out.push_back(b3);
    for (int i = 4; i < size; ++i) out.push_back(quiet ? 0 : Next());
  }
  return out;
}

bool Write(const std::string& path, uint8_t form, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> seed(1, form);
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  return testsupport::WriteFile(path, seed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  // MPEG-1 layer III 128 kbit/s 44.1 kHz joint stereo; the first frame carries "Xing".
  std::vector<uint8_t> l3 = Frames(0xFB, 0x90, 0x64, FrameBytes(1, 3, 128, 44100, 0), 1, true);
  const char xing[] = "Xing\0\0\0\3\0\0\0\4\0\0\6\0";
  for (int i = 0; i < 16; ++i) l3[36 + size_t(i)] = uint8_t(xing[i]);
  std::vector<uint8_t> more = Frames(0xFB, 0x90, 0x64, FrameBytes(1, 3, 128, 44100, 0), 3, false);
  l3.insert(l3.end(), more.begin(), more.end());
  ok &= Write(dir + "/l3_mpeg1_xing", 0, l3);
  // MPEG-2 layer III 64 kbit/s 22.05 kHz single channel, MPEG 2.5 8 kHz stereo.
  ok &= Write(dir + "/l3_mpeg2_mono", 0, Frames(0xF3, 0x80, 0xC0, FrameBytes(2, 3, 64, 22050, 0), 4, false));
  ok &= Write(dir + "/l3_mpeg25", 0x05, Frames(0xE3, 0x48, 0x40, FrameBytes(3, 3, 32, 8000, 0), 4, false));
  // Layer II 192 kbit/s 44.1 kHz stereo, layer I 384 kbit/s 48 kHz joint stereo.
  ok &= Write(dir + "/l2_stereo", 0x10, Frames(0xFD, 0xA0, 0x00, FrameBytes(1, 2, 192, 44100, 0), 3, false));
  ok &= Write(dir + "/l1_joint", 0x01, Frames(0xFF, 0xC4, 0x50, FrameBytes(1, 1, 384, 48000, 0), 3, false));
  // A RIFF wrapper with "fmt " and "data" (MPEG data at byte 58).
  std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 30, 0, 0, 0};
  riff.resize(50, 0);
  const char data[] = "data\0\0\0\0";
  riff.insert(riff.end(), data, data + 8);
  std::vector<uint8_t> body = Frames(0xFB, 0x50, 0xC0, FrameBytes(1, 3, 64, 44100, 0), 3, false);
  riff.insert(riff.end(), body.begin(), body.end());
  ok &= Write(dir + "/riff_l3", 0x20, riff);
  return ok ? 0 : 1;
}
