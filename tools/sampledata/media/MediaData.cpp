/*
 * Writes the music, sounds, story texts, command lists and movies through one sink, in that order.
 * The first writer that fails ends the run with a message on stderr, and files the sink took
 * before then are not withdrawn. The three random parts take fork numbers 1 to 3.
 */
#include "MediaData.h"

#include <cstdio>

#include "CommandLists.h"
#include "Movies.h"
#include "Music.h"
#include "Sounds.h"
#include "Story.h"

namespace sampledata {

bool WriteMediaData(const FileSink& sink, SampleRandom rng) {
  if (!media::WriteMusic(sink, rng.Fork(1))) {
    std::fprintf(stderr, "sample data: the music could not be written\n");
    return false;
  }
  if (!media::WriteSounds(sink, rng.Fork(2))) {
    std::fprintf(stderr, "sample data: the sounds could not be written\n");
    return false;
  }
  if (!media::WriteStory(sink)) {
    std::fprintf(stderr, "sample data: the story texts could not be written\n");
    return false;
  }
  if (!media::WriteCommandLists(sink)) {
    std::fprintf(stderr, "sample data: the command lists could not be written\n");
    return false;
  }
  if (!media::WriteMovies(sink, rng.Fork(3))) {
    std::fprintf(stderr, "sample data: the movies could not be written\n");
    return false;
  }
  return true;
}

}  // namespace sampledata
