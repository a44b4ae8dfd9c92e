#pragma once
// A small synthesiser: oscillators, envelopes, noise, filters, a drum kit and a
// pattern sequencer. Everything is computed in a fixed order from a seeded stream,
// so one seed gives the same samples on every machine.
#include <cstdint>
#include <vector>

#include "sampledata/SampleOutput.h"

namespace sampledata::media {

constexpr int kRate = 44100;

enum class Wave { Sine, Triangle, Saw, Square, Pulse25, Noise };

// Attack, decay, release in seconds; sustain level 0 to 1.
struct Envelope {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
  // The level `t` seconds after the start of a note held for `held` seconds.
  double Level(double t, double held) const;
};

// A one-pole low-pass filter and a two-pole state-variable band-pass.
class LowPass {
 public:
  explicit LowPass(double cutoffHz) { Set(cutoffHz); }
  void Set(double cutoffHz);
  double Step(double x) {
    y_ += a_ * (x - y_);
    return y_;
  }

 private:
  double a_ = 1.0, y_ = 0.0;
};

class BandPass {
 public:
  BandPass(double centreHz, double q) { Set(centreHz, q); }
  void Set(double centreHz, double q);
  double Step(double x);

 private:
  double f_ = 0.1, damp_ = 1.0, low_ = 0.0, band_ = 0.0;
};

// A tone instrument: one or two detuned oscillators through a swept low-pass.
struct Instrument {
  Wave wave = Wave::Saw;
  Wave wave2 = Wave::Sine;
  double mix2 = 0.0;         // level of the second oscillator
  double detuneCents = 0.0;  // of the second oscillator
  Envelope env;
  double cutoff = 4000.0;    // low-pass cutoff (Hz); at or above 20,000 none
  double cutoffEnv = 0.0;    // extra cutoff at the note's start, decaying with `env.decay`
  double vibratoHz = 0.0, vibratoCents = 0.0;
  double gain = 0.5;
};

// An instrument of two oscillators through a low-pass.
Instrument MakeInstrument(Wave wave, Wave wave2, double mix2, double detuneCents, Envelope env, double cutoff, double gain);

// Mono samples of one note: `hz` held for `held` seconds, the release after it.
// `limit` (samples, 0 none) cuts the note with a short fade so nothing rings on.
std::vector<float> RenderNote(const Instrument& ins, double hz, double held, SampleRandom& rng, size_t limit = 0);

// Drum kit pieces, mono.
enum class Drum { Kick, Snare, ClosedHat, OpenHat, Clap, LowTom, HighTom, Crash };
std::vector<float> RenderDrum(Drum d, SampleRandom& rng);

// A stereo mix being built (float, interleaved left/right).
class Mix {
 public:
  explicit Mix(size_t frames = 0) : data_(frames * 2, 0.0f) {}
  size_t Frames() const { return data_.size() / 2; }
  void Grow(size_t frames) {
    if (frames > Frames()) data_.resize(frames * 2, 0.0f);
  }
  // Adds mono samples at `at` with a gain and a pan (-1 left .. 1 right).
  void Add(size_t at, const std::vector<float>& mono, double gain, double pan = 0.0);
  // A short feedback echo over the whole mix (delay in samples).
  void Echo(size_t delay, double feedback, double wet);
  // Scales the mix so its peak is `peak` (of full scale) and returns 16-bit samples.
  std::vector<int16_t> ToPcm16(double peak) const;
  // Mono 16-bit (the left and right averaged).
  std::vector<int16_t> ToMonoPcm16(double peak) const;
  const std::vector<float>& Data() const { return data_; }

 private:
  std::vector<float> data_;
};

// Pitch of a MIDI note number (69 = 440 Hz).
double NoteHz(int midi);

// The pattern sequencer: a song of bars at a tempo; every bar has sixteen steps.
// Tracks place notes (a MIDI note, a length in steps) or drum hits on steps.
struct NoteEvent {
  int step = 0;    // 0 .. 15 within the bar
  int midi = 60;
  int length = 2;  // steps
  double velocity = 1.0;
};
struct DrumEvent {
  int step = 0;
  Drum drum = Drum::Kick;
  double velocity = 1.0;
};
struct Bar {
  std::vector<std::vector<NoteEvent>> parts;  // one list per instrument
  std::vector<DrumEvent> drums;
};
struct Song {
  double bpm = 120.0;
  std::vector<Instrument> instruments;
  std::vector<double> pans;  // per instrument
  std::vector<Bar> intro, loop;
  double drumGain = 0.8;
};

// Samples in one bar (four beats) at a tempo.
size_t BarFrames(double bpm);

struct RenderedSong {
  std::vector<int16_t> pcm;  // interleaved stereo
  size_t loopStart = 0;      // frame where the loop begins (the end of the intro)
};
// Renders the intro, then the loop once. Notes never ring past the end of their
// section, so the end of the loop joins its start without a click.
RenderedSong RenderSong(const Song& song, SampleRandom rng);

}  // namespace sampledata::media
