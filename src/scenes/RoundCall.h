#pragma once
// The round call's shared time ramp, used by the banners and several screens.

// A clamped 0..1 ramp over [start, start + duration]: rising from 0 (reverse 0) or
// falling from 1 (reverse 1); a duration of 0 gives 1.
float RampProgress(float now, float start, float duration, int reverse);
