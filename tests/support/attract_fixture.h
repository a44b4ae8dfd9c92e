#pragma once
// The files of the boot and attract sequence in a game folder: the three logo
// pictures, the opening movie and the title movie with its two logos. Each picture
// has a colour of its own; the movies show their frame numbers as bars (see
// formats/movie_writer.h).
#include <cstdint>
#include <string>

namespace testsupport {

struct AttractFixture {
  // Solid colours (ARGB) of the boot logos.
  static constexpr uint32_t kLogoColours[3] = {0xFF20A040u, 0xFF4060C0u, 0xFFC0A020u};
  // The title logos: the first opaque on its left half, the second on its right half.
  static constexpr uint32_t kTitleLogoColours[2] = {0xFFE08000u, 0xFF8000E0u};
  static constexpr int kOpeningSeconds = 3;
  static constexpr int kTitleSeconds = 14;
  static constexpr int kMovieFps = 30;
};

// Writes the files into `gameDir`; false with a reason when a movie cannot be made.
bool WriteAttractFixture(const std::string& gameDir, std::string* error = nullptr);

}  // namespace testsupport
