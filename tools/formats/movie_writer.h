#pragma once
// Movies encoded through libavcodec: MPEG-1 video whose every frame shows its
// number as colour bars (or what a painter draws), with an optional MP2 tone.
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

struct MovieSpec {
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
  // The encoder's fixed quantiser (2 finest, 31 coarsest).
  int quality = 2;
  // When set, paints frame n (width x height RGB, rows top-down) in place of the bars.
  std::function<void(int frame, std::vector<uint8_t>* rgb)> painter;
};

// Writes the movie; false (with a reason in *error) when encoding fails.
bool WriteTestMovie(const std::string& path, const MovieSpec& plan, std::string* error = nullptr);

// The frame number the bars of a BGRA picture (bytes B, G, R, A; rows top-down)
// show, or -1 when the bars cannot be read.
int ReadFrameNumber(const uint8_t* bgra, int pitch, int width, int height);

// Colour checks on one pixel of a BGRA picture.
bool IsRedPixel(const uint8_t* bgra, int pitch, int x, int y);
bool IsBluePixel(const uint8_t* bgra, int pitch, int x, int y);

}  // namespace testsupport
