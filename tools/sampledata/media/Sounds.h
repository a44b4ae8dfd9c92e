#pragma once
// The set's sound effects and voices: the system bank, every fighter's battle
// sounds, the win-quote voices and the story sounds.
#include <string>
#include <vector>

#include "sampledata/SampleOutput.h"

namespace sampledata::media {

// Numbers of the system bank (.\se\normal_se\SE%03d).
const std::vector<int>& SystemSoundNumbers();

// A fighter's battle sounds: sound-list number and file name (no extension) in
// .\se\battle_se.
struct BattleSound {
  int number = 0;
  std::string name;
};
// The data-file stems that have battle sounds.
const std::vector<std::string>& BattleStems();
std::vector<BattleSound> BattleSounds(const std::string& stem);

// Voice names (no folder, no extension) of a character's win quotes (.\se\windemo_se)
// and story lines (.\se\story_se), and the story's shared sound names.
constexpr int kQuoteVoices = 3, kStoryVoices = 2;
std::string QuoteVoiceName(int character, int k);
std::string StoryVoiceName(int character, int k);
const std::vector<std::string>& StorySoundNames();

// A non-verbal voice: per character a pitch, a vocal-tract size and a breathiness.
struct VoicePlan {
  double pitch = 150.0;    // Hz
  double tract = 1.0;      // formant scale
  double breath = 0.1;
};
VoicePlan VoiceOf(int seed);
// Kinds of utterance.
enum class Utterance { Short, Strong, Special, Super, Hurt, Down, KnockOut, Laugh, Calm, Proud };
std::vector<float> Vocalise(const VoicePlan& v, Utterance u, SampleRandom rng);

bool WriteSounds(const FileSink& sink, SampleRandom rng);

}  // namespace sampledata::media
