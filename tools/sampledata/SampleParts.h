#pragma once
// The parts of the sample set, each writing its files through the sink.
#include "Figures.h"
#include "SampleOutput.h"

namespace sampledata {

// The fighters: per body its character data, sprite-cut pictures, palettes,
// projects of every style (also under "old"), command, computer-player and sound
// list files, and the select-screen previews.
bool WriteFighters(const FileSink& sink, SampleRandom root, const FigureCast& cast);
// The character list, the vector table, the battle types and the finish list.
bool WriteBattleTables(const FileSink& sink, SampleRandom root, const FigureCast& cast);
// The shared effect data (".\data\effect.txt" and its files).
bool WriteSharedEffects(const FileSink& sink, SampleRandom root);

}  // namespace sampledata
