#include "SampleParts.h"

namespace sampledata {

// STAND-IN: replaced by the fighters' files
bool WriteFighters(const FileSink&, SampleRandom, const FigureCast&) { return true; }
bool WriteBattleTables(const FileSink&, SampleRandom, const FigureCast&) { return true; }
bool WriteSharedEffects(const FileSink& sink, SampleRandom) {
  std::string t = "[System]\r\nProjectName=effect\r\n";
  return sink(".\\data\\effect.txt", std::vector<uint8_t>(t.begin(), t.end()));
}

}  // namespace sampledata
