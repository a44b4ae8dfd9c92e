/*
 * Draws three movies frame by frame in memory and hands them to the movie writer with their music.
 * MakeMovie sets the stream plan, renders music and figures up front, and picks a callback that
 * paints the frame of a given number into an RGB buffer. A picture depends on its frame number and
 * on data prepared before the first call, with time taken as frame / kFps. Canvas does the pixel
 * work, Polar caches distances and angles for the emblem, and WriteMovies sends the results to the
 * sink.
 */
#include "Movies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Figures.h"
#include "Synth.h"
#include "formats/movie_writer.h"

namespace sampledata::media {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 640, kH = 480, kFps = 25;

struct Colour {
  double r, g, b;
};

Colour Lerp(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Paints into a caller-owned buffer of packed 8-bit RGB rows, kW * kH * 3 bytes with the top row
// first. Blend and Add drop pixels outside the picture, so shapes may hang over an edge.
class Canvas {
 public:
  explicit Canvas(uint8_t* rgb) : rgb_(rgb) {}
  // A vertical gradient over the whole picture.
  void Gradient(Colour top, Colour bottom) {
    for (int y = 0; y < kH; ++y) {
      Colour c = Lerp(top, bottom, static_cast<double>(y) / (kH - 1));
      uint8_t* row = rgb_ + static_cast<size_t>(y) * kW * 3;
      for (int x = 0; x < kW; ++x) Set(row + x * 3, c);
    }
  }
  void Blend(int x, int y, Colour c, double a) {
    if (x < 0 || y < 0 || x >= kW || y >= kH || a <= 0) return;
    a = std::min(a, 1.0);
    uint8_t* p = rgb_ + (static_cast<size_t>(y) * kW + x) * 3;
    p[0] = To8(p[0] + (c.r - p[0]) * a), p[1] = To8(p[1] + (c.g - p[1]) * a), p[2] = To8(p[2] + (c.b - p[2]) * a);
  }
  void Add(int x, int y, Colour c, double a) {
    if (x < 0 || y < 0 || x >= kW || y >= kH || a <= 0) return;
    uint8_t* p = rgb_ + (static_cast<size_t>(y) * kW + x) * 3;
    p[0] = To8(p[0] + c.r * a), p[1] = To8(p[1] + c.g * a), p[2] = To8(p[2] + c.b * a);
  }
  void Rect(int x0, int y0, int w, int h, Colour c, double a) {
    for (int y = std::max(y0, 0); y < std::min(y0 + h, kH); ++y)
      for (int x = std::max(x0, 0); x < std::min(x0 + w, kW); ++x) Blend(x, y, c, a);
  }
  // The whole picture towards a colour.
  void Veil(Colour c, double a) {
    if (a <= 0) return;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) Blend(x, y, c, a);
  }
  // A picture with its own alpha, `a` over all.
  void Picture(const RgbaPicture& p, int x0, int y0, double a, bool mirror = false) {
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        // Mirroring swaps the column read from the picture; the place written stays the same, so
        // x0 is the left edge either way.
        const uint8_t* s = &p.rgba[(static_cast<size_t>(y) * p.width + (mirror ? p.width - 1 - x : x)) * 4];
        if (s[3]) Blend(x0 + x, y0 + y, {double(s[0]), double(s[1]), double(s[2])}, a * s[3] / 255.0);
      }
    }
  }
  // A thick line with round ends.
  void Line(double xa, double ya, double xb, double yb, double thick, Colour c, double a) {
    const int x0 = static_cast<int>(std::min(xa, xb) - thick), x1 = static_cast<int>(std::max(xa, xb) + thick);
    const int y0 = static_cast<int>(std::min(ya, yb) - thick), y1 = static_cast<int>(std::max(ya, yb) + thick);
    // The floor on the squared length avoids a division by zero when both ends meet; such a line
    // becomes a round dot.
    const double vx = xb - xa, vy = yb - ya, len2 = std::max(vx * vx + vy * vy, 1e-9);
    for (int y = std::max(y0, 0); y <= std::min(y1, kH - 1); ++y) {
      for (int x = std::max(x0, 0); x <= std::min(x1, kW - 1); ++x) {
        const double t = std::clamp(((x - xa) * vx + (y - ya) * vy) / len2, 0.0, 1.0);
        const double dx = x - (xa + t * vx), dy = y - (ya + t * vy);
        // edge is how far the pixel lies inside the rim. With thick = 14 a pixel 7.5 from the
        // middle has edge -0.5 and gets half the opacity, which smooths the outline.
        const double edge = thick / 2 - std::sqrt(dx * dx + dy * dy);
        if (edge > -1) Blend(x, y, c, a * std::clamp(edge + 1, 0.0, 1.0));
      }
    }
  }

 private:
  static uint8_t To8(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v + 0.5); }
  static void Set(uint8_t* p, Colour c) { p[0] = To8(c.r), p[1] = To8(c.g), p[2] = To8(c.b); }
  uint8_t* rgb_;
};

