#pragma once
// The shared time ramp of the banners and the animated screens.

// A clamped 0..1 ramp over [start, start + duration]: rising from 0 (reverse 0) or
// falling from 1 (reverse 1); a duration of 0 gives 1.
float RampProgress(float now, float start, float duration, int reverse);
