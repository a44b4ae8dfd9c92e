#pragma once
// Movie player.
// STAND-IN: no movie ever plays; the real player replaces it.

int IsMoviePlaying();
void PumpMovieEvents(double restartTime);
