#include "Dxtools/Dshowtool.h"

int IsMoviePlaying() { return 0; }
void PumpMovieEvents(double restartTime) {}
