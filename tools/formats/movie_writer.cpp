/*
 * Encodes MPEG-1 video, with optional MP2 sound, to a file or a byte vector, and reads a frame
 * number back out of a decoded picture. Both public writers turn their arguments into a Plan and
 * hand it to a Writer, which pulls pictures and samples from callbacks. Write sets up the muxer,
 * then the encoders and their streams, then the output and header, and ends by draining the
 * encoders before the trailer. PixelColour and ReadFrameNumber share one bar layout, so they must
 * change together.
 */
#include "formats/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>

namespace testsupport {
namespace {

// One bar per bit, so a picture shows only the low eight bits of its number and 256 looks like 0.
constexpr int kBars = 8;

struct Rgb {
  int r, g, b;
};

// Between the red and blue quarters, x picks a bar and the bar picks a bit, highest first. At
// width 160, x = 45 falls in bar 2, which tests bit 5, so number 37 (binary 00100101) is white
// there.
Rgb PixelColour(int number, int x, int y, int w, int h) {
  if (y < h / 4) return {255, 0, 0};
  if (y >= h - h / 4) return {0, 0, 255};
  int bar = x * kBars / w;
  bool set = (number >> (kBars - 1 - bar)) & 1;
  return set ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

// BT.601, limited range (what a decoder assumes for an untagged MPEG-1 stream), in
// 8.8 fixed point.
void FillPicture(AVFrame* f, const uint8_t* rgb, int w, int h) {
  // Luma lands in 16..235: white gives ((220 * 255 + 128) >> 8) + 16 = 235. Rows step by linesize,
  // which may exceed the width because of alignment padding.
  for (int y = 0; y < h; ++y) {
    const uint8_t* c = rgb + static_cast<size_t>(y) * w * 3;
    uint8_t* out = f->data[0] + y * f->linesize[0];
    for (int x = 0; x < w; ++x, c += 3) out[x] = static_cast<uint8_t>(((66 * c[0] + 129 * c[1] + 25 * c[2] + 128) >> 8) + 16);
  }
  // Each chroma sample covers a 2x2 block, k walking its four pixels. The shift by 10 removes both
  // the 8 fixed-point bits and the factor of four in the sums. Pure red sums to r = 1020, so v =
  // ((114240 + 512) >> 10) + 128 = 240. This needs even sides, which Write checks.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* u = f->data[1] + y * f->linesize[1];
    uint8_t* v = f->data[2] + y * f->linesize[2];
    for (int x = 0; x < w / 2; ++x) {
      int r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const uint8_t* c = rgb + (static_cast<size_t>(y * 2 + k / 2) * w + x * 2 + k % 2) * 3;
        r += c[0], g += c[1], b += c[2];
      }
      u[x] = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
      v[x] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
    }
  }
}

// What a writer encodes: the stream's shape, where it goes and how it is coded.
struct Plan {
  MovieStreamPlan stream;
  std::string container = "mpeg";
  bool fixedQuality = false;  // quantiser 2 throughout (the test movies), else the bit rate
  bool bitExact = false;
};

// Owns the libav objects of one movie. Write does not reset the members, so each movie needs a new
// Writer, and its early returns leave all freeing to the destructor.
class Writer {
 public:
  // The free functions accept null, so this works from whatever point Write stopped at. The output
  // must be closed before the context holding it is freed.
  ~Writer() {
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    av_frame_free(&vframe_);
    av_frame_free(&aframe_);
    av_packet_free(&pkt_);
    if (out_) {
      if (out_->pb) {
        if (memory_) {
          uint8_t* buf = nullptr;
          avio_close_dyn_buf(out_->pb, &buf);
          av_free(buf);
          out_->pb = nullptr;
        } else {
          avio_closep(&out_->pb);
        }
      }
      avformat_free_context(out_);
    }
  }

