#pragma once
// The screens' part of the sample data set: the bitmap and system fonts, every
// picture the screens load, the stages with their list and info files.
#include "sampledata/SampleOutput.h"

namespace sampledata {

// Writes every file through the sink; false (with a message on stderr) when a font
// face is missing or the sink refuses a file.
bool WriteScreenData(const FileSink& sink, SampleRandom rng);

}  // namespace sampledata
