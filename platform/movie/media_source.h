#pragma once
// The FFmpeg side of a movie: demuxing, decoding, seeking and conversion. Used
// by one thread at a time (the movie's decoder thread after Open).
#include <cstdint>
#include <string>
#include <vector>

#include "host/result.h"
#include "movie/movie.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace movie {

class MediaSource {
 public:
  MediaSource() = default;
  ~MediaSource();
  MediaSource(const MediaSource&) = delete;
  MediaSource& operator=(const MediaSource&) = delete;

  // Opens a native file path. kResultOk or kResultFail.
  host::Result Open(const std::string& nativePath, bool withAudio);

  int width() const { return width_; }
  int height() const { return height_; }
  bool hasAudio() const { return audio_ != nullptr; }
  MediaTime averageFrameTime() const { return avgFrameTime_; }
  MediaTime duration() const { return duration_; }

  // One decoded item.
  enum class Item { kPicture, kSound, kEnd, kError };
  struct Decoded {
    AVFrame* picture = nullptr;  // owned by the source, valid until the next call
    MediaTime time = 0;
    bool key = false;
    const int16_t* sound = nullptr;  // interleaved stereo at kAudioRate
    int soundFrames = 0;
    int64_t soundStart = 0;          // sample index (kAudioRate) of the first frame
    int error = 0;
  };
  // Reads and decodes until an item is ready.
  Item Next(Decoded* out);

  // Moves the demuxer to a point at or before `time` (to the file's start when
  // the file has no usable timestamps or the seek fails) and flushes the
  // decoders. Says where it went.
  enum class SeekResult { kFailed, kAtTime, kAtStart };
  SeekResult SeekBefore(MediaTime time);
  SeekResult SeekToStart();

 private:
  bool OpenContext(AVFormatContext** ctx) const;
  bool OpenDecoder(int stream, AVCodecContext** ctx) const;
  bool ScanTimes();
  Item ReceivePicture(Decoded* out);
  Item ReceiveSound(Decoded* out);
  bool ResampleInto(const AVFrame* frame);
  void ResetStreams();

  std::string url_;
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVFrame* frame_ = nullptr;       // the last decoded picture
  AVFrame* soundFrame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwrContext* swr_ = nullptr;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  int width_ = 0;
  int height_ = 0;
  MediaTime avgFrameTime_ = 0;
  MediaTime duration_ = 0;
  int64_t videoOriginTs_ = 0;    // video stream time of media time 0
  int64_t frameDurationTs_ = 0;  // one frame in video stream time, 0 when unknown
  MediaTime originMedia_ = 0;    // videoOriginTs_ in media time
  int64_t lastVideoTs_ = 0;
  bool haveLastVideoTs_ = false;
  bool countFrames_ = false;     // picture times by count (bare streams)
  // Sound resampling state.
  int swrInRate_ = 0;
  int swrInFormat_ = -1;
  uint64_t swrInLayoutKey_ = 0;
  int64_t nextSample_ = 0;
  bool haveNextSample_ = false;
  std::vector<int16_t> sound_;
  // Where decoding stands: 0 reading packets, 1 draining at end, 2 drained.
  int endPhase_ = 0;
  bool videoDrained_ = false;
  bool audioDrained_ = false;
};

// Turns decoded pictures into top-down BGRA of one fixed size, scaling any
// picture of another size to it.
class PictureConverter {
 public:
  PictureConverter() = default;
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;
  bool Convert(const AVFrame* picture, int width, int height, uint8_t* dst);

 private:
  SwsContext* sws_ = nullptr;
};

}  // namespace movie
