#pragma once
// MPEG audio decoder (layers I, II and III; MPEG-1, MPEG-2 and MPEG 2.5) producing
// 16-bit PCM. Free functions over one process-wide decoder state: one stream is
// decoded at a time, from one thread at a time. Nothing is allocated; every call is
// given the bytes it reads and the buffer it writes.
//
// Calling order: MpegInitDecoder, MpegDecodeInit on the stream's first frame (after an
// optional MpegGetStreamInfo), then MpegDecodeFrame for each frame in stream order.
#include <cstdint>

// Output configuration, set by MpegInitDecoder and read by every later call.
struct MpegDecoderConfig {
  int reduction;       // output rate as a shift: 0 full, 1 half, 2 quarter
  int convertCode;     // bits 0-1: 0 as coded, 1 mix, 2 left, 3 right; bit 3: 8-bit samples
  int frequencyLimit;  // highest audio frequency decoded, Hz
};
extern MpegDecoderConfig MpegConfig;

// The twelve fields of a frame header (shared prefix of MpegFrameInfo and MpegFrameJob).
struct MpegHeaderFields {
  int32_t version;          // 1 MPEG-1, 2 MPEG-2, 3 MPEG 2.5
  int32_t layer;            // 1..3
  int32_t crcPresent;       // a 16-bit CRC follows the header
  int32_t bitrateIndex;     // 1..14
  int32_t sampleRateIndex;  // 0..2
  int32_t padding;
  int32_t privateBit;
  int32_t mode;             // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int32_t modeExtension;
  int32_t copyright;
  int32_t original;
  int32_t emphasis;
};

struct MpegFrameInfo : MpegHeaderFields {
  int32_t outChannels;
  int32_t outBits;
  int32_t outSampleRate;
  int32_t bitrate;           // bits per second; 0 when an information header was found
  int32_t frameCount;        // from a "Xing" or "VBRI" header, else 0
  int32_t tagFrameSize;      // bytes of the frame holding that header, else 0
  int32_t byteCount;         // from the information header, else 0
  int32_t frameSizeNoPad;
  int32_t frameSizePad;
  int32_t outBytesPerFrame;  // PCM bytes one frame produces
};

struct MpegFrameJob : MpegHeaderFields {
  int32_t bitrate;           // out: bits per second of this frame
  const uint8_t* frame;      // in: the frame's first header byte
  int32_t size;              // in: bytes available from `frame`; out: bytes of the frame
  void* output;              // in: where the PCM goes
  int32_t outBytes;          // out: PCM bytes written
};

// Resets the configuration (full rate, channels as coded, 16-bit, 24000 Hz) and
// builds every computed table.
void MpegInitDecoder();
// Parses four header bytes into the twelve header fields; 1 when valid, else 0.
int MpegParseHeader(const uint8_t* header, MpegHeaderFields* info);
// Header plus "Xing"/"VBRI" information of the frame at `frame`; `size` (at least 156)
// is the number of bytes readable there. setCurrent 1 also stores the stream's sample
// rate and output bytes per frame as the decoder's current values. 1 or 0.
int MpegGetStreamInfo(const uint8_t* frame, int size, MpegFrameInfo* info, int setCurrent);
// Prepares decoding of the stream whose first frame is at `frame` (`size` data bytes
// from there). 1, or 0 when the stream cannot be decoded.
int MpegDecodeInit(const uint8_t* frame, int size);
// Decodes one frame into job->output. 1 with job->size = the frame's size and
// job->outBytes = the PCM bytes written, or 0 (nothing written).
int MpegDecodeFrame(MpegFrameJob* job);
