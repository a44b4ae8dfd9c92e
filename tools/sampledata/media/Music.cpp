/*
 * Composes the looping tracks and a jingle as note lists, renders them to Ogg files and writes the
 * text table that maps music numbers to them. MakeTracks lays out the plans, Compose turns a plan
 * into intro and loop bars, and TrackSamples renders those. The table and the files come from the
 * same MusicTracks list, so names and numbers agree. The loop point travels in the table;
 * RenderTrack does not pass it to the encoder.
 */
#include "Music.h"

#include <algorithm>
#include <cstdio>

#include "Synth.h"
#include "formats/ogg_writer.h"

namespace sampledata::media {
namespace {

std::vector<MusicTrack> MakeTracks() {
  std::vector<MusicTrack> t;
  // The six stage designs: stage n plays the track of design (n - 1) mod 6.
  const double bpms[6] = {132, 120, 144, 110, 126, 150};
  const int roots[6] = {57, 52, 55, 50, 53, 59};
  for (int d = 0; d < 6; ++d) {
    MusicTrack s;
    s.file = "bgm_stage" + std::to_string(d);
    // The 58 stage numbers are dealt out in turn: design 0 gets 1, 7 and so on up to 55, design 4
    // gets 5 up to 53.
    for (int n = 1; n <= 58; ++n)
      if ((n - 1) % 6 == d) s.numbers.push_back(n);
    s.bpm = bpms[d];
    s.root = roots[d];
    s.minor = d % 2 == 0;
    s.style = 0;
    t.push_back(s);
  }
  auto add = [&](const std::string& file, std::vector<int> numbers, double bpm, int root, bool minor, int style,
                 int intro, int loop, bool loops = true) {
    MusicTrack m;
    m.file = file, m.numbers = std::move(numbers), m.bpm = bpm, m.root = root, m.minor = minor, m.style = style;
    m.introBars = intro, m.loopBars = loop, m.loop = loops;
    t.push_back(m);
  };
  add("bgm_challenger", {81}, 150, 52, true, 2, 1, 4);
  add("bgm_continue", {82}, 100, 50, true, 1, 1, 6);
  add("bgm_gameover", {83}, 90, 45, true, 3, 1, 2, false);
  add("bgm_routemap", {85}, 112, 55, false, 2, 1, 6);
  add("bgm_option", {86}, 104, 60, false, 1, 2, 8);
  add("bgm_winner", {98}, 128, 60, false, 2, 1, 6);
  add("bgm_select", {99}, 138, 57, true, 0, 1, 8);
  add("bgm_story", {kStoryMusic}, 84, 50, true, 1, 1, 6);
  add("bgm_ending", {kEndingMusic}, 92, 55, false, 1, 2, 8);
  add("bgm_staffroll", {kStaffRollMusic}, 100, 53, false, 1, 2, 12);
  return t;
}

Instrument Bass(int style) {
  Instrument i = MakeInstrument(style == 1 ? Wave::Triangle : Wave::Saw, Wave::Square, 0.3, -1200,
                                {0.004, 0.12, 0.6, 0.05}, 500, 0.55);
  i.cutoffEnv = style == 0 ? 1500 : 400;
  return i;
}

Instrument Pad(int style) {
  return MakeInstrument(style == 1 ? Wave::Triangle : Wave::Saw, Wave::Saw, 0.8, 9, {0.15, 0.4, 0.6, 0.25},
                        style == 1 ? 1200 : 1800, 0.16);
}

Instrument Lead(int style) {
  Instrument i = MakeInstrument(style == 1 ? Wave::Sine : style == 2 ? Wave::Pulse25 : Wave::Square, Wave::Sine, 0.4,
                                1200, {0.01, 0.15, 0.55, 0.12}, style == 1 ? 3000 : 5000, 0.3);
  i.vibratoHz = 5.5;
  i.vibratoCents = 12;
  return i;
}

Instrument Arp() {
  Instrument i = MakeInstrument(Wave::Square, Wave::Sine, 0.0, 0, {0.002, 0.08, 0.2, 0.05}, 2500, 0.14);
  i.cutoffEnv = 3000;
  return i;
}

Song Compose(const MusicTrack& t, SampleRandom rng) {
  // The random draws happen in a fixed order: progression, motif, intro bars, loop bars. Adding or
  // moving a draw changes what follows it in the track.
  Song song;
  song.bpm = t.bpm;
  song.instruments = {Bass(t.style), Pad(t.style), Lead(t.style), Arp()};
  song.pans = {0.0, -0.25, 0.2, 0.35};
  const int major[7] = {0, 2, 4, 5, 7, 9, 11}, minor[7] = {0, 2, 3, 5, 7, 8, 10};
  const int* scale = t.minor ? minor : major;
  auto degreeNote = [&](int degree, int octave) {
    // Integer division rounds towards zero, so negative degrees need care. Degree -1 becomes scale
    // step 6 one octave down, and degree 7 becomes step 0 one octave up.
    int d = ((degree % 7) + 7) % 7;
    int o = octave + (degree < 0 ? (degree - 6) / 7 : degree / 7);
    return t.root + 12 * o + scale[d];
  };
  // A progression of scale degrees, one chord a bar.
  const int progressions[4][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 4, 5, 3}};
  const int* prog = progressions[rng.Range(0, 3)];
  // A two-bar motif the lead varies.
  std::vector<NoteEvent> motif;
  // The motif fills 32 steps, with the last length cut to fit. About one draw in six leaves a
  // rest. The midi field holds a scale degree here, and makeBar turns it into a note.
  for (int s = 0; s < 32;) {
    int len = t.style == 1 ? 4 * rng.Range(1, 2) : 2 * rng.Range(1, 2);
    if (s + len > 32) len = 32 - s;
    if (rng.Range(0, 5) > 0) motif.push_back({s, rng.Range(0, 6), len, 0.8 + 0.2 * rng.Unit()});
    s += len;
  }
  auto makeBar = [&](int index, bool intro, bool last) {
    Bar bar;
    bar.parts.resize(4);
    const int chord = prog[index % 4];
    // Bass: roots on the beats (eighths when driving).
    const int bassStep = t.style == 0 ? 2 : 4;
    for (int s = 0; s < 16; s += bassStep) {
      // The driving bass jumps up an octave on the last of each four eighths, at steps 6 and 14.
      int n = degreeNote(chord, -2) + ((s / bassStep) % 4 == 3 && t.style == 0 ? 12 : 0);
      bar.parts[0].push_back({s, n, bassStep, 0.9});
    }
    // Pad: the triad held through the bar.
    for (int k = 0; k < 3; ++k) bar.parts[1].push_back({0, degreeNote(chord + 2 * k, 0), 16, 0.8});
    // Lead: the motif over the chord, silent in the intro.
    if (!intro) {
      for (const NoteEvent& m : motif) {
        // Even bars play steps 0 to 15 of the motif and odd bars 16 to 31, moved back to the start
        // of the bar by the % 16 below.
        if ((m.step >= 16) != (index % 2 == 1)) continue;
        int degree = chord + m.midi;
        // In the fourth bar of a progression about one note in three may shift by a scale step,
        // which varies the repeat.
        if (index % 4 == 3 && rng.Range(0, 2) == 0) degree += rng.Range(-1, 1);
        bar.parts[2].push_back({m.step % 16, degreeNote(degree, 1), m.length, m.velocity});
      }
    }
    // Arpeggio in sixteenths for the driving tracks.
    if (t.style == 0 || t.style == 2) {
      for (int s = 0; s < 16; s += 2) bar.parts[3].push_back({s, degreeNote(chord + 2 * ((s / 2) % 3), 1), 1, 0.7});
    }
    // Drums.
    auto hit = [&](int s, Drum d, double v = 1.0) { bar.drums.push_back({s, d, v}); };
    if (t.style == 0) {
      for (int s = 0; s < 16; s += 4) hit(s, Drum::Kick);
      if (rng.Range(0, 1)) hit(10, Drum::Kick, 0.7);
      hit(4, Drum::Snare), hit(12, Drum::Snare);
      for (int s = 0; s < 16; s += 2) hit(s, s % 4 == 2 ? Drum::OpenHat : Drum::ClosedHat, 0.6);
    } else if (t.style == 2) {
      hit(0, Drum::Kick), hit(8, Drum::Kick);
      for (int s : {4, 12}) hit(s, Drum::Snare);
      for (int s : {13, 14, 15}) hit(s, Drum::Snare, 0.4);
      for (int s = 0; s < 16; s += 4) hit(s, Drum::ClosedHat, 0.5);
    } else if (t.style == 1) {
      hit(0, Drum::Kick, 0.6);
      hit(8, Drum::ClosedHat, 0.3);
    } else {
      hit(0, Drum::Crash, 0.8), hit(0, Drum::Kick), hit(6, Drum::LowTom, 0.7), hit(10, Drum::HighTom, 0.7);
    }
    if (last && t.style != 1) {
      hit(12, Drum::HighTom, 0.8), hit(14, Drum::LowTom, 0.8);
    }
    // index restarts at 0 for the loop, so this crash marks the loop's first bar and sounds again
    // when it repeats. The chords start over there too.
    if (index == 0 && !intro && t.style != 1) hit(0, Drum::Crash, 0.7);
    return bar;
  };
  for (int b = 0; b < t.introBars; ++b) song.intro.push_back(makeBar(b, true, b + 1 == t.introBars));
  for (int b = 0; b < t.loopBars; ++b) song.loop.push_back(makeBar(b, false, b + 1 == t.loopBars));
  return song;
}

}  // namespace

