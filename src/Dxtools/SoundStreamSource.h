#pragma once
// What a streaming sound buffer reads its music from: a WAV image, an Ogg Vorbis
// decoder or an MPEG audio decoder. The stream asks the source for its PCM format
// and the buffer size it wants, cuts that into three segments of whole units, and
// its refill thread calls Read for one segment at a time.
//
// Threads: after the stream is made only its refill thread calls Read; the main
// thread may call SetLoopTime while the stream plays (sources that keep a loop time
// guard it themselves).
#include <cstdint>

#include "audio/audio.h"

class SoundStreamSource {
 public:
  virtual ~SoundStreamSource() = default;

  // The SoundFileKind this source serves: 0 MPEG audio, 1 WAV, 2 Ogg Vorbis.
  virtual int Kind() const = 0;
  // The PCM the source produces; the stream buffer is made in this format.
  virtual const audio::WaveFormat& Format() const = 0;
  // The stream buffer size the source asks for, in bytes (its own size rule).
  virtual uint32_t BufferBytes() const = 0;
  // Segments are cut to whole multiples of this many bytes: a sample frame for PCM
  // sources, one frame's decoded output for MPEG audio. A multiple of the block
  // align of Format().
  virtual uint32_t SegmentUnit() const { return Format().blockAlign; }
  // True when BufferBytes() holds the whole sound: the stream copies it in once at
  // the start and never refills it.
  virtual bool HoldsWholeSound() const { return false; }
  // Writes exactly `bytes` bytes (a multiple of SegmentUnit()) at `dst`. Past the
  // end of the sound it continues from the loop point when `loop` is set, else it
  // writes silence. Returns the bytes of sound among them (the silence not counted).
  virtual uint32_t Read(uint8_t* dst, uint32_t bytes, int loop) = 0;
  // True when a stream of this source stops itself after the source ran dry (Read
  // gave 0): the segment that got nothing is silenced and the stream stops when the
  // play cursor reaches it. False: it plays the source's silence until stopped.
  virtual bool EndsWhenDry() const { return false; }
  // The loop point in seconds, for sources that loop to one (Ogg Vorbis).
  virtual void SetLoopTime(double seconds) {}
};

// Opens an MPEG audio file as a stream source; null when it cannot be opened or
// parsed. Defined by the MPEG audio decoder.
SoundStreamSource* OpenMpegSource(const char* path);
