/*
 * Opens a movie file with FFmpeg and delivers its decoded pictures and 16-bit stereo sound, timed
 * from the start of the video. Open picks the streams, opens their decoders and reads the whole
 * file once through a second context to learn where the movie begins and ends. Next then drains
 * the decoders before it reads another packet, until both are empty after the file's end. A seek
 * has to reset decoders, resampler and counters together, or old state would leak into the new
 * position. PictureConverter is separate and turns a decoded frame into BGRA pixels.
 */
#include "movie/media_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <limits>

namespace movie {
namespace {

// Containers a movie may come in. Everything else (playlists, image sequences,
// concatenation lists and the like, which name further files or addresses) is
// refused.
constexpr const char* kContainers = "mpeg,mpegvideo,mpegts,m4v,avi,asf,mov,matroska,ogg";
constexpr int kMaxSide = 4096;

// Bare video streams: their demuxers guess times in decoding order.
bool IsBareStream(const char* name) {
  return std::strcmp(name, "mpegvideo") == 0 || std::strcmp(name, "m4v") == 0;
}
constexpr AVRational kMediaBase{1, static_cast<int>(kUnitsPerSecond)};
constexpr int kReadRetries = 100;

MediaTime ToMedia(int64_t ts, AVRational tb) {
  // Rounds towards minus infinity, so a converted time is never later than the exact one, negative
  // times included.
  return av_rescale_q_rnd(ts, tb, kMediaBase, AV_ROUND_DOWN);
}

int64_t ToSamples(MediaTime t) {
  // Round towards minus infinity so times before 0 stay before sample 0.
  __int128 n = static_cast<__int128>(t) * kAudioRate;
  __int128 q = n / kUnitsPerSecond;
  if (n % kUnitsPerSecond < 0) --q;
  return static_cast<int64_t>(q);
}

uint64_t LayoutKey(const AVChannelLayout& l) {
  return (static_cast<uint64_t>(l.nb_channels) << 56) ^ (static_cast<uint64_t>(l.order) << 48) ^
         (l.order == AV_CHANNEL_ORDER_NATIVE ? l.u.mask : 0);
}

}  // namespace

MediaSource::~MediaSource() {
  swr_free(&swr_);
  av_frame_free(&frame_);
  av_frame_free(&soundFrame_);
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_close_input(&fmt_);
}

bool MediaSource::OpenContext(AVFormatContext** out) const {
  AVFormatContext* ctx = avformat_alloc_context();
  if (!ctx) return false;
  // FFmpeg frees this string along with the context, so it has to be a copy made by its own
  // allocator.
  ctx->format_whitelist = av_strdup(kContainers);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int r = avformat_open_input(&ctx, url_.c_str(), nullptr, &options);  // frees ctx on failure
  av_dict_free(&options);
  if (r < 0) return false;
  if (avformat_find_stream_info(ctx, nullptr) < 0) {
    avformat_close_input(&ctx);
    return false;
  }
  *out = ctx;
  return true;
}

bool MediaSource::OpenDecoder(int stream, AVCodecContext** out) const {
  const AVStream* st = fmt_->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) return false;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return false;
  if (avcodec_parameters_to_context(ctx, st->codecpar) < 0) {
    avcodec_free_context(&ctx);
    return false;
  }
  // The decoder needs the packets' time base to work out timestamps for its frames.
  ctx->pkt_timebase = st->time_base;
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return false;
  }
  *out = ctx;
  return true;
}

