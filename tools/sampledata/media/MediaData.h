#pragma once
// The sample set's music, sound effects, voices, story texts and movies.
#include "sampledata/SampleOutput.h"

namespace sampledata {

// Writes every file of this part through `sink`; false when a file could not be
// taken or made (a message says which).
bool WriteMediaData(const FileSink& sink, SampleRandom rng);

}  // namespace sampledata