double Ramp(double t, double from, double length) { return std::clamp((t - from) / length, 0.0, 1.0); }
double Smooth(double u) { return u * u * (3 - 2 * u); }

const Colour kGold{255, 200, 70}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// Distance and angle (clockwise from the top) of every pixel from a centre,
// computed once per centre.
struct Polar {
  double cx = -1, cy = -1;
  std::vector<float> d, ang;
  void Centre(double x, double y) {
    // A change of centre recomputes all 307200 pixels, so a Polar is best kept to one centre. The
    // starting -1, -1 stands for empty tables and can't be used as a centre.
    if (x == cx && y == cy) return;
    cx = x, cy = y;
    d.resize(static_cast<size_t>(kW) * kH);
    ang.resize(d.size());
    for (int py = 0; py < kH; ++py) {
      for (int px = 0; px < kW; ++px) {
        const double dx = px - x, dy = py - y;
        // Swapping the arguments and negating dy puts angle 0 at the top and makes it grow
        // clockwise: a pixel straight to the right gives pi / 2. The left half comes out negative
        // and is moved up by a full turn.
        double a = std::atan2(dx, -dy);
        if (a < 0) a += 2 * kPi;
        d[static_cast<size_t>(py) * kW + px] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        ang[static_cast<size_t>(py) * kW + px] = static_cast<float>(a);
      }
    }
  }
};

// The emblem: a ring of twelve pieces around a lightning bolt. `build` 0 to 1
// brings the pieces in one after another, each flying in from outside; `glow`
// lights it.
void Emblem(Canvas& c, Polar& polar, double cx, double cy, double scale, double build, double glow, double a) {
  polar.Centre(cx, cy);
  const double r = 110 * scale, thick = 18 * scale, reach = r + 60 * scale + thick;
  double u[12];
  // Piece k moves while build goes from k / 14 to (k + 1) / 14. At build 0.5 the product is 7, so
  // pieces 0 to 6 are in place and piece 7 has yet to start. The bolt takes the thirteenth share
  // and the last one is a hold.
  for (int k = 0; k < 12; ++k) u[k] = Smooth(std::clamp(build * 14 - k, 0.0, 1.0));
  const int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(kW - 1, static_cast<int>(cx + reach));
  const int y0 = std::max(0, static_cast<int>(cy - reach)), y1 = std::min(kH - 1, static_cast<int>(cy + reach));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const size_t i = static_cast<size_t>(y) * kW + x;
      const double ang = polar.ang[i];
      const int k = std::min(static_cast<int>(ang / (kPi / 6)), 11);
      if (u[k] <= 0) continue;
      // A gap of 0.04 radians stays free at both sides of a piece, and the arc opens clockwise
      // from its first edge as u[k] grows.
      const double a0 = k * kPi / 6 + 0.04, a1 = a0 + (kPi / 6 - 0.08) * u[k];
      if (ang < a0 || ang > a1) continue;
      const double edge = thick / 2 - std::fabs(polar.d[i] - (r + (1 - u[k]) * 60 * scale));
      if (edge <= -1) continue;
      c.Blend(x, y, Lerp(kWhite, kGold, u[k]), a * u[k] * std::clamp(edge + 1, 0.0, 1.0));
    }
  }
  const double bolt = Smooth(std::clamp(build * 14 - 12, 0.0, 1.0));
  if (bolt > 0) {
    const double pts[5][2] = {{20, -80}, {-30, 5}, {15, 5}, {-20, 80}, {40, -20}};
    for (int k = 0; k < 4; ++k) {
      // The four strokes follow one another: at bolt 0.6 the product is 2.4, so strokes 0 and 1
      // are whole, stroke 2 is drawn to 0.4 of its length and stroke 3 is missing.
      const double seg = std::clamp(bolt * 4 - k, 0.0, 1.0);
      if (seg <= 0) continue;
      const double xa = cx + pts[k][0] * scale, ya = cy + pts[k][1] * scale;
      const double xb = xa + (pts[k + 1][0] - pts[k][0]) * scale * seg, yb = ya + (pts[k + 1][1] - pts[k][1]) * scale * seg;
      c.Line(xa, ya, xb, yb, 14 * scale, kGold, a);
    }
  }
  if (glow > 0) {
    const double gr = r * 1.8;
    const int gx0 = std::max(0, static_cast<int>(cx - gr)), gx1 = std::min(kW - 1, static_cast<int>(cx + gr));
    const int gy0 = std::max(0, static_cast<int>(cy - gr)), gy1 = std::min(kH - 1, static_cast<int>(cy + gr));
    for (int y = gy0; y <= gy1; ++y) {
      for (int x = gx0; x <= gx1; ++x) {
        const double d = polar.d[static_cast<size_t>(y) * kW + x] / gr;
        if (d < 1) c.Add(x, y, {120, 90, 30}, glow * a * (1 - d) * (1 - d));
      }
    }
  }
}

