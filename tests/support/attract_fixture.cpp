/*
 * Generates the pictures and movies that the boot and attract sequence loads, so tests need no
 * real game data. The folders are made first, then the pictures and last the movies; the first
 * failure stops the work and leaves the earlier files in place.
 */
#include "attract_fixture.h"

#include <vector>

#include "formats/file_io.h"
#include "formats/movie_writer.h"
#include "gfx_images.h"

namespace testsupport {

namespace {
// The width is widened to size_t before multiplying, so the pixel count is not computed in int.
bool WriteSolid(const std::string& path, int w, int h, uint32_t argb) {
  return WriteFile(path, GfxMakePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb)));
}

// A 640 x 256 picture opaque in one half, clear in the other.
bool WriteHalf(const std::string& path, uint32_t argb, bool left) {
  // All pixels start fully clear; for the left half, x from 0 to 319 is then filled.
  std::vector<uint32_t> px(640u * 256u, 0u);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 640; ++x)
      if ((x < 320) == left) px[static_cast<size_t>(y) * 640 + x] = argb;
  return WriteFile(path, GfxMakePng(640, 256, px));
}

// The length is given in frames: 14 seconds at 30 frames a second are 420.
bool WriteMovie(const std::string& path, int seconds, std::string* error) {
  MoviePlan s;
  s.width = 160;
  s.height = 128;
  s.framesPerSecond = AttractFixture::kMovieFps;
  s.frames = seconds * AttractFixture::kMovieFps;
  s.gopSize = 6;
  s.maxBFrames = 0;
  s.toneLevel = 0.1;
  return WriteTestMovie(path, s, error);
}
}  // namespace

bool WriteAttractFixture(const std::string& gameDir, std::string* error) {
  MakeDirs(gameDir + "/grp/logo");
  MakeDirs(gameDir + "/grp/title_OS");
  const char* logos[3] = {"vane_logo00", "logo00", "logo01"};
  for (int i = 0; i < 3; ++i) {
    // A failed picture leaves the error text untouched; it is handed to the movie writer alone.
    if (!WriteSolid(gameDir + "/grp/logo/" + logos[i] + ".png", 640, 480, AttractFixture::kLogoColours[i]))
      return false;
  }
  if (!WriteHalf(gameDir + "/grp/title_OS/title_mainlogo00.png", AttractFixture::kTitleLogoColours[0], true) ||
      !WriteHalf(gameDir + "/grp/title_OS/title_mainlogo01.png", AttractFixture::kTitleLogoColours[1], false))
    return false;
  return WriteMovie(gameDir + "/CVOS_OP.mpeg", AttractFixture::kOpeningSeconds, error) &&
         WriteMovie(gameDir + "/grp/title_OS/title_m00.mpeg", AttractFixture::kTitleSeconds, error);
}

}  // namespace testsupport
