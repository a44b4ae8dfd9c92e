// STAND-IN: the MPEG audio stream source, until the MPEG audio decoder provides
// OpenMpegSource; until then no MPEG audio file opens as a stream.
#include "Dxtools/SoundStreamSource.h"

SoundStreamSource* OpenMpegSource(const char* path) { return nullptr; }
