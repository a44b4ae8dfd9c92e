/*
 * Turns a Song into 16-bit stereo samples. RenderSong walks the intro and then the loop, has
 * RenderNote or RenderDrum make a mono buffer for each event, and sums the buffers into one Mix,
 * which is scaled to a fixed peak at the end. A tone passes from Osc through the low-pass to the
 * envelope. All noise comes from one random stream handed down by reference, so the order in which
 * events are rendered is part of the result: moving a part or a drum changes the noise of what
 * follows.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace sampledata::media {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Phase counts cycles, not radians, and only its fraction matters, so callers may let it grow.
// Triangle runs from -1 at 0 to 1 at 0.5 and back. Noise ignores the phase and takes one number
// from the stream per call.
double Osc(Wave w, double phase, SampleRandom& rng) {
  double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return std::sin(2.0 * kPi * p);
    case Wave::Triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case Wave::Saw: return 2.0 * p - 1.0;
    case Wave::Square: return p < 0.5 ? 1.0 : -1.0;
    case Wave::Pulse25: return p < 0.25 ? 1.0 : -1.0;
    case Wave::Noise: return rng.Unit() * 2.0 - 1.0;
  }
  return 0.0;
}

// A short fade over the last samples of a cut note.
constexpr size_t kCutFade = 256;

}  // namespace

// The release starts from the level reached at `held`, so a note let go during its attack doesn't
// jump. With the default times, held for 0.0025 s, it falls from 0.5 rather than from the sustain
// level.
double Envelope::Level(double t, double held) const {
  auto body = [&](double u) {
    if (u < attack) return attack > 0 ? u / attack : 1.0;
    u -= attack;
    if (u < decay) return 1.0 - (1.0 - sustain) * (decay > 0 ? u / decay : 1.0);
    return sustain;
  };
  if (t < held) return body(t);
  double atRelease = body(held);
  double r = t - held;
  if (release <= 0 || r >= release) return 0.0;
  return atRelease * (1.0 - r / release);
}

// Changes the coefficient but not the stored output, so the cutoff can move during a note without
// a jump. A coefficient of 1 passes the input unchanged.
void LowPass::Set(double cutoffHz) {
  if (cutoffHz >= 20000.0) {
    a_ = 1.0;
    return;
  }
  a_ = 1.0 - std::exp(-2.0 * kPi * std::max(cutoffHz, 10.0) / kRate);
}

// The centre is capped at a sixth of the rate (7,350 Hz), where f_ reaches 2 sin(30 degrees) = 1;
// q below 0.5 counts as 0.5, which keeps damp_ at 2 or less.
void BandPass::Set(double centreHz, double q) {
  f_ = 2.0 * std::sin(kPi * std::min(centreHz, kRate / 6.0) / kRate);
  damp_ = 1.0 / std::max(q, 0.5);
}

// The order matters: low_ takes the previous band_, and the high part is formed from the new low_
// before band_ moves on.
double BandPass::Step(double x) {
  low_ += f_ * band_;
  double high = x - low_ - damp_ * band_;
  band_ += f_ * high;
  return band_;
}

// Vibrato and the cutoff sweep keep their defaults of zero; a caller that wants them sets the
// fields afterwards.
Instrument MakeInstrument(Wave wave, Wave wave2, double mix2, double detuneCents, Envelope env, double cutoff, double gain) {
  Instrument i;
  i.wave = wave, i.wave2 = wave2, i.mix2 = mix2, i.detuneCents = detuneCents;
  i.env = env, i.cutoff = cutoff, i.gain = gain;
  return i;
}

std::vector<float> RenderNote(const Instrument& ins, double hz, double held, SampleRandom& rng, size_t limit) {
  size_t n = static_cast<size_t>((held + ins.env.release) * kRate) + 1;
  if (limit > 0) n = std::min(n, limit);
  std::vector<float> out(n);
  LowPass lp(ins.cutoff);
  const double ratio2 = std::pow(2.0, ins.detuneCents / 1200.0);
  double phase = 0.0, phase2 = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = hz;
    if (ins.vibratoHz > 0) f *= std::pow(2.0, ins.vibratoCents / 1200.0 * std::sin(2.0 * kPi * ins.vibratoHz * t));
    // Summing the phase step by step, instead of multiplying hz by t, keeps the wave continuous
    // while vibrato bends the frequency.
    phase += f / kRate;
    phase2 += f * ratio2 / kRate;
    double v = Osc(ins.wave, phase, rng) + ins.mix2 * Osc(ins.wave2, phase2, rng);
    if (ins.cutoff < 20000.0) {
      // The sweep starts at cutoff + cutoffEnv and is refreshed every 32 samples. The 0.01 floor
      // avoids dividing by a zero decay.
      if (ins.cutoffEnv > 0 && (i & 31) == 0) lp.Set(ins.cutoff + ins.cutoffEnv * std::exp(-t / std::max(ins.env.decay, 0.01)));
      v = lp.Step(v);
    }
    double level = ins.env.Level(t, held);
    // Applies only when the limit set the length: the gain falls from 256/256 to 1/256 over the
    // last 256 samples.
    if (limit > 0 && n == limit && i + kCutFade >= n) level *= static_cast<double>(n - i) / kCutFade;
    out[i] = static_cast<float>(v * level * ins.gain);
  }
  return out;
}

std::vector<float> RenderDrum(Drum d, SampleRandom& rng) {
  // Calls `sample` once per output sample in order, which the captured phases, filters and
  // previous values rely on.
  auto make = [&](double seconds, auto&& sample) {
    size_t n = static_cast<size_t>(seconds * kRate);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(sample(static_cast<double>(i) / kRate, i, n));
    return out;
  };
  switch (d) {
    case Drum::Kick: {
      double phase = 0.0;
      return make(0.35, [&](double t, size_t, size_t) {
        double f = 45.0 + 110.0 * std::exp(-t * 30.0);
        phase += f / kRate;
        double click = t < 0.004 ? (1.0 - t / 0.004) * 0.3 : 0.0;
        // The ramp over the first 0.5 ms makes the hit start at zero, without a step.
        return (std::sin(2.0 * kPi * phase) * std::exp(-t * 9.0) + click) * std::min(1.0, t * 2000.0);
      });
    }
    case Drum::Snare: {
      BandPass bp(1800.0, 0.8);
      double phase = 0.0;
      return make(0.25, [&](double t, size_t, size_t) {
        phase += 190.0 / kRate;
        double body = std::sin(2.0 * kPi * phase) * std::exp(-t * 25.0) * 0.5;
        double rattle = bp.Step(rng.Unit() * 2.0 - 1.0) * std::exp(-t * 14.0) * 1.4;
        return (body + rattle) * std::min(1.0, t * 3000.0);
      });
    }
    case Drum::ClosedHat:
    case Drum::OpenHat: {
      const double decay = d == Drum::ClosedHat ? 60.0 : 9.0;
      double prev = 0.0;
      return make(d == Drum::ClosedHat ? 0.08 : 0.4, [&](double t, size_t, size_t) {
        double x = rng.Unit() * 2.0 - 1.0;
        double high = x - prev;  // a first difference: only the hiss is left
        prev = x;
        return high * std::exp(-t * decay) * 0.45 * std::min(1.0, t * 4000.0);
      });
    }
    case Drum::Clap: {
      BandPass bp(1200.0, 1.2);
      return make(0.3, [&](double t, size_t, size_t) {
        // Three bursts of 4 ms, at 0, 10 and 20 ms, with 0.3 between them, then one decay from 1.
        double bursts = t < 0.03 ? (std::fmod(t, 0.01) < 0.004 ? 1.0 : 0.3) : std::exp(-(t - 0.03) * 20.0);
        return bp.Step(rng.Unit() * 2.0 - 1.0) * bursts * 1.6 * std::min(1.0, t * 3000.0);
      });
    }
    case Drum::LowTom:
    case Drum::HighTom: {
      const double base = d == Drum::LowTom ? 95.0 : 160.0;
      double phase = 0.0;
      return make(0.4, [&](double t, size_t, size_t) {
        phase += (base + base * 0.6 * std::exp(-t * 18.0)) / kRate;
        return std::sin(2.0 * kPi * phase) * std::exp(-t * 8.0) * std::min(1.0, t * 2000.0);
      });
    }
    case Drum::Crash: {
      LowPass lp(9000.0);
      double prev = 0.0;
      return make(1.2, [&](double t, size_t, size_t) {
        double x = rng.Unit() * 2.0 - 1.0;
        double high = x - prev * 0.7;
        prev = x;
        return lp.Step(high) * std::exp(-t * 3.0) * 0.5 * std::min(1.0, t * 3000.0);
      });
    }
  }
  return {};
}

// Equal-power pan: the centre gives each side 0.707 of the gain, and 1 gives all of it to the
// right. Outside -1 to 1 a square root would be of a negative number.
void Mix::Add(size_t at, const std::vector<float>& mono, double gain, double pan) {
  Grow(at + mono.size());
  const double left = gain * std::sqrt(0.5 * (1.0 - pan)), right = gain * std::sqrt(0.5 * (1.0 + pan));
  for (size_t i = 0; i < mono.size(); ++i) {
    data_[(at + i) * 2] += static_cast<float>(mono[i] * left);
    data_[(at + i) * 2 + 1] += static_cast<float>(mono[i] * right);
  }
}

void Mix::Echo(size_t delay, double feedback, double wet) {
  if (delay == 0) return;
  std::vector<float> tail(data_.size(), 0.0f);
  for (size_t i = delay * 2; i < data_.size(); ++i) {
    tail[i] = static_cast<float>((data_[i - delay * 2] + tail[i - delay * 2]) * feedback);
  }
  for (size_t i = 0; i < data_.size(); ++i) data_[i] += static_cast<float>(tail[i] * wet);
}

namespace {
std::vector<int16_t> Scale(const std::vector<float>& v, double peak) {
  float top = 0.0f;
  for (float x : v) top = std::max(top, std::fabs(x));
  // Silence gets a factor of 0 instead of a division by zero. `peak` must not exceed 1, or the
  // loudest sample no longer fits 16 bits.
  const double k = top > 0 ? peak * 32767.0 / top : 0.0;
  std::vector<int16_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<int16_t>(std::lround(v[i] * k));
  return out;
}
}  // namespace

std::vector<int16_t> Mix::ToPcm16(double peak) const { return Scale(data_, peak); }

std::vector<int16_t> Mix::ToMonoPcm16(double peak) const {
  std::vector<float> mono(Frames());
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (data_[2 * i] + data_[2 * i + 1]);
  return Scale(mono, peak);
}

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// At 120 bpm a bar lasts 2 s, so 88,200 frames.
size_t BarFrames(double bpm) { return static_cast<size_t>(std::llround(4.0 * 60.0 / bpm * kRate)); }

RenderedSong RenderSong(const Song& song, SampleRandom rng) {
  const size_t bar = BarFrames(song.bpm);
  const double stepSeconds = 60.0 / song.bpm / 4.0;
  const size_t introFrames = bar * song.intro.size(), loopFrames = bar * song.loop.size();
  Mix mix(introFrames + loopFrames);
  auto renderSection = [&](const std::vector<Bar>& bars, size_t start, size_t end) {
    for (size_t b = 0; b < bars.size(); ++b) {
      const size_t barStart = start + b * bar;
      for (size_t p = 0; p < bars[b].parts.size() && p < song.instruments.size(); ++p) {
        const double pan = p < song.pans.size() ? song.pans[p] : 0.0;
        for (const NoteEvent& e : bars[b].parts[p]) {
          const size_t at = barStart + static_cast<size_t>(std::llround(e.step * stepSeconds * kRate));
          // Besides dropping late events, this keeps `end - at` above zero, which RenderNote would
          // read as no limit.
          if (at >= end) continue;
          // The key is held for 92% of the written length; the release then sounds in or past the
          // gap.
          std::vector<float> note =
              RenderNote(song.instruments[p], NoteHz(e.midi), e.length * stepSeconds * 0.92, rng, end - at);
          mix.Add(at, note, e.velocity, pan);
        }
      }
      for (const DrumEvent& e : bars[b].drums) {
        const size_t at = barStart + static_cast<size_t>(std::llround(e.step * stepSeconds * kRate));
        if (at >= end) continue;
        std::vector<float> hit = RenderDrum(e.drum, rng);
        // A drum that would cross the section's end is cut there, and its last 256 samples fade to
        // exactly 0.
        if (hit.size() > end - at) {
          hit.resize(end - at);
          for (size_t i = 0; i < std::min<size_t>(kCutFade, hit.size()); ++i)
            hit[hit.size() - 1 - i] *= static_cast<float>(i) / kCutFade;
        }
        const double pan = e.drum == Drum::ClosedHat || e.drum == Drum::OpenHat ? 0.3 : e.drum == Drum::HighTom ? -0.3 : 0.0;
        mix.Add(at, hit, e.velocity * song.drumGain, pan);
      }
    }
  };
  renderSection(song.intro, 0, introFrames);
  renderSection(song.loop, introFrames, introFrames + loopFrames);
  RenderedSong out;
  out.pcm = mix.ToPcm16(0.7);
  out.loopStart = introFrames;
  return out;
}

}  // namespace sampledata::media