// Streaks of light crossing the background.
void Streaks(Canvas& c, double t, SampleRandom seed, Colour colour) {
  for (int k = 0; k < 10; ++k) {
    // seed is a copy and the fork number is fixed per streak, so a streak draws the same height,
    // speed and length in each frame and moves smoothly instead of jumping about.
    SampleRandom r = seed.Fork(static_cast<uint64_t>(k) + 1);
    const double y = r.Range(20, kH - 20), speed = 120 + r.Range(0, 300), len = 80 + r.Range(0, 160);
    // Positions wrap over 1040 pixels, from -200 to 840. With speed 200 and offset 900 at t = 1,
    // 1100 wraps to 60 and x is -140.
    const double x = std::fmod(t * speed + r.Range(0, kW + 400), kW + 400.0) - 200;
    c.Rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(len), 2, colour, 0.35);
  }
}

std::vector<int16_t> MovieMusic(double seconds, double bpm, bool calm, int root, SampleRandom rng) {
  Song song;
  song.bpm = bpm;
  const Instrument bass = MakeInstrument(Wave::Saw, Wave::Sine, 0.0, 0, {0.004, 0.12, 0.6, 0.05}, 600, 0.5);
  const Instrument pad = MakeInstrument(Wave::Triangle, Wave::Saw, 0.5, 8, {0.4, 0.5, 0.7, 0.4}, 1400, 0.18);
  const Instrument bell = MakeInstrument(Wave::Sine, Wave::Sine, 0.3, 1902, {0.002, 0.3, 0.2, 0.4}, 20000, 0.25);
  song.instruments = {bass, pad, bell};
  song.pans = {0.0, -0.2, 0.3};
  const size_t bars = static_cast<size_t>(std::ceil(seconds * kRate / BarFrames(bpm)));
  const int chords[4] = {0, 5, 3, 7};
  for (size_t b = 0; b < bars; ++b) {
    Bar bar;
    bar.parts.resize(3);
    const int root2 = root + chords[b % 4];
    const int bassStep = calm ? 8 : 2;
    for (int s = 0; s < 16; s += bassStep) bar.parts[0].push_back({s, root2 - 12, bassStep, 0.9});
    for (int k : {0, 4, 7}) bar.parts[1].push_back({0, root2 + k, 16, 0.8});
    for (int s = 0; s < 16; s += calm ? 4 : 2) bar.parts[2].push_back({s, root2 + 12 + (s / 2 % 3) * 4, 2, 0.6});
    // Calm music brings in the drums late: with 8 bars the bound is 6, so they start at index 4.
    // Adding 2 on the left avoids an unsigned subtraction that would wrap for very short pieces.
    const bool drums = !calm || b + 2 >= bars * 3 / 4;
    if (drums) {
      for (int s = 0; s < 16; s += 4) bar.drums.push_back({s, Drum::Kick, calm ? 0.6 : 1.0});
      if (!calm) bar.drums.push_back({4, Drum::Snare, 1.0}), bar.drums.push_back({12, Drum::Snare, 1.0});
      for (int s = 2; s < 16; s += 4) bar.drums.push_back({s, Drum::ClosedHat, 0.5});
    }
    if (b == 0) bar.drums.push_back({0, Drum::Crash, 0.7});
    song.loop.push_back(bar);
  }
  RenderedSong r = RenderSong(song, rng);
  const size_t frames = static_cast<size_t>(seconds * kRate);
  // Two samples a frame. This trims the surplus of the rounded-up bar count, or pads with silence,
  // so that sound and pictures have the same length.
  r.pcm.resize(frames * 2, 0);
  // A short fade-out at the end.
  for (size_t i = 0; i < std::min<size_t>(frames, kRate / 2); ++i) {
    const double g = static_cast<double>(i) / (kRate / 2);
    r.pcm[(frames - 1 - i) * 2] = static_cast<int16_t>(r.pcm[(frames - 1 - i) * 2] * g);
    r.pcm[(frames - 1 - i) * 2 + 1] = static_cast<int16_t>(r.pcm[(frames - 1 - i) * 2 + 1] * g);
  }
  return r.pcm;
}

