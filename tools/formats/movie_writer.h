#pragma once
// Test movies encoded at test time through libavcodec: MPEG-1 video whose every
// frame shows its number as colour bars, with an optional MP2 tone.
//
// Picture layout (width W, height H, rows top-down):
//   rows [0, H/4)        solid red    (the top band)
//   rows [H/4, 3H/4)     8 vertical bars of W/8 each, most significant bit left:
//                        white for a set bit of the frame number, black for a clear one
//   rows [3H/4, H)       solid blue   (the bottom band)
// A picture that comes out upside down shows blue on its first row.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct MoviePlan {
  int width = 160;
  int height = 128;
  int framesPerSecond = 30;
  int frames = 45;
  int firstNumber = 0;  // number shown by the first frame
  int gopSize = 12;
  int maxBFrames = 2;
  bool withSound = true;
  int sampleRate = 44100;
  int channels = 2;
  double toneHz = 440.0;
  double toneLevel = 0.5;  // peak, full scale 1.0
  // Container: "mpeg" (MPEG-1 system stream) or "mpeg1video" (bare video stream).
  std::string container = "mpeg";
};

// Writes the movie; false (with a reason in *error) when encoding fails.
bool WriteTestMovie(const std::string& path, const MoviePlan& plan, std::string* error = nullptr);

// A movie of any pictures and sound: MPEG-1 video (and MP2 sound) in an MPEG
// program stream, encoded bit-exactly on one thread so one input gives one file.
struct MovieStreamPlan {
  int width = 640;
  int height = 480;
  int framesPerSecond = 25;
  int frames = 25;
  int gopSize = 12;
  int maxBFrames = 2;
  int videoKbps = 1200;  // average video bit rate
  bool withSound = true;
  int sampleRate = 44100;
  int channels = 2;
  int audioKbps = 128;
};
// Fills frame `frame` as rows top-down of 3 bytes a pixel (red, green, blue).
using MovieFrameFill = std::function<void(int frame, uint8_t* rgb)>;
// Fills `count` interleaved 16-bit sample frames from sample frame `first` on.
using MovieSoundFill = std::function<void(int64_t first, int count, int16_t* samples)>;
bool WriteMovie(const MovieStreamPlan& plan, const MovieFrameFill& pictures, const MovieSoundFill& sound,
                std::vector<uint8_t>* bytes, std::string* error = nullptr);

// The frame number the bars of a BGRA picture (bytes B, G, R, A; rows top-down)
// show, or -1 when the bars cannot be read.
int ReadFrameNumber(const uint8_t* bgra, int pitch, int width, int height);

// Colour checks on one pixel of a BGRA picture.
bool IsRedPixel(const uint8_t* bgra, int pitch, int x, int y);
bool IsBluePixel(const uint8_t* bgra, int pitch, int x, int y);

}  // namespace testsupport