const std::vector<MusicTrack>& MusicTracks() {
  static const std::vector<MusicTrack> tracks = MakeTracks();
  return tracks;
}

double LoopSeconds(const MusicTrack& t) {
  // Counted in whole bar frames: a bar of 88200 frames and an intro of two bars give 176400 /
  // 44100 = 4 seconds.
  return static_cast<double>(BarFrames(t.bpm) * static_cast<size_t>(t.introBars)) / kRate;
}

std::string MusicTableText() {
  std::string s = "// music table: number, looping, loop point (seconds), file in .\\bgm\r\n";
  // Pointers into MusicTracks() stay valid because that list is static and const. A track with
  // several numbers gets a row for each.
  std::vector<std::pair<int, const MusicTrack*>> rows;
  for (const MusicTrack& t : MusicTracks())
    for (int n : t.numbers) rows.push_back({n, &t});
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [n, t] : rows) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "[BGM_%03d]\r\nIsLoop=%d\r\nLoopPos=%.6f\r\nFile=%s\r\n\r\n", n, t->loop ? 1 : 0,
                  t->loop ? LoopSeconds(*t) : 0.0, t->file.c_str());
    s += buf;
  }
  return s;
}

std::vector<int16_t> TrackSamples(const MusicTrack& t, SampleRandom rng, size_t* loopStart) {
  // Notes and rendering use separate forks of the rng passed in, so RenderTrack and a direct
  // caller get the same samples from the same rng.
  RenderedSong song = RenderSong(Compose(t, rng.Fork(1)), rng.Fork(2));
  if (loopStart) *loopStart = song.loopStart;
  return song.pcm;
}

std::vector<uint8_t> RenderTrack(const MusicTrack& t, SampleRandom rng) {
  return testsupport::EncodeOgg(TrackSamples(t, rng), 2, kRate, 0.0f);
}

bool WriteMusic(const FileSink& sink, SampleRandom rng) {
  const std::string table = MusicTableText();
  if (!sink(".\\bgm\\bgm.txt", std::vector<uint8_t>(table.begin(), table.end()))) return false;
  // The fork number is the track's place in the list, so inserting a track changes the random
  // choices of those after it.
  uint64_t salt = 0;
  for (const MusicTrack& t : MusicTracks()) {
    if (!sink(".\\bgm\\" + t.file + ".ogg", RenderTrack(t, rng.Fork(++salt)))) return false;
  }
  return true;
}

}  // namespace sampledata::media