  // Into the file at `path`, or into *bytes when `path` is empty.
  bool Write(const std::string& path, const Plan& plan, const MovieFrameFill& pictures, const MovieSoundFill& sound,
             std::vector<uint8_t>* bytes, std::string* error) {
    plan_ = plan;
    const MovieStreamPlan& s = plan.stream;
    if (s.width <= 0 || s.height <= 0 || (s.width | s.height) & 1 || s.frames <= 0 || s.framesPerSecond <= 0)
      return Fail(error, "bad movie plan");
    memory_ = path.empty();
    if (avformat_alloc_output_context2(&out_, nullptr, plan.container.c_str(), memory_ ? nullptr : path.c_str()) < 0)
      return Fail(error, "no muxer " + plan.container);
    if (plan.bitExact) out_->flags |= AVFMT_FLAG_BITEXACT;
    out_->max_delay = 700000;  // 0.7 s of multiplexing delay keeps the video buffer fed
    // A multiplex rate well above the streams' peaks, so no packet waits past its time.
    if (!plan.fixedQuality && plan.container == "mpeg")
      av_opt_set_int(out_->priv_data, "muxrate", static_cast<int64_t>(plan.stream.videoKbps + plan.stream.audioKbps) * 4000, 0);
    pkt_ = av_packet_alloc();
    if (!pkt_ || !OpenVideo(error)) return false;
    // A bare mpeg1video stream has no place for a second stream, so withSound is ignored for it.
    if (s.withSound && plan.container != "mpeg1video" && !OpenAudio(error)) return false;
    if (memory_ ? avio_open_dyn_buf(&out_->pb) < 0 : avio_open(&out_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
      return Fail(error, "cannot create " + (memory_ ? std::string("the movie in memory") : path));
    // The streams must exist by now. Writing the header may replace their time bases, which is why
    // Encode rescales each packet.
    if (avformat_write_header(out_, nullptr) < 0) return Fail(error, "header");

    const int64_t totalSamples = static_cast<int64_t>(s.frames) * s.sampleRate / s.framesPerSecond;
    std::vector<uint8_t> rgb(static_cast<size_t>(s.width) * s.height * 3);
    int frame = 0;
    int64_t sample = 0;
    for (;;) {
      bool videoLeft = frame < s.frames;
      bool audioLeft = audio_ && sample < totalSamples;
      if (!videoLeft && !audioLeft) break;
      // Whichever stream is behind in time goes next, so the muxer sees them interleaved.
      bool takeVideo = videoLeft && (!audioLeft || static_cast<double>(frame) / s.framesPerSecond <=
                                                       static_cast<double>(sample) / s.sampleRate);
      // With 30 pictures per second, 44100 Hz and 1152 samples a block, frame 0 wins the tie at
      // time 0, then two sound blocks go (up to 0.052 s), then frame 1 (0.033 s).
      if (takeVideo) {
        // The encoder may still hold a reference to the previous picture, so the buffer must be
        // unshared before it is overwritten.
        if (av_frame_make_writable(vframe_) < 0) return Fail(error, "frame");
        pictures(frame, rgb.data());
        FillPicture(vframe_, rgb.data(), s.width, s.height);
        vframe_->pts = frame;
        if (plan.fixedQuality) vframe_->quality = FF_QP2LAMBDA * 2;
        if (!Encode(video_, vstream_, vframe_, error)) return false;
        ++frame;
      } else {
        if (!EncodeSound(sound, &sample, totalSamples, error)) return false;
      }
    }
    // A null frame drains the encoder; without it, pictures held back for B-frame reordering would
    // be lost.
    if (!Encode(video_, vstream_, nullptr, error)) return false;
    if (audio_ && !Encode(audio_, astream_, nullptr, error)) return false;
    if (av_write_trailer(out_) < 0) return Fail(error, "trailer");
    // The bytes are complete only after the trailer. Closing hands over the buffer, and clearing
    // pb keeps the destructor from closing it twice.
    if (memory_) {
      uint8_t* buf = nullptr;
      int size = avio_close_dyn_buf(out_->pb, &buf);
      out_->pb = nullptr;
      bytes->assign(buf, buf + std::max(size, 0));
      av_free(buf);
    }
    return true;
  }

 private:
  static bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
  }

  bool OpenVideo(std::string* error) {
    const MovieStreamPlan& s = plan_.stream;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return Fail(error, "no MPEG-1 video encoder");
    vstream_ = avformat_new_stream(out_, nullptr);
    video_ = avcodec_alloc_context3(codec);
    if (!vstream_ || !video_) return Fail(error, "video stream");
    video_->width = s.width;
    video_->height = s.height;
    video_->time_base = AVRational{1, s.framesPerSecond};
    video_->framerate = AVRational{s.framesPerSecond, 1};
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->gop_size = s.gopSize;
    video_->max_b_frames = s.maxBFrames;
    video_->thread_count = 1;
    if (plan_.bitExact) video_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (plan_.fixedQuality) {
      video_->flags |= AV_CODEC_FLAG_QSCALE;
      video_->global_quality = FF_QP2LAMBDA * 2;
      video_->rc_buffer_size = 4 * 1024 * 1024;
      video_->rc_max_rate = 20 * 1000 * 1000;
      video_->bit_rate = 8 * 1000 * 1000;
    } else {
      video_->bit_rate = static_cast<int64_t>(s.videoKbps) * 1000;
      // The peak is twice the average and the buffer holds one second of the average: 1200 kbps
      // gives a 2400 kbps peak and a buffer of 1200000 bits.
      video_->rc_max_rate = video_->bit_rate * 2;
      video_->rc_buffer_size = static_cast<int>(video_->bit_rate);
    }
    // Containers that keep codec headers in the file header need this flag, and it only takes
    // effect if set before avcodec_open2.
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(video_, codec, nullptr) < 0) return Fail(error, "open video encoder");
    if (avcodec_parameters_from_context(vstream_->codecpar, video_) < 0) return Fail(error, "video parameters");
    vstream_->time_base = video_->time_base;
    vframe_ = av_frame_alloc();
    if (!vframe_) return Fail(error, "frame");
    vframe_->format = video_->pix_fmt;
    vframe_->width = s.width;
    vframe_->height = s.height;
    if (av_frame_get_buffer(vframe_, 0) < 0) return Fail(error, "frame buffer");
    return true;
  }

