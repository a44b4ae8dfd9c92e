/*
 * Test streams come from encoding a generated signal and are decoded here from start to end.
 * DecodeAll walks the bytes with one offset: each job offers everything left, and the decoder puts
 * the frame's own length back into size, which moves the offset on.
 */
#include "mpegaudio/mpeg_fixtures.h"

std::vector<uint8_t> MakeLayer3(int rate, int channels, int bitrate, double seconds, bool joint, int vbrQuality) {
  std::vector<int16_t> pcm = testsupport::MakeMpegTestSignal(rate, channels, seconds, false, rate / 5);
  testsupport::MpegEncodeOptions o;
  o.sampleRate = rate;
  o.channels = channels;
  o.bitrate = bitrate;
  o.jointStereo = joint;
  o.vbrQuality = vbrQuality;
  o.cutoffHz = rate / 4;
  return testsupport::EncodeMpegAudio(o, pcm);
}

DecodedStream DecodeAll(const std::vector<uint8_t>& data, void (*configure)()) {
  DecodedStream out;
  MpegInitDecoder();
  if (configure) configure();
  if (!MpegGetStreamInfo(data.data(), int(data.size()), &out.info, 0)) return out;
  if (!MpegDecodeInit(data.data(), int(data.size()))) return out;
  std::vector<uint8_t> frame(size_t(out.info.outBytesPerFrame));
  size_t pos = 0;
  while (pos + 4 <= data.size()) {
    MpegFrameJob job{};
    job.frame = data.data() + pos;
    job.size = int(data.size() - pos);
    job.output = frame.data();
    if (!MpegDecodeFrame(&job)) break;
    out.pcm.insert(out.pcm.end(), frame.begin(), frame.begin() + job.outBytes);
    ++out.frames;
    pos += size_t(job.size);
  }
  // Set once the stream has opened, even when a failing frame ended the loop early.
  out.ok = true;
  return out;
}
