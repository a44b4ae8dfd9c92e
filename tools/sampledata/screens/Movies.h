#pragma once
// The movies the screens play: the opening, the title's backdrop (its logos are
// drawn over it from 6.05 s) and the VS screen's background, which also keeps the
// VS screen's clock (it must run at least 9.4 s).
#include <string>
#include <vector>

#include "sampledata/SampleOutput.h"

namespace sampledata::screens {

struct MovieLook {
  std::string path;
  int seconds = 10;
  bool withSound = true;
  int hue = 0;  // 0 blue, 1 red, 2 gold
};
const std::vector<MovieLook>& ScreenMovies();

bool WriteMovies(const FileSink& sink);

}  // namespace sampledata::screens
