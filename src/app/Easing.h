#pragma once
// The easing curves shared by the sprite tasks (Ease, modes 0-4) and the character
// frame blending (EaseValue, types 1-5). Every step is single precision.

// Curve numbers as Ease counts them.
constexpr int kEaseLinear = 0;
constexpr int kEaseQuadOut = 1;
constexpr int kEaseQuadIn = 2;
constexpr int kEaseQuadInOut = 3;
constexpr int kEaseQuadOutIn = 4;

// The curve `curve` (0-4) at t; any other curve number gives 1.0.
inline float EaseCurve(int curve, float t) {
  switch (curve) {
    case kEaseLinear:
      return t;
    case kEaseQuadOut: {
      float u = 1.0f - t;
      return 1.0f - u * u;
    }
    case kEaseQuadIn:
      return t * t;
    case kEaseQuadInOut:
      if (t <= 0.5f) {
        float a = 2.0f * t;
        return a * a * 0.5f;
      } else {
        float a = 2.0f - 2.0f * t;
        return 0.5f + 0.5f * (1.0f - a * a);
      }
    case kEaseQuadOutIn:
      if (t <= 0.5f) {
        float a = 1.0f - 2.0f * t;
        return 0.5f * (1.0f - a * a);
      } else {
        float a = 2.0f * t - 1.0f;
        return 0.5f + 0.5f * a * a;
      }
    default:
      return 1.0f;
  }
}

// Sprite-task easing: modes 0 linear, 1 quadratic out, 2 quadratic in, 3 in-out,
// 4 out-in.
inline float Ease(int mode, float t) { return EaseCurve(mode, t); }

// Frame-blend easing: types 1-5 are the curves of Ease modes 0-4; type 0 (no
// blending) and any other type give 1.0.
inline float EaseValue(int type, float t) { return type >= 1 && type <= 5 ? EaseCurve(type - 1, t) : 1.0f; }
