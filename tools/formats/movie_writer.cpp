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

constexpr int kBars = 8;

struct Rgb {
  int r, g, b;
};

Rgb PixelColour(int number, int x, int y, int w, int h) {
  if (y < h / 4) return {255, 0, 0};
  if (y >= h - h / 4) return {0, 0, 255};
  int bar = x * kBars / w;
  bool set = (number >> (kBars - 1 - bar)) & 1;
  return set ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

uint8_t Clamp8(double v) {
  long r = std::lround(v);
  return static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

// BT.601, limited range: what a decoder assumes for an untagged MPEG-1 stream.
void FillPicture(AVFrame* f, int number, int w, int h, const std::vector<uint8_t>* painted) {
  auto colour = [&](int x, int y) {
    if (!painted) return PixelColour(number, x, y, w, h);
    const uint8_t* p = painted->data() + (static_cast<size_t>(y) * w + x) * 3;
    return Rgb{p[0], p[1], p[2]};
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb c = colour(x, y);
      f->data[0][y * f->linesize[0] + x] =
          Clamp8(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255.0);
    }
  }
  for (int y = 0; y < h / 2; ++y) {
    for (int x = 0; x < w / 2; ++x) {
      Rgb c = colour(x * 2, y * 2);
      f->data[1][y * f->linesize[1] + x] =
          Clamp8(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255.0);
      f->data[2][y * f->linesize[2] + x] =
          Clamp8(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255.0);
    }
  }
}

class Writer {
 public:
  ~Writer() {
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    av_frame_free(&vframe_);
    av_frame_free(&aframe_);
    av_packet_free(&pkt_);
    if (out_) {
      if (out_->pb) avio_closep(&out_->pb);
      avformat_free_context(out_);
    }
  }

  bool Write(const std::string& path, const MovieSpec& s, std::string* error) {
    spec_ = s;
    if (s.width <= 0 || s.height <= 0 || (s.width | s.height) & 1 || s.frames <= 0 ||
        s.framesPerSecond <= 0)
      return Fail(error, "bad movie plan");
    if (avformat_alloc_output_context2(&out_, nullptr, s.container.c_str(), path.c_str()) < 0)
      return Fail(error, "no muxer " + s.container);
    pkt_ = av_packet_alloc();
    if (!pkt_ || !OpenVideo(error)) return false;
    if (s.withSound && s.container != "mpeg1video" && !OpenAudio(error)) return false;
    if (avio_open(&out_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot create " + path);
    if (avformat_write_header(out_, nullptr) < 0) return Fail(error, "header");

    const int64_t totalSamples = static_cast<int64_t>(s.frames) * s.sampleRate / s.framesPerSecond;
    int frame = 0;
    int64_t sample = 0;
    for (;;) {
      bool videoLeft = frame < s.frames;
      bool audioLeft = audio_ && sample < totalSamples;
      if (!videoLeft && !audioLeft) break;
      // Whichever stream is behind in time goes next, so the muxer sees them interleaved.
      bool takeVideo = videoLeft && (!audioLeft || static_cast<double>(frame) / s.framesPerSecond <=
                                                       static_cast<double>(sample) / s.sampleRate);
      if (takeVideo) {
        if (av_frame_make_writable(vframe_) < 0) return Fail(error, "frame");
        std::vector<uint8_t> painted;
        if (s.painter) {
          painted.assign(static_cast<size_t>(s.width) * s.height * 3, 0);
          s.painter(frame, &painted);
        }
        FillPicture(vframe_, s.firstNumber + frame, s.width, s.height, s.painter ? &painted : nullptr);
        vframe_->pts = frame;
        vframe_->quality = FF_QP2LAMBDA * s.quality;
        if (!Encode(video_, vstream_, vframe_, error)) return false;
        ++frame;
      } else {
        if (!EncodeTone(&sample, totalSamples, error)) return false;
      }
    }
    if (!Encode(video_, vstream_, nullptr, error)) return false;
    if (audio_ && !Encode(audio_, astream_, nullptr, error)) return false;
    if (av_write_trailer(out_) < 0) return Fail(error, "trailer");
    return true;
  }

 private:
  static bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
  }

  bool OpenVideo(std::string* error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return Fail(error, "no MPEG-1 video encoder");
    vstream_ = avformat_new_stream(out_, nullptr);
    video_ = avcodec_alloc_context3(codec);
    if (!vstream_ || !video_) return Fail(error, "video stream");
    video_->width = spec_.width;
    video_->height = spec_.height;
    video_->time_base = AVRational{1, spec_.framesPerSecond};
    video_->framerate = AVRational{spec_.framesPerSecond, 1};
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->gop_size = spec_.gopSize;
    video_->max_b_frames = spec_.maxBFrames;
    video_->flags |= AV_CODEC_FLAG_QSCALE;
    video_->global_quality = FF_QP2LAMBDA * spec_.quality;
    video_->rc_buffer_size = 4 * 1024 * 1024;
    video_->rc_max_rate = 20 * 1000 * 1000;
    video_->bit_rate = 8 * 1000 * 1000;
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(video_, codec, nullptr) < 0) return Fail(error, "open video encoder");
    if (avcodec_parameters_from_context(vstream_->codecpar, video_) < 0) return Fail(error, "video parameters");
    vstream_->time_base = video_->time_base;
    vframe_ = av_frame_alloc();
    if (!vframe_) return Fail(error, "frame");
    vframe_->format = video_->pix_fmt;
    vframe_->width = spec_.width;
    vframe_->height = spec_.height;
    if (av_frame_get_buffer(vframe_, 0) < 0) return Fail(error, "frame buffer");
    return true;
  }

  bool OpenAudio(std::string* error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return Fail(error, "no MP2 encoder");
    astream_ = avformat_new_stream(out_, nullptr);
    audio_ = avcodec_alloc_context3(codec);
    if (!astream_ || !audio_) return Fail(error, "audio stream");
    audio_->sample_fmt = AV_SAMPLE_FMT_S16;
    audio_->sample_rate = spec_.sampleRate;
    av_channel_layout_default(&audio_->ch_layout, spec_.channels);
    audio_->bit_rate = 192000;
    audio_->time_base = AVRational{1, spec_.sampleRate};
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

  bool EncodeTone(int64_t* sample, int64_t total, std::string* error) {
    if (av_frame_make_writable(aframe_) < 0) return Fail(error, "frame");
    auto* out = reinterpret_cast<int16_t*>(aframe_->data[0]);
    const int channels = spec_.channels;
    for (int i = 0; i < aframe_->nb_samples; ++i) {
      int64_t n = *sample + i;
      double v = n < total ? spec_.toneLevel * std::sin(2.0 * M_PI * spec_.toneHz * n / spec_.sampleRate) : 0.0;
      for (int c = 0; c < channels; ++c) out[i * channels + c] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    aframe_->pts = *sample;
    *sample += aframe_->nb_samples;
    return Encode(audio_, astream_, aframe_, error);
  }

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

  MovieSpec spec_;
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

bool WriteTestMovie(const std::string& path, const MovieSpec& plan, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  Writer w;
  return w.Write(path, plan, error);
}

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

bool IsRedPixel(const uint8_t* bgra, int pitch, int x, int y) {
  const uint8_t* p = Pixel(bgra, pitch, x, y);
  return p[2] > 200 && p[1] < 60 && p[0] < 60;
}

bool IsBluePixel(const uint8_t* bgra, int pitch, int x, int y) {
  const uint8_t* p = Pixel(bgra, pitch, x, y);
  return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

}  // namespace testsupport
