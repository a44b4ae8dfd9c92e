// Frame headers, stream information ("Xing" and "VBRI" headers), decoder set-up and
// the decode call of one frame.
#include <cstring>

#include "mpegaudio/MpegDecoderState.h"

// Turns the bytes of one frame header into stream facts, sets the decoder up from them and then
// decodes frame by frame. Control runs from MpegInitDecoder, which resets the settings and builds
// tables, to MpegDecodeInit, which picks a layer routine, to one MpegDecodeFrame call per frame.
// The caller's settings in MpegConfig are read during set-up. MpegCur carries the result from
// set-up to the frame calls, so those refuse to run until a set-up has succeeded.
MpegDecoderConfig MpegConfig;
MpegCurrent MpegCur;
MpegBitReader MpegBits;

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Needs a header that MpegParseHeader accepted: layer and version 1..3 give rows 0 (1 + 3 - 4) to
// 8 (3 + 9 - 4).
int BitrateRow(const MpegHeaderFields& h) { return h.layer + 3 * h.version - 4; }

}  // namespace

// A subband is sampleRate / 64 Hz wide, so this is the frequency limit in subbands, rounded to
// nearest. At 44100 Hz and a limit of 24000 that is (22050 + 1536000) / 44100 = 35, which the cap
// lowers to 31. The cap is 31, 15 or 8 for reductions 0, 1 and 2.
int MpegBandLimit(int sampleRate) {
  if (sampleRate <= 0) return 0;
  int limit = (sampleRate / 2 + 64 * MpegConfig.frequencyLimit) / sampleRate;
  int cap = 32 >> MpegConfig.reduction;
  if (cap > 8) cap -= 1;
  if (limit > cap) limit = cap;
  if (limit < 0) limit = 0;
  return limit;
}

// Every call puts the settings back to their defaults, so a caller's own settings must be made
// after it and before MpegDecodeInit.
void MpegInitDecoder() {
  MpegConfig.reduction = 0;
  MpegConfig.convertCode = 0;
  MpegConfig.frequencyLimit = 24000;
  // The computed tables depend on nothing the caller sets: built once, the same
  // tables every later call would build.
  static bool built = false;
  if (built) return;
  MpegInitLayer12Tables();
  MpegInitLayer3Tables();
  MpegInitReconTables();
  MpegInitSynthTables();
  built = true;
}

// Fields are stored before the sync check, so a refused header still overwrites part of info.
// Bitrate index 0 (free format) and 15 are refused, which lets callers index the rate tables
// without further checks.
int MpegParseHeader(const uint8_t* header, MpegHeaderFields* info) {
  int b0 = header[0], b1 = header[1], b2 = header[2], b3 = header[3];
  int idBit = (b1 >> 3) & 1;
  int layerBits = (b1 >> 1) & 3;
  int protection = b1 & 1;
  int bitrateIndex = b2 >> 4;
  int rateIndex = (b2 >> 2) & 3;
  info->padding = (b2 >> 1) & 1;
  info->privateBit = b2 & 1;
  info->mode = b3 >> 6;
  info->modeExtension = (b3 >> 4) & 3;
  info->copyright = (b3 >> 3) & 1;
  info->original = (b3 >> 2) & 1;
  info->emphasis = b3 & 3;
  info->bitrateIndex = bitrateIndex;
  info->sampleRateIndex = rateIndex;
  if (b0 != 0xFF) return 0;
  if ((b1 >> 4) == 0xF) {
    // With all four high bits set, the ID bit tells MPEG-1 from MPEG-2; a clear lowest sync bit
    // marks MPEG 2.5, stored as version 3.
    info->version = idBit ? 1 : 2;
  } else if ((b1 >> 4) == 0xE) {
    info->version = 3;
  } else {
    return 0;
  }
  if (rateIndex >= 3 || bitrateIndex < 1 || bitrateIndex > 14 || layerBits == 0) return 0;
  info->layer = 4 - layerBits;
  info->crcPresent = protection ? 0 : 1;
  return 1;
}

