#pragma once
// One fighter's data built in memory, and where its files go.
#include <string>
#include <vector>

#include "FighterBuilder.h"

namespace sampledata {

FighterBuilder BuildFighter(int fighter);
int FighterAirJumps(int fighter);

// The data-file stems of the set: the six bodies, then the boss (which wears body 4).
struct StemInfo {
  std::string stem;
  int fighter = 0;
  std::vector<int> styles;
  std::string dataFile, spriteFile;  // shared files under ".\data"
};
const std::vector<StemInfo>& Stems();
// The stem a character-list entry's File1 names.
std::string StemOfEntry(const CastEntry& entry);

}  // namespace sampledata
