/*
 * Paints shapes and lettering onto a picture, and all of it ends in Blend, which clips and
 * composes a single pixel; callers may therefore pass boxes that hang over the edge. The round
 * shapes share ForRadial, which supplies a normalised distance that each turns into an alpha
 * factor. Text first becomes grey coverage in a scratch bitmap, then Stamp uses that coverage as
 * alpha. The faces are shared and keep their last pixel size, so each text function sets its own
 * before measuring.
 */
#include "screens/Painter.h"

#include <algorithm>
#include <cmath>

namespace sampledata::screens {

// Stops at the first face that fails. For dereferences the pointers, so it may be called only
// after this has returned true.
bool Faces::Open(std::string* error) {
  latin = testsupport::TextFace::Open("DejaVu Sans", error);
  if (!latin) return false;
  japanese = testsupport::TextFace::Open("IPAGothic", error);
  return japanese != nullptr;
}

testsupport::TextFace& Faces::For(const std::string& utf8) {
  // In UTF-8 every byte of a non-ASCII character is 0x80 or above, so one such byte sends the
  // whole text to the Japanese face. An empty text gets the Latin one.
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) return *japanese;
  }
  return *latin;
}

void Blend(Picture* p, int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= p->width || y >= p->height || c.a == 0) return;
  Rgba& d = p->at(x, y);
  // A fully transparent target is replaced, not mixed, so its hidden colour cannot tint the
  // result.
  if (c.a == 255 || d.a == 0) {
    d = c;
    return;
  }
  const int sa = c.a, da = d.a;
  // Colours are not premultiplied, hence the division by the resulting alpha. Source 200 at alpha
  // 128 over an opaque 100 gives (25600 + 12700) / 255 = 150.
  const int outA = sa + da * (255 - sa) / 255;
  auto mix = [&](int s, int t) { return static_cast<uint8_t>((s * sa + t * da * (255 - sa) / 255) / std::max(outA, 1)); };
  d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(outA)};
}

void FillBox(Picture* p, Box b, Rgba c) {
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) Blend(p, x, y, c);
}

namespace {
uint8_t Lerp(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); }
Rgba LerpColour(Rgba a, Rgba b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)}; }
Rgba WithAlpha(Rgba c, float f) {
  c.a = static_cast<uint8_t>(std::clamp(std::lround(c.a * f), 0L, 255L));
  return c;
}
}  // namespace

void GradientBox(Picture* p, Box b, Rgba top, Rgba bottom) {
  for (int y = 0; y < b.h; ++y) {
    // Dividing by the height less one gives the last row exactly the bottom colour; a single row
    // takes the top colour and avoids dividing by zero.
    Rgba c = LerpColour(top, bottom, b.h > 1 ? static_cast<float>(y) / (b.h - 1) : 0.0f);
    FillBox(p, {b.x, b.y + y, b.w, 1}, c);
  }
}

void FrameBox(Picture* p, Box b, Rgba c, int t) {
  t = std::max(1, std::min(t, std::min(b.w, b.h) / 2));
  FillBox(p, {b.x, b.y, b.w, t}, c);
  FillBox(p, {b.x, b.y + b.h - t, b.w, t}, c);
  // The sides run only between the top and bottom bands, so a translucent colour is not blended
  // twice at the corners.
  FillBox(p, {b.x, b.y + t, t, b.h - 2 * t}, c);
  FillBox(p, {b.x + b.w - t, b.y + t, t, b.h - 2 * t}, c);
}

namespace {
// Calls f(x, y, d) with d the distance from the box centre in units of the half size
// (1 at the inscribed ellipse).
template <typename F>
void ForRadial(Picture* p, Box b, F f) {
  const float cx = b.x + b.w / 2.0f, cy = b.y + b.h / 2.0f;
  // The lower bound keeps an empty or one-pixel box from dividing by zero.
  const float rx = std::max(b.w / 2.0f, 0.5f), ry = std::max(b.h / 2.0f, 0.5f);
  for (int y = std::max(b.y, 0); y < std::min(b.y + b.h, p->height); ++y) {
    for (int x = std::max(b.x, 0); x < std::min(b.x + b.w, p->width); ++x) {
      // Distances are taken at pixel centres: in a box 4 wide, the first pixel lies at (0.5 - 2) /
      // 2 = -0.75.
      float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      f(x, y, std::sqrt(dx * dx + dy * dy));
    }
  }
}
}  // namespace

void Disc(Picture* p, Box b, Rgba c) {
  // A soft rim 1.5 pixels wide in units of the half size: a box of 60 gives 0.05, so alpha falls
  // from d = 0.95 outwards.
  const float edge = 1.5f / std::max(1, std::min(b.w, b.h) / 2);
  ForRadial(p, b, [&](int x, int y, float d) {
    if (d < 1.0f) Blend(p, x, y, WithAlpha(c, std::min(1.0f, (1.0f - d) / edge)));
  });
}

void Ring(Picture* p, Box b, Rgba c, float thickness) {
  ForRadial(p, b, [&](int x, int y, float d) {
    float inner = 1.0f - thickness;
    if (d < 1.0f && d > inner) {
      float m = (d - inner) / thickness;  // 0..1 across the ring
      // Full alpha in the middle of the band, 40% at both its edges.
      Blend(p, x, y, WithAlpha(c, 1.0f - std::abs(m * 2 - 1) * 0.6f));
    }
  });
}