  bool OpenAudio(std::string* error) {
    const MovieStreamPlan& s = plan_.stream;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return Fail(error, "no MP2 encoder");
    astream_ = avformat_new_stream(out_, nullptr);
    audio_ = avcodec_alloc_context3(codec);
    if (!astream_ || !audio_) return Fail(error, "audio stream");
    audio_->sample_fmt = AV_SAMPLE_FMT_S16;
    audio_->sample_rate = s.sampleRate;
    av_channel_layout_default(&audio_->ch_layout, s.channels);
    audio_->bit_rate = static_cast<int64_t>(s.audioKbps) * 1000;
    audio_->time_base = AVRational{1, s.sampleRate};
    audio_->thread_count = 1;
    if (plan_.bitExact) audio_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(audio_, codec, nullptr) < 0) return Fail(error, "open audio encoder");
    if (avcodec_parameters_from_context(astream_->codecpar, audio_) < 0) return Fail(error, "audio parameters");
    astream_->time_base = audio_->time_base;
    aframe_ = av_frame_alloc();
    if (!aframe_) return Fail(error, "frame");
    aframe_->format = audio_->sample_fmt;
    aframe_->nb_samples = audio_->frame_size;
    aframe_->sample_rate = audio_->sample_rate;
    if (av_channel_layout_copy(&aframe_->ch_layout, &audio_->ch_layout) < 0) return Fail(error, "layout");
    if (av_frame_get_buffer(aframe_, 0) < 0) return Fail(error, "frame buffer");
    return true;
  }

  // Encodes one block of the encoder's fixed size, zeroed first so that a short last block or an
  // empty callback gives silence. For 66150 samples in blocks of 1152, the 58th block takes 486
  // real samples and pads the rest. *sample still advances by a whole block, which carries it past
  // the total and ends the loop in Write.
  bool EncodeSound(const MovieSoundFill& sound, int64_t* sample, int64_t total, std::string* error) {
    if (av_frame_make_writable(aframe_) < 0) return Fail(error, "frame");
    auto* out = reinterpret_cast<int16_t*>(aframe_->data[0]);
    const int channels = plan_.stream.channels;
    const int n = aframe_->nb_samples;
    const int64_t left = std::max<int64_t>(0, total - *sample);
    const int take = static_cast<int>(std::min<int64_t>(n, left));
    std::fill(out, out + static_cast<size_t>(n) * channels, static_cast<int16_t>(0));
    if (take > 0 && sound) sound(*sample, take, out);
    aframe_->pts = *sample;
    *sample += n;
    return Encode(audio_, astream_, aframe_, error);
  }

  // Sends one frame, or null to drain, and writes every packet that is ready. One frame may yield
  // none or several, so EAGAIN (more input wanted) and EOF (fully drained) both count as success.
  // Rescaling turns pts 1 at 30 frames per second into 3000 on a 1/90000 stream base.
  bool Encode(AVCodecContext* enc, AVStream* st, AVFrame* frame, std::string* error) {
    if (avcodec_send_frame(enc, frame) < 0) return Fail(error, "encode");
    for (;;) {
      int r = avcodec_receive_packet(enc, pkt_);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return Fail(error, "encode");
      av_packet_rescale_ts(pkt_, enc->time_base, st->time_base);
      pkt_->stream_index = st->index;
      if (av_interleaved_write_frame(out_, pkt_) < 0) return Fail(error, "write");
    }
  }