// Serves sound by position: first = 100 and count = 2 fill out from pcm[200] to pcm[203], and past
// the end comes silence. The vector is held by reference and must outlive the returned function.
testsupport::MovieSoundFill FromSamples(const std::vector<int16_t>& pcm) {
  return [&pcm](int64_t first, int count, int16_t* out) {
    for (int i = 0; i < count * 2; ++i) {
      const size_t k = static_cast<size_t>(first) * 2 + static_cast<size_t>(i);
      out[i] = k < pcm.size() ? pcm[k] : 0;
    }
  };
}

}  // namespace

const std::vector<MovieInfo>& Movies() {
  // The order matters to MakeMovie, which chooses what to draw by index 0, 1 or other. Frame
  // counts are seconds times rate, so the first has 12 * 25 = 300.
  static const std::vector<MovieInfo> movies = {
      {".\\CVOS_OP.mpeg", 12 * kFps, kFps, true},
      {".\\grp\\title_OS\\title_m00.mpeg", 16 * kFps, kFps, true},
      {".\\grp\\vsdemo_OS\\BGmove2(640_480).mpeg", 10 * kFps, kFps, false},
  };
  return movies;
}

bool MakeMovie(size_t index, SampleRandom rng, std::vector<uint8_t>* bytes, std::string* error) {
  const MovieInfo& info = Movies()[index];
  testsupport::MovieStreamPlan plan;
  plan.width = kW, plan.height = kH, plan.framesPerSecond = info.framesPerSecond, plan.frames = info.frames;
  plan.withSound = info.withSound;
  plan.videoKbps = 900;
  plan.audioKbps = 128;
  // The callbacks hold these locals by reference, so they are declared outside the branches and
  // stay alive until WriteMovie returns.
  std::vector<int16_t> music;
  testsupport::MovieFrameFill pictures;
  std::vector<RgbaPicture> cast;
  const SampleRandom streaks = rng.Fork(7);
  Polar polar;
  if (index == 0) {
    // The opening: each fighter in turn, then the cast together and the emblem.
    music = MovieMusic(info.Seconds(), 120, false, 45, rng.Fork(1));
    FigureCast figures(rng.Fork(2));
    const FigurePose poses[6] = {FigurePose::Attack, FigurePose::Stand, FigurePose::Win,
                                 FigurePose::Cast, FigurePose::Guard, FigurePose::Jump};
    for (int f = 0; f < FigureCast::FighterCount(); ++f) cast.push_back(figures.Render(f, poses[f % 6], 0, 260, 380, 0.5f));
    std::vector<RgbaPicture> small;
    for (int f = 0; f < FigureCast::FighterCount(); ++f) small.push_back(figures.Render(f, FigurePose::Stand, 0, 100, 150));
    // small is captured by copy because it ends with this branch, before WriteMovie runs the
    // callback.
    pictures = [&, small](int frame, uint8_t* rgb) {
      Canvas c(rgb);
      const double t = static_cast<double>(frame) / kFps;
      c.Gradient({10, 14, 40}, {40, 10, 30});
      Streaks(c, t, streaks, {120, 160, 255});
      if (t >= 1.0 && t < 9.0) {
        // Six fighters share 8 seconds, 1.33 each. At t = 4 the quotient is 2.25, so fighter 2 is
        // a quarter through the turn. The limit of 5 guards against rounding just before t = 9.
        // cast and small must hold at least six pictures.
        const int f = std::min(static_cast<int>((t - 1.0) / (8.0 / 6)), 5);
        const double u = (t - 1.0 - f * (8.0 / 6)) / (8.0 / 6);
        const bool fromLeft = f % 2 == 0;
        const double slide = Smooth(std::clamp(u * 4, 0.0, 1.0));
        // The figure starts just outside the picture and settles after a quarter of its turn, at x
        // = 180 when coming from the left or 200 from the right.
        const int x = static_cast<int>(fromLeft ? -260 + slide * 440 : kW - slide * 440);
        c.Rect(0, 300, kW, 8, f % 2 ? Colour{200, 60, 60} : Colour{60, 120, 220}, 0.8 * slide);
        c.Picture(cast[static_cast<size_t>(f)], x, 60, std::min(1.0, (1 - u) * 8), !fromLeft);
        if (u < 0.1) c.Veil(kWhite, (0.1 - u) * 6);
      } else if (t >= 9.0) {
        const double u = t - 9.0;
        for (int f = 0; f < 6; ++f) c.Picture(small[static_cast<size_t>(f)], 20 + f * 104, 320, Ramp(u, f * 0.1, 0.4));
        Emblem(c, polar, 320, 160, 0.9, Ramp(u, 0.3, 1.2), 0.6 * Ramp(u, 1.5, 0.5), 1.0);
        // The flash begins when the emblem is finished at u = 1.5. Before that the extra 1.0
        // cancels the veil; from then on it falls from full white to nothing in 0.4 seconds.
        c.Veil(kWhite, 1.0 - Ramp(u, 1.5, 0.4) - (u < 1.5 ? 1.0 : 0.0));
      }
      c.Veil(kBlack, 1.0 - Ramp(t, 0.0, 1.0));
    };
  } else if (index == 1) {
    // The title: the emblem builds until the seek point, then glows calmly.
    music = MovieMusic(info.Seconds(), 96, true, 50, rng.Fork(1));
    pictures = [&](int frame, uint8_t* rgb) {
      Canvas c(rgb);
      const double t = static_cast<double>(frame) / kFps;
      c.Gradient({6, 8, 24}, {24, 10, 40});
      Streaks(c, t * 0.5, streaks, {80, 100, 200});
      // The emblem is complete at 13 seconds, half a second ahead of the seek point, so a jump
      // there shows it whole.
      const double build = std::clamp(t / (kTitleSeekSeconds - 0.5), 0.0, 1.0);
      const double glow = t < kTitleSeekSeconds ? 0.3 * build : 0.45 + 0.15 * std::sin((t - kTitleSeekSeconds) * 2.0);
      Emblem(c, polar, 320, 200, 1.2, build, glow, 1.0);
      c.Veil(kBlack, 1.0 - Ramp(t, 0.0, 1.5));
    };
  } else {
    // The VS background: diagonal bands drifting over a dark field.
    pictures = [&](int frame, uint8_t* rgb) {
      Canvas c(rgb);
      const double t = static_cast<double>(frame) / kFps;
      // The bands depend on x + y and x - y only: one table of each a frame.
      std::vector<double> sum(kW + kH), diff(kW + kH);
      // x + y reaches 1118 and x - y + kH runs from 1 to 1119, so 1120 entries serve both. This
      // needs 2240 sines a frame instead of 614400.
      for (int d = 0; d < kW + kH; ++d) {
        sum[static_cast<size_t>(d)] = std::sin(d * 0.02 - t * 2.0) * 0.5 + 0.5;
        diff[static_cast<size_t>(d)] = std::sin((d - kH) * 0.013 + t * 1.3) * 0.5 + 0.5;
      }
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const double band = sum[static_cast<size_t>(x + y)];
          const double band2 = diff[static_cast<size_t>(x - y + kH)];
          const Colour col{20 + 90 * band * band2, 16 + 30 * band2, 40 + 110 * band * (1 - band2)};
          c.Blend(x, y, col, 1.0);
        }
      }
      Streaks(c, t, streaks, {255, 255, 255});
    };
  }
  return testsupport::WriteMovie(plan, pictures, info.withSound ? FromSamples(music) : testsupport::MovieSoundFill(),
                                 bytes, error);
}

bool WriteMovies(const FileSink& sink, SampleRandom rng) {
  for (size_t i = 0; i < Movies().size(); ++i) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!MakeMovie(i, rng.Fork(i + 1), &bytes, &error)) {
      std::fprintf(stderr, "sample data: movie %s: %s\n", Movies()[i].path.c_str(), error.c_str());
      return false;
    }
    if (!sink(Movies()[i].path, std::move(bytes))) return false;
  }
  return true;
}

}  // namespace sampledata::media