host::Result MediaSource::Open(const std::string& nativePath, bool withAudio) {
  // Nothing is logged: a damaged movie is reported through results and events.
  av_log_set_level(AV_LOG_QUIET);
  // The "file:" prefix keeps any colon or protocol-like text in the name literal.
  url_ = "file:" + nativePath;
  if (!OpenContext(&fmt_)) return host::kResultFail;

  videoIndex_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // Failures from here on leave what was opened in the members; the destructor frees it.
  if (videoIndex_ < 0) return host::kResultFail;
  AVStream* vst = fmt_->streams[videoIndex_];
  // A cover image in a sound file is listed as a video stream, but it is no movie.
  if (vst->disposition & AV_DISPOSITION_ATTACHED_PIC) return host::kResultFail;
  if (!OpenDecoder(videoIndex_, &video_)) return host::kResultFail;
  width_ = video_->width;
  height_ = video_->height;
  if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide) return host::kResultFail;

  AVRational rate = vst->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = vst->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    avgFrameTime_ = av_rescale(kUnitsPerSecond, rate.den, rate.num);
    // The length of one frame in the stream's ticks: at 25 frames per second and a 1/90000 time
    // base it is 90000 / 25 = 3600.
    frameDurationTs_ = av_rescale_q(1, av_inv_q(rate), vst->time_base);
  }

  if (withAudio) {
    audioIndex_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    if (audioIndex_ >= 0 && !OpenDecoder(audioIndex_, &audio_)) audioIndex_ = -1;
  }
  for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
    if (static_cast<int>(i) != videoIndex_ && static_cast<int>(i) != audioIndex_)
      fmt_->streams[i]->discard = AVDISCARD_ALL;
  }

  // Has to follow the choice of streams and the frame rate, which the scan uses. A movie with no
  // measurable length is refused.
  if (!ScanTimes() || duration_ <= 0) return host::kResultFail;
  countFrames_ = IsBareStream(fmt_->iformat->name) && frameDurationTs_ > 0;

  frame_ = av_frame_alloc();
  soundFrame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !soundFrame_ || !packet_) return host::kResultOutOfMemory;
  return host::kResultOk;
}

// The duration comes from the packets themselves: container estimates of MPEG
// files are often tens of milliseconds off, and the end must be exact.
bool MediaSource::ScanTimes() {
  AVFormatContext* scan = nullptr;
  if (!OpenContext(&scan)) return false;
  // Finds the same stream in the scan context by id and type, since stream numbers may differ
  // between two openings of one file.
  auto match = [&](int index) {
    if (index < 0) return -1;
    const AVStream* want = fmt_->streams[index];
    for (unsigned i = 0; i < scan->nb_streams; ++i) {
      const AVStream* st = scan->streams[i];
      if (st->id == want->id && st->codecpar->codec_type == want->codecpar->codec_type) return static_cast<int>(i);
    }
    return -1;
  };
  const int sv = match(videoIndex_);
  const int sa = match(audioIndex_);
  for (unsigned i = 0; i < scan->nb_streams; ++i) {
    if (static_cast<int>(i) != sv && static_cast<int>(i) != sa) scan->streams[i]->discard = AVDISCARD_ALL;
  }

  // The smallest value marks that no time was seen, so std::max needs no special case; the minimum
  // does.
  constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
  int64_t videoCount = 0, minVideoPts = kNone, maxVideoEnd = kNone, audioEnd = kNone;
  bool videoLacksPts = false;
  AVPacket* p = av_packet_alloc();
  if (!p) {
    avformat_close_input(&scan);
    return false;
  }
  int retries = 0;
  for (;;) {
    int r = av_read_frame(scan, p);
    if (r == AVERROR(EAGAIN) && ++retries < kReadRetries) continue;
    if (r < 0) break;
    if (p->stream_index == sv) {
      ++videoCount;
      int64_t dur = p->duration > 0 ? p->duration : frameDurationTs_;
      if (p->pts != AV_NOPTS_VALUE) {
        // Packets come in decoding order, so the earliest and latest pictures can be anywhere
        // among them.
        minVideoPts = minVideoPts == kNone ? p->pts : std::min(minVideoPts, p->pts);
        maxVideoEnd = std::max(maxVideoEnd, p->pts + dur);
      } else {
        videoLacksPts = true;
        if (p->dts != AV_NOPTS_VALUE) maxVideoEnd = std::max(maxVideoEnd, p->dts + dur);
      }
    } else if (p->stream_index == sa) {
      int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
      if (t != AV_NOPTS_VALUE) audioEnd = std::max(audioEnd, t + std::max<int64_t>(p->duration, 0));
    }
    av_packet_unref(p);
  }
  av_packet_free(&p);
  const AVRational scanAudioBase = sa >= 0 ? scan->streams[sa]->time_base : AVRational{1, 1};
  const AVRational scanVideoBase = sv >= 0 ? scan->streams[sv]->time_base : AVRational{1, 1};
  avformat_close_input(&scan);
  if (videoCount == 0) return false;

  const AVStream* vst = fmt_->streams[videoIndex_];
  const AVRational vtb = vst->time_base;
  auto toVideoBase = [&](int64_t ts) { return av_rescale_q(ts, scanVideoBase, vtb); };
  // The origin is the zero point for the times given out: the stream's start time, else the
  // earliest timestamp, else 0.
  if (vst->start_time != AV_NOPTS_VALUE) {
    videoOriginTs_ = vst->start_time;
  } else if (minVideoPts != kNone) {
    videoOriginTs_ = toVideoBase(minVideoPts);
  } else {
    videoOriginTs_ = 0;
  }
  originMedia_ = ToMedia(videoOriginTs_, vtb);

  int64_t videoEnd = maxVideoEnd == kNone ? kNone : toVideoBase(maxVideoEnd);
  // Frames of a constant-rate stream whose times the container leaves out
  // (reordered MPEG frames) still each last one frame.
  if (videoLacksPts && frameDurationTs_ > 0)
    videoEnd = std::max(videoEnd, videoOriginTs_ + videoCount * frameDurationTs_);
  // When timestamps are missing, 250 pictures of 3600 ticks at 1/90000 put videoEnd at least
  // 900000 ticks past the origin, which makes ten seconds.
  MediaTime end = videoEnd == kNone ? 0 : av_rescale_q_rnd(videoEnd - videoOriginTs_, vtb, kMediaBase, AV_ROUND_DOWN);
  // Sound that outlasts the pictures extends the movie; its end is measured from the video origin
  // too.
  if (audioEnd != kNone) end = std::max(end, ToMedia(audioEnd, scanAudioBase) - originMedia_);
  duration_ = end;
  return true;
}

