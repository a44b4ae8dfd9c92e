#pragma once
// The set's music: every track with its numbers in the music table.
#include <string>
#include <vector>

#include "sampledata/SampleOutput.h"

namespace sampledata::media {

struct MusicTrack {
  std::string file;          // name in .\bgm without extension
  std::vector<int> numbers;  // music numbers that play it
  bool loop = true;
  double bpm = 120.0;
  int introBars = 2, loopBars = 8;
  bool minor = false;
  int root = 57;   // MIDI note of the key
  int style = 0;   // 0 driving, 1 calm, 2 march, 3 jingle
};

const std::vector<MusicTrack>& MusicTracks();
// The loop point in seconds (the length of the intro).
double LoopSeconds(const MusicTrack& t);
// The text of .\bgm\bgm.txt.
std::string MusicTableText();
// One track as an Ogg Vorbis file (44.1 kHz stereo).
std::vector<uint8_t> RenderTrack(const MusicTrack& t, SampleRandom rng);
// Interleaved stereo samples of a track (what RenderTrack encodes).
std::vector<int16_t> TrackSamples(const MusicTrack& t, SampleRandom rng, size_t* loopStart = nullptr);

// Music numbers the story scripts start (BP), in the script's word form.
constexpr int kStoryMusic = 60, kEndingMusic = 62, kStaffRollMusic = 100;

bool WriteMusic(const FileSink& sink, SampleRandom rng);

}  // namespace sampledata::media
