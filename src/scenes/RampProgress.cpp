/*
 * Turns a time into a clamped fraction, answering a zero duration first so that nothing divides by
 * it.
 */
#include "scenes/RampProgress.h"

float RampProgress(float now, float start, float duration, int reverse) {
  if (duration == 0.0f) return 1.0f;
  float p = (now - start) / duration;
  float r;
  if (reverse) r = now < start ? 1.0f : 1.0f - p;
  else r = now < start ? 0.0f : p;
  if (r < 0.0f) r = 0.0f;
  if (r > 1.0f) r = 1.0f;
  return r;
}