// Readies everything for packets from a new position. Flushing also lifts the drained state that
// the null packets in Next put the decoders in, so a source can be replayed after its end.
void MediaSource::ResetStreams() {
  if (video_) avcodec_flush_buffers(video_);
  if (audio_) avcodec_flush_buffers(audio_);
  swr_free(&swr_);
  swrInRate_ = 0;
  swrInFormat_ = -1;
  swrInLayoutKey_ = 0;
  haveNextSample_ = false;
  haveLastVideoTs_ = false;
  endPhase_ = 0;
  videoDrained_ = false;
  audioDrained_ = false;
}

MediaSource::SeekResult MediaSource::SeekToStart() {
  ResetStreams();
  // Byte 0 needs no timestamps or index, so it is tried first where the format permits it.
  if (!(fmt_->iformat->flags & AVFMT_NO_BYTE_SEEK) &&
      avformat_seek_file(fmt_, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) >= 0)
    return SeekResult::kAtStart;
  int64_t start = fmt_->streams[videoIndex_]->start_time;
  if (start == AV_NOPTS_VALUE) start = 0;
  if (avformat_seek_file(fmt_, videoIndex_, std::numeric_limits<int64_t>::min(), start, start, 0) >= 0)
    return SeekResult::kAtStart;
  return SeekResult::kFailed;
}

MediaSource::SeekResult MediaSource::SeekBefore(MediaTime time) {
  // Counted times are right only when counting starts at the first picture, so such streams go
  // back to the beginning whatever time is asked for.
  if (time <= 0 || countFrames_ || (fmt_->iformat->flags & AVFMT_NOTIMESTAMPS)) return SeekToStart();
  ResetStreams();
  const AVRational vtb = fmt_->streams[videoIndex_]->time_base;
  int64_t ts = videoOriginTs_ + av_rescale_q_rnd(time, kMediaBase, vtb, AV_ROUND_DOWN);
  // The target is also the upper limit, so the seek lands at or before it, usually on a key frame.
  // Next may then give pictures earlier than the time asked for.
  if (avformat_seek_file(fmt_, videoIndex_, std::numeric_limits<int64_t>::min(), ts, ts, 0) >= 0)
    return SeekResult::kAtTime;
  return SeekToStart();
}