void Glow(Picture* p, Box b, Rgba c) {
  ForRadial(p, b, [&](int x, int y, float d) {
    if (d < 1.0f) {
      float f = (1.0f - d) * (1.0f - d);
      // Falls with the square of the distance to the rim, where 15% remains: halfway out the
      // factor is 0.15 + 0.85 * 0.25, about 0.36.
      Blend(p, x, y, WithAlpha(c, 0.15f + 0.85f * f));
    }
  });
}

void Streak(Picture* p, Box b, Rgba c) {
  for (int y = 0; y < b.h; ++y) {
    float fy = 1.0f - std::abs((y + 0.5f) / b.h * 2 - 1);
    for (int x = 0; x < b.w; ++x) {
      float fx = 1.0f - std::abs((x + 0.5f) / b.w * 2 - 1);
      float f = std::pow(fy, 3.0f) * (0.2f + 0.8f * fx);
      // The floor of 0.06 leaves a faint tint over the whole box, corners included.
      Blend(p, b.x + x, b.y + y, WithAlpha(c, std::max(f, 0.06f)));
    }
  }
}

void Noise(Picture* p, Box b, SampleRandom* rng, int alpha) {
  for (int y = 0; y < b.h; ++y) {
    // One base brightness per row makes the bands. Random numbers are drawn for clipped pixels
    // too, so how many calls are made depends on the box alone.
    int band = rng->Range(40, 255);
    for (int x = 0; x < b.w; ++x) {
      uint8_t v = static_cast<uint8_t>(std::clamp(band + rng->Range(-60, 60), 0, 255));
      Blend(p, b.x + x, b.y + y, {v, v, v, static_cast<uint8_t>(alpha)});
    }
  }
}

void Stripes(Picture* p, Box b, Rgba c, int period) {
  // At least 2, since half the period is a divisor below. An odd period rounds down: 5 gives
  // stripes of 2 on, 2 off.
  period = std::max(2, period);
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x)
      if (((x + y) / (period / 2)) % 2 == 0) Blend(p, b.x + x, b.y + y, c);
}

void Stamp(Picture* p, const testsupport::GreyBitmap& cover, int x, int y, Rgba c) {
  for (int j = 0; j < cover.height; ++j)
    for (int i = 0; i < cover.width; ++i)
      if (cover.at(i, j)) Blend(p, x + i, y + j, WithAlpha(c, cover.at(i, j) / 255.0f));
}

namespace {
// Grows coverage by one pixel in every direction.
testsupport::GreyBitmap Dilate(const testsupport::GreyBitmap& g) {
  // Needs a separate target: written in place, grown pixels would be read again and spread
  // further.
  testsupport::GreyBitmap out(g.width, g.height);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      uint8_t m = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < g.width && yy < g.height) m = std::max(m, g.at(xx, yy));
        }
      out.at(x, y) = m;
    }
  return out;
}
}  // namespace

void FitText(Picture* p, Faces* faces, Box b, const std::string& utf8, Rgba c, bool outline) {
  if (utf8.empty() || b.w <= 2 || b.h <= 2) return;
  testsupport::TextFace& face = faces->For(utf8);
  const int margin = outline ? 1 : 0;
  int size = std::max(4, b.h * 9 / 10);
  int l = 0, t = 0, r = 0, bot = 0;
  // A first guess from the ink at the starting size, then down a pixel at a time.
  face.SetPixelSize(size);
  face.InkBox(utf8, &l, &t, &r, &bot);
  if (r - l > 0 && bot - t > 0) {
    const double fit = std::min(static_cast<double>(b.w - 2 * margin) / (r - l), static_cast<double>(b.h - 2 * margin) / (bot - t));
    // One more than the scaled size, as the loop below can only shrink: size 36 with ink 200 wide
    // and 100 available gives 19.
    if (fit < 1.0) size = std::max(4, static_cast<int>(size * fit) + 1);
  }
  for (; size > 4; --size) {
    face.SetPixelSize(size);
    face.InkBox(utf8, &l, &t, &r, &bot);
    if (r - l <= b.w - 2 * margin && bot - t <= b.h - 2 * margin) break;
  }
  // Set and measured again because the loop can reach 4 without having tried it.
  face.SetPixelSize(size);
  face.InkBox(utf8, &l, &t, &r, &bot);
  testsupport::GreyBitmap cover(b.w, b.h);
  int x = (b.w - (r - l)) / 2 - l;
  // Ink from -20 to 4 in a box 40 high puts the baseline at 8 + 20 = 28, leaving 8 rows free on
  // both sides.
  int baseline = (b.h - (bot - t)) / 2 - t;
  face.Draw(&cover, utf8, x, baseline);
  // The outline goes down first so that the lettering covers its inside; it shares the text's
  // alpha.
  if (outline) Stamp(p, Dilate(cover), b.x, b.y, {16, 16, 24, c.a});
  Stamp(p, cover, b.x, b.y, c);
}

int DrawText(Picture* p, Faces* faces, int x, int baseline, int pixels, const std::string& utf8, Rgba c) {
  testsupport::TextFace& face = faces->For(utf8);
  face.SetPixelSize(pixels);
  // Half a size of padding on either side leaves room for ink that reaches past the pen's start or
  // end.
  int width = face.Measure(utf8) + pixels;
  testsupport::GreyBitmap cover(width, pixels * 2);
  int advance = face.Draw(&cover, utf8, pixels / 2, pixels);
  // Takes back the pen's offset inside the scratch bitmap: at 20 pixels the pen sits at 10, 20
  // there, so the bitmap goes to x - 10, baseline - 20.
  Stamp(p, cover, x - pixels / 2, baseline - pixels, c);
  return advance;
}

}  // namespace sampledata::screens
