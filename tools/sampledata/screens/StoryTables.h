#pragma once
// The arcade course's story battle tables: per character (and the Ex forms of
// character 20) runs of eight battles over the cast, ending with the boss.
#include <vector>

#include "formats/battle_tables_writer.h"
#include "sampledata/SampleOutput.h"

namespace sampledata::screens {

constexpr int kStoryBattles = 8;
constexpr int kStoryTables = 2;
constexpr int kBossCharacter = 51;
constexpr int kExCharacter = 20;
// The opponent that marks a battle as the story's event battle.
constexpr int kEventCharacter = 32;

// The tables of one character; `ex` gives its Ex variant.
testsupport::StoryBattleFilePlan MakeStoryTables(int character, bool ex, SampleRandom rng);
bool WriteStoryTables(const FileSink& sink, SampleRandom rng);

}  // namespace sampledata::screens