MediaSource::Item MediaSource::ReceivePicture(Decoded* out) {
  if (videoDrained_) return Item::kEnd;
  int r = avcodec_receive_frame(video_, frame_);
  if (r == AVERROR_EOF) {
    videoDrained_ = true;
    return Item::kEnd;
  }
  if (r < 0) return Item::kEnd;  // needs input (or a broken frame, skipped)
  const AVRational vtb = fmt_->streams[videoIndex_]->time_base;
  int64_t ts = frame_->best_effort_timestamp;
  if (countFrames_) {
    // A bare stream's times are guesses in decoding order: count pictures instead.
    ts = haveLastVideoTs_ ? lastVideoTs_ + frameDurationTs_ : videoOriginTs_;
  } else if (ts == AV_NOPTS_VALUE) {
    ts = haveLastVideoTs_ ? lastVideoTs_ + frameDurationTs_ : videoOriginTs_;
  }
  lastVideoTs_ = ts;
  haveLastVideoTs_ = true;
  // Lent, not handed over: the next receive call reuses frame_, so the picture must be used or
  // copied before Next is called again.
  out->picture = frame_;
  out->time = av_rescale_q_rnd(ts - videoOriginTs_, vtb, kMediaBase, AV_ROUND_DOWN);
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
  out->key = frame_->pict_type == AV_PICTURE_TYPE_I || (frame_->flags & AV_FRAME_FLAG_KEY);
#else
  out->key = frame_->pict_type == AV_PICTURE_TYPE_I || frame_->key_frame;
#endif
  return Item::kPicture;
}

bool MediaSource::ResampleInto(const AVFrame* f) {
  uint64_t key = LayoutKey(f->ch_layout);
  // The resampler is rebuilt only when the input changes, as it keeps samples between frames and a
  // rebuild discards them.
  if (!swr_ || f->sample_rate != swrInRate_ || f->format != swrInFormat_ || key != swrInLayoutKey_) {
    swr_free(&swr_);
    AVChannelLayout in{};
    // An unspecified or invalid layout is replaced by the default one for its channel count, so a
    // plain two-channel sound is taken as stereo.
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&f->ch_layout) == 0) {
      av_channel_layout_default(&in, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 1);
    } else if (av_channel_layout_copy(&in, &f->ch_layout) < 0) {
      return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int r = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &in,
                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    // A mono sound goes to both sides at its own level.
    const double bothSides[2] = {1.0, 1.0};
    if (r >= 0 && in.nb_channels == 1) r = swr_set_matrix(swr_, bothSides, 1);
    av_channel_layout_uninit(&in);
    if (r < 0 || swr_init(swr_) < 0) {
      swr_free(&swr_);
      return false;
    }
    swrInRate_ = f->sample_rate;
    swrInFormat_ = f->format;
    swrInLayoutKey_ = key;
  }
  // An upper bound that includes samples held from earlier frames. The buffer is cut to the real
  // count after the conversion.
  int room = swr_get_out_samples(swr_, f->nb_samples);
  if (room <= 0) {
    sound_.clear();
    return true;
  }
  sound_.resize(static_cast<size_t>(room) * kAudioChannels);
  uint8_t* dst = reinterpret_cast<uint8_t*>(sound_.data());
  int n = swr_convert(swr_, &dst, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
  sound_.resize(n > 0 ? static_cast<size_t>(n) * kAudioChannels : 0);
  return n >= 0;
}

