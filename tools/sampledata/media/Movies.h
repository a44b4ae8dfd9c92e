#pragma once
// The set's three movies: the opening (the cast and the emblem, with music), the
// title's movie (the emblem builds until the title's seek point, then a calm tail,
// with music) and the VS screen's silent background.
#include <string>
#include <vector>

#include "sampledata/SampleOutput.h"

namespace sampledata::media {

struct MovieInfo {
  std::string path;  // game path
  int frames = 0;
  int framesPerSecond = 25;
  bool withSound = false;
  double Seconds() const { return static_cast<double>(frames) / framesPerSecond; }
};
const std::vector<MovieInfo>& Movies();
constexpr double kTitleSeekSeconds = 13.5;

// One movie's bytes (index into Movies()).
bool MakeMovie(size_t index, SampleRandom rng, std::vector<uint8_t>* bytes, std::string* error);

bool WriteMovies(const FileSink& sink, SampleRandom rng);

}  // namespace sampledata::media
