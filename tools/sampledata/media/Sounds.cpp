/*
 * Synthesises the system sounds, battle shouts, quote and story voices and story effects, and
 * writes them as WAV or Ogg files. Small builders such as Sweep, Burst and Whoosh return mono
 * float samples that AddInto layers; voices go from a VoicePlan and an Utterance through Vocalise
 * to Speak. WriteSounds walks the number and name lists, gives the groups fork numbers from
 * different ranges and passes the samples to WriteSound, which fades them, converts to 16 bits and
 * picks the file type. Builders that take the SampleRandom by reference share its state, so their
 * call order matters.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Figures.h"
#include "Synth.h"
#include "formats/ogg_writer.h"
#include "formats/wav_writer.h"

namespace sampledata::media {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Silence(double seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f); }

// Mixes src into dst from sample `at`, lengthening dst with silence when src runs past its end.
// With `at` equal to dst.size() it appends, as Speak does.
void AddInto(std::vector<float>& dst, size_t at, const std::vector<float>& src, double gain) {
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += static_cast<float>(src[i] * gain);
}

// A pitch sweep from `f0` to `f1` over `seconds` with an exponential decay.
std::vector<float> Sweep(Wave w, double f0, double f1, double seconds, double decay, SampleRandom& rng) {
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate, u = t / seconds;
    // The pitch moves by equal ratios: halfway from 1200 to 300 Hz it is 600. Both ends must be
    // above zero. Summing the phase keeps the wave unbroken while the pitch changes.
    phase += (f0 * std::pow(f1 / f0, u)) / kRate;
    double p = phase - std::floor(phase);
    double v = w == Wave::Sine ? std::sin(2 * kPi * p) : w == Wave::Square ? (p < 0.5 ? 1.0 : -1.0)
             : w == Wave::Noise ? rng.Unit() * 2 - 1 : w == Wave::Triangle ? (p < 0.5 ? 4 * p - 1 : 3 - 4 * p) : 2 * p - 1;
    // Half a millisecond of rise takes the click off the start.
    out[i] = static_cast<float>(v * std::exp(-t * decay) * std::min(1.0, t * 2000.0));
  }
  return out;
}

// Filtered noise with a decay.
std::vector<float> Burst(double centre, double q, double seconds, double decay, SampleRandom& rng) {
  BandPass bp(centre, q);
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    out[i] = static_cast<float>(bp.Step(rng.Unit() * 2 - 1) * std::exp(-t * decay) * std::min(1.0, t * 3000.0));
  }
  return out;
}

// A hit: a thump, a crack of noise and, for the heavier ones, a ringing tail.
std::vector<float> Impact(double weight, double brightness, SampleRandom& rng) {
  // Weight 0 gives a 0.15 second thump from 150 Hz, weight 1 a 0.4 second one from 90 Hz that dies
  // away more slowly. Both fall to 40 Hz.
  std::vector<float> s = Sweep(Wave::Sine, 90 + 60 * (1 - weight), 40, 0.15 + 0.25 * weight, 14 - 6 * weight, rng);
  AddInto(s, 0, Burst(900 + 2500 * brightness, 0.7, 0.12 + 0.2 * weight, 30 - 12 * weight, rng), 1.3);
  if (weight > 0.6) AddInto(s, 0, Burst(300, 1.5, 0.4, 8, rng), 0.6);
  return s;
}

// Tones of a chord struck together, as a chime.
std::vector<float> Chime(const std::vector<int>& notes, double seconds, double spacing, SampleRandom& rng) {
  const Instrument bell = MakeInstrument(Wave::Sine, Wave::Sine, 0.35, 1902,  // a twelfth above: a bell-like partial
                                         {0.002, seconds * 0.5, 0.25, seconds * 0.4}, 20000, 0.5);
  std::vector<float> out;
  for (size_t k = 0; k < notes.size(); ++k) {
    // Note k starts k * spacing seconds in and may ring over the next ones; with 0.09 the fourth
    // starts at 0.27.
    AddInto(out, static_cast<size_t>(k * spacing * kRate), RenderNote(bell, NoteHz(notes[k]), seconds * 0.5, rng), 1.0);
  }
  return out;
}

std::vector<float> Whoosh(double seconds, double from, double to, SampleRandom& rng) {
  BandPass bp(from, 2.0);
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < out.size(); ++i) {
    double u = static_cast<double>(i) / out.size();
    // The filter is retuned once in 64 samples, which keeps the cost of the glide low.
    if ((i & 63) == 0) bp.Set(from + (to - from) * u, 2.0);
    // The half sine starts at zero and comes back to it, so a whoosh has no hard edge at either
    // end.
    out[i] = static_cast<float>(bp.Step(rng.Unit() * 2 - 1) * std::sin(kPi * u) * 1.5);
  }
  return out;
}

// The announcer of the round calls and banners: a low, wide voice.
const VoicePlan kAnnouncer{105.0, 0.92, 0.15};

std::vector<float> SystemSound(int n, SampleRandom& rng) {
  // n % 3 gives weights 0, 0.5 and 1, and kicks are duller than punches: 4 is a kick of weight 0.5
  // with brightness 0.3.
  if (n >= 0 && n <= 11) {
    // Hits: three weights of punch (0-2) and kick (3-5), two heavy (6, 7), a slash
    // (8), a shock (9), a burn (10) and a crush (11).
    if (n <= 5) return Impact((n % 3) / 2.0, n >= 3 ? 0.3 : 0.6, rng);
    if (n <= 7) return Impact(1.0, n == 6 ? 0.5 : 0.8, rng);
    if (n == 8) {
      auto s = Whoosh(0.18, 2500, 6000, rng);
      AddInto(s, static_cast<size_t>(0.05 * kRate), Impact(0.3, 1.0, rng), 0.8);
      return s;
    }
    if (n == 9) {
      auto s = Sweep(Wave::Square, 1200, 300, 0.35, 6, rng);
      AddInto(s, 0, Burst(4000, 0.6, 0.35, 8, rng), 0.8);
      return s;
    }
    if (n == 10) {
      auto s = Burst(700, 0.5, 0.6, 4, rng);
      AddInto(s, 0, Impact(0.5, 0.4, rng), 0.8);
      return s;
    }
    auto s = Impact(1.0, 0.2, rng);
    AddInto(s, static_cast<size_t>(0.06 * kRate), Burst(200, 1.0, 0.5, 6, rng), 0.9);
    return s;
  }
  switch (n) {
    case 20: {  // guard: a hard, short block
      auto s = Burst(2200, 3.0, 0.15, 30, rng);
      AddInto(s, 0, Sweep(Wave::Triangle, 700, 500, 0.12, 25, rng), 0.6);
      return s;
    }
    case 25: return Impact(0.8, 0.1, rng);  // landing on the floor with a bounce
    case 33: return Whoosh(0.25, 600, 2600, rng);
    case 36: {  // guard crush: a shatter
      auto s = Burst(5000, 0.8, 0.6, 5, rng);
      AddInto(s, 0, Chime({96, 99, 103}, 0.5, 0.03, rng), 0.5);
      AddInto(s, 0, Impact(1.0, 0.9, rng), 0.7);
      return s;
    }
    case 37: {  // wall bounce
      auto s = Impact(0.9, 0.3, rng);
      AddInto(s, static_cast<size_t>(0.12 * kRate), Impact(0.4, 0.3, rng), 0.5);
      return s;
    }
    case 75: return Vocalise(kAnnouncer, Utterance::Proud, rng.Fork(75));  // "round"
    case 86: return Vocalise(kAnnouncer, Utterance::Super, rng.Fork(86));  // final round
    case 89: return Vocalise(kAnnouncer, Utterance::Strong, rng.Fork(89));  // fight
    // Odd numbers get the knockout cry and the even ones, 90, 96 and 98, the special one.
    case 90: case 91: case 95: case 96: case 97: case 98: case 99:
      return Vocalise(kAnnouncer, n % 2 ? Utterance::KnockOut : Utterance::Special, rng.Fork(static_cast<uint64_t>(n)));
    case 92: return Chime({72, 76, 79, 84}, 1.4, 0.09, rng);  // perfect
    case 94: return Chime({60, 63, 66}, 1.2, 0.12, rng);      // draw
    case 140: return Chime({84, 91}, 0.5, 0.07, rng);         // coin
    case 150: return Sweep(Wave::Square, 900, 1100, 0.05, 30, rng);  // list scroll
    case 151: return Chime({79, 86}, 0.35, 0.05, rng);        // confirm
    case 152: return Sweep(Wave::Square, 1400, 1400, 0.04, 40, rng);  // cursor
    case 154: return Chime({57, 56, 55, 48}, 1.6, 0.25, rng);  // game over
    default: break;
  }
  // 86 has already returned from the switch. 77 means round 1 and 85 round 9; blip k starts at
  // 0.25 + 0.11 * k seconds, so the ninth comes at 1.13.
  if (n >= 77 && n <= 85) {  // round numbers: as many blips as the round
    std::vector<float> s = Vocalise(kAnnouncer, Utterance::Short, rng.Fork(static_cast<uint64_t>(n)));
    const int round = n - 76;
    for (int k = 0; k < round; ++k)
      AddInto(s, static_cast<size_t>((0.25 + 0.11 * k) * kRate), Sweep(Wave::Sine, 880, 880, 0.08, 20, rng), 0.5);
    return s;
  }
  // A number without a case still yields a short silent sound, so a file can be written for it.
  return Silence(0.1);
}

// A sound is a WAV file when it is short, else an Ogg Vorbis file.
constexpr double kWavLimitSeconds = 1.0;

std::vector<int16_t> ToPcm(const std::vector<float>& mono, double peak) {
  Mix m;
  m.Add(0, mono, 1.0);
  return m.ToMonoPcm16(peak);
}

bool WriteSound(const FileSink& sink, const std::string& pathNoExt, const std::vector<float>& mono, double peak = 0.7) {
  std::vector<float> s = mono;
  // A short fade at the end so the last sample is silent.
  const size_t fade = std::min<size_t>(256, s.size());
  // The last sample gets gain 0 and the gain grows backwards over up to 256 samples; a shorter
  // sound is faded over its whole length.
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / fade;
  std::vector<int16_t> pcm = ToPcm(s, peak);
  // The length decides the extension, so callers pass a path without one. Exactly one second is
  // still a WAV.
  if (static_cast<double>(pcm.size()) / kRate <= kWavLimitSeconds) {
    std::vector<uint8_t> data(pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
      // WAV samples are little-endian: -2 is 0xFFFE and is stored as FE FF.
      data[2 * i] = static_cast<uint8_t>(pcm[i] & 0xFF);
      data[2 * i + 1] = static_cast<uint8_t>((pcm[i] >> 8) & 0xFF);
    }
    testsupport::WavLayout layout;
    layout.channels = 1;
    layout.rate = kRate;
    layout.bits = 16;
    return sink(pathNoExt + ".wav", testsupport::MakeWav(layout, data));
  }
  return sink(pathNoExt + ".ogg", testsupport::EncodeOgg(pcm, 1, kRate, 0.1f));
}

// A voice's "vowel": the first three formants (Hz) of an open tract of scale 1.
struct Vowel {
  double f1, f2, f3;
};
constexpr Vowel kA{800, 1200, 2500}, kE{500, 1900, 2600}, kI{320, 2300, 3000}, kO{500, 850, 2500}, kU{350, 900, 2300};

struct Syllable {
  Vowel vowel;
  double seconds;
  double pitchFrom, pitchTo;  // pitch multipliers over the syllable
  double breathIn = 0.0;      // a puff of breath before the vowel ("h")
  double level = 1.0;
};

// Builds a syllable as an optional puff of filtered noise followed by a voiced part, and joins the
// syllables end to end. The phase runs on across them so the tone does not restart, while the
// filters are new for each one.
std::vector<float> Speak(const VoicePlan& v, const std::vector<Syllable>& syllables, SampleRandom& rng) {
  std::vector<float> out;
  double phase = 0.0;
  for (const Syllable& s : syllables) {
    const size_t n = static_cast<size_t>(s.seconds * kRate), puff = static_cast<size_t>(s.breathIn * kRate);
    // The tract factor moves the three formants together: 0.9 turns kA into 720, 1080 and 2250 Hz,
    // a bigger-sounding voice.
    BandPass f1(s.vowel.f1 * v.tract, 8), f2(s.vowel.f2 * v.tract, 10), f3(s.vowel.f3 * v.tract, 12);
    BandPass hiss(2500 * v.tract, 1.0);
    LowPass glottis(2500);
    std::vector<float> part(puff + n);
    for (size_t i = 0; i < puff; ++i) {
      double u = static_cast<double>(i) / std::max<size_t>(puff, 1);
      part[i] = static_cast<float>(hiss.Step(rng.Unit() * 2 - 1) * std::sin(kPi * u) * 0.8 * s.level);
    }
    for (size_t i = 0; i < n; ++i) {
      double u = static_cast<double>(i) / n, t = static_cast<double>(i) / kRate;
      double pitch = v.pitch * (s.pitchFrom + (s.pitchTo - s.pitchFrom) * u) * (1.0 + 0.01 * std::sin(2 * kPi * 6 * t));
      phase += pitch / kRate;
      double p = phase - std::floor(phase);
      // A falling saw through the low-pass plays the vocal cords, and v.breath adds noise before
      // the three formant filters shape the sum.
      double source = glottis.Step(1.0 - 2.0 * p) + v.breath * (rng.Unit() * 2 - 1);
      double voiced = f1.Step(source) * 1.0 + f2.Step(source) * 0.6 + f3.Step(source) * 0.3;
      // Full level is reached after a twelfth of the voiced part and is left again for the last
      // fifth, so syllables join near silence.
      double env = std::min(1.0, u * 12.0) * std::min(1.0, (1.0 - u) * 5.0);
      part[puff + i] = static_cast<float>(voiced * env * s.level);
    }
    AddInto(out, out.size(), part, 1.0);
  }
  return out;
}

}  // namespace

VoicePlan VoiceOf(int seed) {
  // The voice depends on seed alone and not on the set's rng, so a character sounds the same in
  // quotes and story talk. Low voices span 85 to 155 Hz with a long tract, high ones 180 to 310 Hz
  // with a short one.
  SampleRandom r(0x5EED0000ull + static_cast<uint64_t>(seed) * 7919);
  VoicePlan v;
  const bool low = r.Range(0, 1) == 0;
  v.pitch = low ? 85.0 + 70.0 * r.Unit() : 180.0 + 130.0 * r.Unit();
  v.tract = low ? 0.85 + 0.15 * r.Unit() : 1.05 + 0.25 * r.Unit();
  v.breath = 0.05 + 0.3 * r.Unit();
  return v;
}

std::vector<float> Vocalise(const VoicePlan& v, Utterance u, SampleRandom rng) {
  const Vowel vowels[5] = {kA, kE, kI, kO, kU};
  // Drawn before the switch, even for utterances that do not use it, so the noise in Speak starts
  // from the same place in the stream.
  const Vowel pick = vowels[rng.Range(0, 4)];
  std::vector<Syllable> s;
  // The values are vowel, seconds, start and end pitch, breath and level. An utterance without a
  // case here would leave the list empty and give a sound of no samples.
  switch (u) {
    case Utterance::Short: s = {{kA, 0.16, 1.15, 0.95, 0.04}}; break;
    case Utterance::Strong: s = {{kI, 0.07, 1.1, 1.2, 0.05}, {kA, 0.22, 1.3, 0.9}}; break;
    case Utterance::Special: s = {{kE, 0.12, 1.0, 1.1, 0.06}, {pick, 0.1, 1.1, 1.0}, {kA, 0.28, 1.25, 0.95}}; break;
    case Utterance::Super:
      s = {{kO, 0.25, 0.9, 1.0, 0.08}, {kA, 0.6, 1.0, 1.35}, {kA, 0.35, 1.35, 0.9, 0.0, 0.9}};
      break;
    case Utterance::Hurt: s = {{kU, 0.08, 1.0, 1.1}, {kA, 0.2, 1.2, 0.8, 0.0, 0.8}}; break;
    case Utterance::Down: s = {{kA, 0.5, 1.2, 0.6, 0.05}}; break;
    case Utterance::KnockOut: s = {{kA, 0.3, 1.4, 1.3, 0.05}, {kA, 0.9, 1.3, 0.55, 0.0, 0.9}}; break;
    case Utterance::Laugh:
      // The pulses get lower and softer: the fourth runs from pitch 1.05 to 0.95 at level 0.7.
      for (int k = 0; k < 4; ++k) s.push_back({kA, 0.11, 1.2 - 0.05 * k, 1.1 - 0.05 * k, 0.05, 1.0 - 0.1 * k});
      break;
    case Utterance::Calm: s = {{kO, 0.25, 1.0, 0.95, 0.05}, {pick, 0.3, 0.95, 1.05}, {kU, 0.35, 1.0, 0.85, 0.0, 0.8}}; break;
    case Utterance::Proud: s = {{kE, 0.2, 1.0, 1.15, 0.06}, {kA, 0.2, 1.15, 1.2}, {kO, 0.45, 1.2, 0.9}}; break;
  }
  return Speak(v, s, rng);
}

const std::vector<int>& SystemSoundNumbers() {
  // Decides which system sound files are written. A number added here also needs a sound in
  // SystemSound, or its file is silent.
  static const std::vector<int> numbers = [] {
    std::vector<int> n;
    for (int i = 0; i <= 11; ++i) n.push_back(i);
    for (int i : {20, 25, 33, 36, 37, 75}) n.push_back(i);
    for (int i = 77; i <= 86; ++i) n.push_back(i);
    for (int i : {89, 90, 91, 92, 94, 95, 96, 97, 98, 99, 140, 150, 151, 152, 154}) n.push_back(i);
    return n;
  }();
  return numbers;
}

const std::vector<std::string>& BattleStems() {
  // A stem's place in this list sets its voice seed and fork numbers, so inserting one in the
  // middle changes the voices of those after it.
  static const std::vector<std::string> stems = [] {
    std::vector<std::string> s;
    for (int f = 0; f < FigureCast::FighterCount(); ++f) s.push_back(FigureCast::FighterStem(f));
    s.push_back("vaskar");  // the boss
    return s;
  }();
  return stems;
}

std::vector<BattleSound> BattleSounds(const std::string& stem) {
  const char* names[] = {"light", "heavy", "special", "super", "hurt", "down"};
  std::vector<BattleSound> out;
  char buf[96];
  // Numbers 0 to 5 double as indexes into the utterance table in WriteSounds; number 0 of vaskar
  // is named vaskar_00_light.
  for (int n = 0; n < 6; ++n) {
    std::snprintf(buf, sizeof buf, "%s_%02d_%s", stem.c_str(), n, names[n]);
    out.push_back({n, buf});
  }
  out.push_back({99, stem + "_99_ko"});
  return out;
}

std::string QuoteVoiceName(int character, int k) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "win%03d_%d", character, k);
  return buf;
}

std::string StoryVoiceName(int character, int k) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "talk%03d_%d", character, k);
  return buf;
}

const std::vector<std::string>& StorySoundNames() {
  // The order must match the list of sample buffers at the end of WriteSounds, which pairs names
  // and sounds by index.
  static const std::vector<std::string> names = {"st_chime", "st_wind", "st_thud", "st_steps"};
  return names;
}

bool WriteSounds(const FileSink& sink, SampleRandom rng) {
  char path[64];
  for (int n : SystemSoundNumbers()) {
    SampleRandom r = rng.Fork(static_cast<uint64_t>(n) + 1);
    std::snprintf(path, sizeof path, ".\\se\\normal_se\\SE%03d", n);
    if (!WriteSound(sink, path, SystemSound(n, r))) return false;
  }
  {
    SampleRandom r = rng.Fork(9000);
    if (!WriteSound(sink, ".\\se\\se_test", Chime({69, 76}, 0.6, 0.1, r))) return false;
  }
  const Utterance kinds[6] = {Utterance::Short, Utterance::Strong, Utterance::Special,
                              Utterance::Super, Utterance::Hurt, Utterance::Down};
  for (size_t s = 0; s < BattleStems().size(); ++s) {
    const std::string& stem = BattleStems()[s];
    const VoicePlan v = VoiceOf(1000 + static_cast<int>(s));
    for (const BattleSound& b : BattleSounds(stem)) {
      // 99 must be caught first, as kinds has six entries.
      Utterance u = b.number == 99 ? Utterance::KnockOut : kinds[b.number];
      // A stem has 128 fork numbers to itself, enough for sound numbers up to 99; the swing below
      // draws from a second range that starts at 20000.
      std::vector<float> sound = Vocalise(v, u, rng.Fork(10000 + s * 128 + static_cast<uint64_t>(b.number)));
      if (b.number <= 2) {
        // The attacks carry the swing of the limb under the shout.
        SampleRandom w = rng.Fork(20000 + s * 128 + static_cast<uint64_t>(b.number));
        AddInto(sound, 0, Whoosh(0.2, 500, 2500, w), 0.35);
      }
      if (!WriteSound(sink, ".\\se\\battle_se\\" + b.name, sound)) return false;
    }
  }
  for (const CastEntry& e : FigureCast::Entries()) {
    const VoicePlan v = VoiceOf(e.number);
    const Utterance quote[kQuoteVoices] = {Utterance::Proud, Utterance::Laugh, Utterance::Calm};
    for (int k = 0; k < kQuoteVoices; ++k) {
      auto sound = Vocalise(v, quote[k], rng.Fork(30000 + static_cast<uint64_t>(e.number) * 8 + static_cast<uint64_t>(k)));
      if (!WriteSound(sink, ".\\se\\windemo_se\\" + QuoteVoiceName(e.number, k), sound)) return false;
    }
    const Utterance talk[kStoryVoices] = {Utterance::Calm, Utterance::Special};
    for (int k = 0; k < kStoryVoices; ++k) {
      auto sound = Vocalise(v, talk[k], rng.Fork(40000 + static_cast<uint64_t>(e.number) * 8 + static_cast<uint64_t>(k)));
      if (!WriteSound(sink, ".\\se\\story_se\\" + StoryVoiceName(e.number, k), sound)) return false;
    }
  }
  // The four effects share one generator, so changing how much one draws alters the noise in those
  // made after it.
  SampleRandom r = rng.Fork(50000);
  std::vector<float> chime = Chime({72, 79, 84}, 1.5, 0.15, r);
  std::vector<float> wind = Whoosh(2.0, 300, 900, r);
  // The second gust starts at 0.8 seconds and lasts 1.6, which stretches the wind from 2.0 to 2.4
  // seconds.
  AddInto(wind, static_cast<size_t>(0.8 * kRate), Whoosh(1.6, 900, 400, r), 0.8);
  std::vector<float> thud = Impact(1.0, 0.1, r);
  std::vector<float> steps;
  for (int k = 0; k < 4; ++k) AddInto(steps, static_cast<size_t>(k * 0.32 * kRate), Impact(0.2, 0.2, r), 0.7);
  const std::vector<float>* story[] = {&chime, &wind, &thud, &steps};
  for (size_t k = 0; k < StorySoundNames().size(); ++k) {
    if (!WriteSound(sink, ".\\se\\story_se\\" + StorySoundNames()[k], *story[k])) return false;
  }
  return true;
}

}  // namespace sampledata::media