int MpegGetStreamInfo(const uint8_t* frame, int size, MpegFrameInfo* info, int setCurrent) {
  if (size < 156) return 0;
  if (!MpegParseHeader(frame, info)) return 0;
  int mono = info->mode == 3;
  // The tag is looked for just after the header, the CRC and, in layer III, the side information:
  // offset 36 for MPEG-1 stereo without CRC.
  int pos = 4 + (info->crcPresent ? 2 : 0);
  if (info->layer == 3) {
    if (info->version == 1) pos += mono ? 17 : 32;
    else pos += mono ? 9 : 17;
  }
  int row = BitrateRow(*info);
  int br = kMpegBitrates[row][info->bitrateIndex] * 1000;
  int sr = kMpegSampleRates[info->version - 1][info->sampleRateIndex];
  const uint8_t* tag = frame + pos;
  int found = 0;
  info->frameCount = 0;
  info->byteCount = 0;
  info->tagFrameSize = 0;
  if (std::memcmp(tag, "Xing", 4) == 0) {
    uint32_t flags = BigEndian32(tag + 4);
    if ((flags & 3) == 0) return 0;
    if (flags & 1) info->frameCount = static_cast<int32_t>(BigEndian32(tag + 8));
    if (flags & 2) info->byteCount = static_cast<int32_t>(BigEndian32(tag + 12));
    found = 1;
  } else if (std::memcmp(tag, "VBRI", 4) == 0) {
    info->byteCount = static_cast<int32_t>(BigEndian32(tag + 10));
    info->frameCount = static_cast<int32_t>(BigEndian32(tag + 14));
    found = 1;
  }
  int minBr = br, maxBr = br;
  // A tag means the bitrate may vary, so the two frame sizes become bounds over the whole bitrate
  // row. MPEG-1 layer III at 44100 Hz gives 104 (32 kbit/s) to 1045 (320 kbit/s, padded).
  if (found) {
    minBr = maxBr = kMpegBitrates[row][1] * 1000;
    for (int i = 1; i <= 14; ++i) {
      int v = kMpegBitrates[row][i] * 1000;
      if (v < minBr) minBr = v;
      if (v > maxBr) maxBr = v;
    }
  }
  int reduction = MpegConfig.reduction;
  // Not a channel count: it halves layer III frames of versions 2 and 3, which hold 576 samples
  // instead of 1152.
  int ch = info->version == 1 ? 1 : 2;
  int pad = info->padding;
  int samples = 0;
  switch (info->layer) {
    case 1:
      samples = 384 >> reduction;
      info->frameSizeNoPad = (12 * minBr / sr) * 4;
      info->frameSizePad = (12 * maxBr / sr) * 4 + 4;
      if (found) info->tagFrameSize = (12 * br / sr + pad) * 4;
      break;
    case 2:
      samples = 1152 >> reduction;
      info->frameSizeNoPad = 144 * minBr / sr;
      info->frameSizePad = 144 * maxBr / sr + 1;
      if (found) info->tagFrameSize = 144 * br / sr + pad;
      break;
    default:
      samples = (1152 >> reduction) / ch;
      info->frameSizeNoPad = (144 * minBr / sr) / ch;
      info->frameSizePad = (144 * maxBr / sr) / ch + 1;
      if (found) info->tagFrameSize = (144 * br / sr) / ch + pad;
      break;
  }
  info->outChannels = (mono || (MpegConfig.convertCode & 3)) ? 1 : 2;
  if (MpegConfig.convertCode & 8) {
    info->outBits = 8;
    info->outBytesPerFrame = info->outChannels * samples;
  } else {
    info->outBits = 16;
    info->outBytesPerFrame = info->outChannels * samples * 2;
  }
  // Other callers can query a stream without disturbing the one being decoded.
  if (setCurrent == 1) {
    MpegCur.sampleRate = sr;
    MpegCur.outBytesPerFrame = info->outBytesPerFrame;
  }
  info->outSampleRate = sr >> reduction;
  info->bitrate = found ? 0 : br;
  return 1;
}

int MpegDecodeInit(const uint8_t* frame, int size) {
  MpegFrameInfo info;
  // Cleared first, so that any failure below leaves MpegDecodeFrame refusing frames instead of
  // running the previous stream's routine.
  MpegCur.layerRoutine = nullptr;
  if (!MpegGetStreamInfo(frame, size, &info, 1)) return 0;
  MpegSynthClear();
  int ok = 0;
  switch (info.layer) {
    case 1:
      ok = MpegInitLayer1(&info);
      if (ok) MpegCur.layerRoutine = MpegDecodeLayer1Frame;
      break;
    case 2:
      ok = MpegInitLayer2(&info);
      if (ok) MpegCur.layerRoutine = MpegDecodeLayer2Frame;
      break;
    default:
      ok = MpegInitLayer3(&info);
      if (ok) MpegCur.layerRoutine = MpegDecodeLayer3Frame;
      break;
  }
  MpegCur.version = info.version;
  MpegCur.layer = info.layer;
  MpegCur.singleChannel = info.mode == 3;
  return ok ? 1 : 0;
}

// On entry job->size is the number of bytes available; on success it becomes the bytes consumed,
// so the caller can step to the next frame. On failure size and outBytes stay as they were.
int MpegDecodeFrame(MpegFrameJob* job) {
  if (job->size <= 4) return 0;
  if (!MpegParseHeader(job->frame, job)) return 0;
  if (!MpegCur.layerRoutine || MpegCur.sampleRate <= 0) return 0;
  // A frame the stream's set-up cannot decode into its frame of PCM.
  if (job->version != MpegCur.version || job->layer != MpegCur.layer ||
      (job->mode == 3) != (MpegCur.singleChannel != 0))
    return 0;
  // Taken from each frame's own header, so the length follows a bitrate that changes within the
  // stream.
  int bitrate = kMpegBitrates[BitrateRow(*job)][job->bitrateIndex] * 1000;
  job->bitrate = bitrate;
  int rate = MpegCur.sampleRate;
  int pad = job->padding;
  int frameSize;
  switch (job->layer) {
    case 1: frameSize = (12 * bitrate / rate + pad) * 4; break;
    case 2: frameSize = 144 * bitrate / rate + pad; break;
    default:
      frameSize = job->version == 1 ? 144 * bitrate / rate + pad : (144 * bitrate / rate) / 2 + pad;
      break;
  }
  MpegCur.frameSize = frameSize;
  if (job->size < frameSize) return 0;
  MpegCur.layerRoutine(job, job->frame, static_cast<uint8_t*>(job->output));
  job->size = frameSize;
  job->outBytes = MpegCur.outBytesPerFrame;
  return 1;
}
