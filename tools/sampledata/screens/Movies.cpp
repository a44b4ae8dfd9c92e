#include "screens/Movies.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "formats/file_io.h"
#include "formats/movie_writer.h"
#include "screens/SheetKit.h"

namespace sampledata::screens {

namespace {
constexpr int kWidth = 320, kHeight = 240, kFps = 30;

// Per pixel, what does not change with time: the phases of the sweeping bands and
// of the ring's lights (as sine and cosine) and the ring's closeness.
struct FrameBasis {
  std::vector<float> bandSin, bandCos, ringSin, ringCos, ring, shade;
  FrameBasis() {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double u = static_cast<double>(x) / kWidth, v = static_cast<double>(y) / kHeight;
        const double band = 12.0 * (u + 0.4 * v);
        const double dx = u - 0.5, dy = (v - 0.5) * 0.75;
        const double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
        bandSin.push_back(static_cast<float>(std::sin(band)));
        bandCos.push_back(static_cast<float>(std::cos(band)));
        ringSin.push_back(static_cast<float>(std::sin(8.0 * a)));
        ringCos.push_back(static_cast<float>(std::cos(8.0 * a)));
        ring.push_back(static_cast<float>(std::exp(-std::pow((r - 0.28) * 40.0, 2.0))));
        shade.push_back(static_cast<float>(0.35 + 0.65 * v));
      }
  }
};

// A slow gradient with light bands sweeping across and a turning ring of lights.
void PaintFrame(const MovieLook& look, int frame, std::vector<uint8_t>* rgb) {
  static const FrameBasis basis;
  const double t = static_cast<double>(frame) / kFps;
  const float base[3][3] = {{20, 40, 110}, {110, 25, 30}, {120, 90, 20}};
  const float* b = base[look.hue % 3];
  const float fade = static_cast<float>(std::min(1.0, t / 1.5));
  const float bs = static_cast<float>(std::sin(2.2 * t)), bc = static_cast<float>(std::cos(2.2 * t));
  const float rs = static_cast<float>(std::sin(1.5 * t)), rc = static_cast<float>(std::cos(1.5 * t));
  uint8_t* p = rgb->data();
  for (size_t i = 0; i < basis.shade.size(); ++i, p += 3) {
    // sin(phase - 2.2 t) and sin(8 angle + 1.5 t) from the stored sines and cosines.
    float band = 0.5f + 0.5f * (basis.bandSin[i] * bc - basis.bandCos[i] * bs);
    const float b2 = band * band, b4 = b2 * b2;
    band = b4 * b4 * b4;
    const float ring = basis.ring[i] * (0.5f + 0.5f * (basis.ringSin[i] * rc + basis.ringCos[i] * rs));
    const float light = fade * (basis.shade[i] + 0.8f * band + 1.2f * ring);
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255.0f, b[c] * light + 100.0f * fade * (band + ring)));
  }
}
}  // namespace

const std::vector<MovieLook>& ScreenMovies() {
  static const std::vector<MovieLook> movies = {
      {".\\CVOS_OP.mpeg", 6, true, 1},
      {".\\grp\\title_OS\\title_m00.mpeg", 16, true, 0},
      {".\\grp\\vsdemo_OS\\BGmove2(640_480).mpeg", 10, false, 2},
  };
  return movies;
}

bool WriteMovies(const FileSink& sink) {
  for (const MovieLook& look : ScreenMovies()) {
    testsupport::MovieSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.framesPerSecond = kFps;
    spec.frames = look.seconds * kFps;
    spec.withSound = look.withSound;
    spec.toneLevel = 0.0;  // a quiet track: the music comes with the sound set
    spec.gopSize = 15;
    spec.quality = 6;
    spec.painter = [&look](int frame, std::vector<uint8_t>* rgb) { PaintFrame(look, frame, rgb); };
    // The encoder writes files: through a scratch file, read back whole.
    const std::string scratch = (std::filesystem::temp_directory_path() /
                                 ("sample-movie-" + std::to_string(::getpid()) + ".mpeg")).string();
    std::string error;
    const bool made = testsupport::WriteTestMovie(scratch, spec, &error);
    const std::string bytes = made ? testsupport::ReadFile(scratch) : std::string();
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    if (!made || bytes.empty()) {
      std::fprintf(stderr, "sample data: cannot make %s: %s\n", look.path.c_str(), error.c_str());
      return false;
    }
    if (!kit::Put(sink, look.path, kit::Bytes(bytes))) return false;
  }
  return true;
}

}  // namespace sampledata::screens