MediaSource::Item MediaSource::ReceiveSound(Decoded* out) {
  // A frame may resample to nothing (the resampler's delay); take the next then.
  for (int guard = 0; guard < 64 && !audioDrained_; ++guard) {
    int r = avcodec_receive_frame(audio_, soundFrame_);
    sound_.clear();
    if (r == AVERROR_EOF) {
      audioDrained_ = true;
      if (swr_) {  // what the resampler still holds
        int room = swr_get_out_samples(swr_, 0);
        if (room > 0) {
          sound_.resize(static_cast<size_t>(room) * kAudioChannels);
          uint8_t* dst = reinterpret_cast<uint8_t*>(sound_.data());
          int n = swr_convert(swr_, &dst, room, nullptr, 0);
          sound_.resize(n > 0 ? static_cast<size_t>(n) * kAudioChannels : 0);
        }
      }
    } else if (r < 0) {
      return Item::kEnd;
    } else {
      // Only the first frame after a reset is placed by timestamp. Later ones follow by sample
      // count, so rounding leaves no gaps or overlaps between them.
      if (!haveNextSample_) {
        int64_t ts = soundFrame_->best_effort_timestamp;
        nextSample_ = ts == AV_NOPTS_VALUE
                          ? 0
                          : ToSamples(ToMedia(ts, fmt_->streams[audioIndex_]->time_base) - originMedia_);
        haveNextSample_ = true;
      }
      bool ok = ResampleInto(soundFrame_);
      av_frame_unref(soundFrame_);
      if (!ok) continue;  // a frame the resampler cannot take is skipped
    }
    if (sound_.empty()) continue;
    out->sound = sound_.data();
    out->soundFrames = static_cast<int>(sound_.size() / kAudioChannels);
    out->soundStart = nextSample_;
    // If a block starts at 1000 and has 512 frames, the next starts at 1512.
    nextSample_ += out->soundFrames;
    return Item::kSound;
  }
  return Item::kEnd;
}

MediaSource::Item MediaSource::Next(Decoded* out) {
  *out = Decoded{};
  int retries = 0;
  for (;;) {
    // What is ready is taken out before more is read, so the decoders have room for the next
    // packet.
    if (ReceivePicture(out) == Item::kPicture) return Item::kPicture;
    if (audio_ && ReceiveSound(out) == Item::kSound) return Item::kSound;
    if (endPhase_ == 1) {
      if (videoDrained_ && (!audio_ || audioDrained_)) {
        endPhase_ = 2;
      } else {
        // A decoder that reported neither a frame nor its end has nothing more.
        videoDrained_ = audioDrained_ = true;
        continue;
      }
    }
    if (endPhase_ == 2) return Item::kEnd;

    int r = av_read_frame(fmt_, packet_);
    if (r == AVERROR(EAGAIN) && ++retries < kReadRetries) continue;
    if (r < 0) {
      // A null packet tells a decoder that no more input comes, so it releases the frames held
      // back for reordering.
      avcodec_send_packet(video_, nullptr);
      if (audio_) avcodec_send_packet(audio_, nullptr);
      endPhase_ = 1;
      // A read error is reported once; endPhase_ is already 1, so later calls give out the
      // remaining frames and then the end.
      if (r != AVERROR_EOF) {
        out->error = r;
        return Item::kError;
      }
      continue;
    }
    retries = 0;
    // A packet the decoder refuses (damaged data) is skipped.
    if (packet_->stream_index == videoIndex_) {
      avcodec_send_packet(video_, packet_);
    } else if (audio_ && packet_->stream_index == audioIndex_) {
      avcodec_send_packet(audio_, packet_);
    }
    av_packet_unref(packet_);
  }
}

PictureConverter::~PictureConverter() { sws_freeContext(sws_); }

bool PictureConverter::Convert(const AVFrame* f, int width, int height, uint8_t* dst) {
  if (f->width <= 0 || f->height <= 0 || f->format < 0 || width <= 0 || height <= 0) return false;
  // Returns the same context while sizes and format stay equal, and otherwise frees it and makes a
  // new one.
  sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), width, height,
                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) return false;
  // The caller's dst must hold width * 4 bytes for each of height rows without padding; a row of
  // 640 pixels takes 2560.
  uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
  int pitches[4] = {width * 4, 0, 0, 0};
  return sws_scale(sws_, f->data, f->linesize, 0, f->height, planes, pitches) == height;
}

}  // namespace movie