  Plan plan_;
  bool memory_ = false;
  AVFormatContext* out_ = nullptr;
  AVStream* vstream_ = nullptr;
  AVStream* astream_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVFrame* vframe_ = nullptr;
  AVFrame* aframe_ = nullptr;
  AVPacket* pkt_ = nullptr;
};

const uint8_t* Pixel(const uint8_t* bgra, int pitch, int x, int y) { return bgra + y * pitch + x * 4; }

}  // namespace

bool WriteTestMovie(const std::string& path, const MoviePlan& plan, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  Plan p;
  p.stream.width = plan.width;
  p.stream.height = plan.height;
  p.stream.framesPerSecond = plan.framesPerSecond;
  p.stream.frames = plan.frames;
  p.stream.gopSize = plan.gopSize;
  p.stream.maxBFrames = plan.maxBFrames;
  p.stream.withSound = plan.withSound;
  p.stream.sampleRate = plan.sampleRate;
  p.stream.channels = plan.channels;
  p.stream.audioKbps = 192;
  p.container = plan.container;
  p.fixedQuality = true;
  // Every frame shows its number as bars.
  auto bars = [&](int frame, uint8_t* rgb) {
    for (int y = 0; y < plan.height; ++y) {
      for (int x = 0; x < plan.width; ++x) {
        Rgb c = PixelColour(plan.firstNumber + frame, x, y, plan.width, plan.height);
        uint8_t* px = rgb + (static_cast<size_t>(y) * plan.width + x) * 3;
        px[0] = static_cast<uint8_t>(c.r), px[1] = static_cast<uint8_t>(c.g), px[2] = static_cast<uint8_t>(c.b);
      }
    }
  };
  // The phase comes from the absolute sample index, so the tone runs on without clicks between
  // blocks. A level of 0.5 peaks at 16384, the same in every channel.
  auto tone = [&](int64_t first, int count, int16_t* out) {
    for (int i = 0; i < count; ++i) {
      double v = plan.toneLevel * std::sin(2.0 * M_PI * plan.toneHz * static_cast<double>(first + i) / plan.sampleRate);
      for (int c = 0; c < plan.channels; ++c) out[i * plan.channels + c] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
  };
  Writer w;
  return w.Write(path, p, bars, tone, nullptr, error);
}

// An empty path selects memory output, so bytes must not be null. The container stays at the Plan
// default, and the bit rate, not a fixed quantiser, governs quality.
bool WriteMovie(const MovieStreamPlan& plan, const MovieFrameFill& pictures, const MovieSoundFill& sound,
                std::vector<uint8_t>* bytes, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  Plan p;
  p.stream = plan;
  p.bitExact = true;
  Writer w;
  return w.Write("", p, pictures, sound, bytes, error);
}

// Samples the centre of each bar on the middle row, far from edges blurred by compression; at
// width 160 that is x = 10, 30, up to 150. The gap between the two grey thresholds makes a
// doubtful bar fail the whole reading instead of giving a wrong number.
int ReadFrameNumber(const uint8_t* bgra, int pitch, int width, int height) {
  int number = 0;
  const int y = height / 2;
  for (int bar = 0; bar < kBars; ++bar) {
    int x = (2 * bar + 1) * width / (2 * kBars);
    const uint8_t* p = Pixel(bgra, pitch, x, y);
    int level = (p[0] + p[1] + p[2]) / 3;
    int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    if (spread > 60) return -1;  // a colour, not a bar
    if (level > 192) {
      number |= 1 << (kBars - 1 - bar);
    } else if (level > 64) {
      return -1;  // neither white nor black
    }
  }
  return number;
}

// The margins absorb the colour error of limited-range, lossy coding; byte 2 is red in BGRA order.
bool IsRedPixel(const uint8_t* bgra, int pitch, int x, int y) {
  const uint8_t* p = Pixel(bgra, pitch, x, y);
  return p[2] > 200 && p[1] < 60 && p[0] < 60;
}

bool IsBluePixel(const uint8_t* bgra, int pitch, int x, int y) {
  const uint8_t* p = Pixel(bgra, pitch, x, y);
  return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

}  // namespace testsupport
