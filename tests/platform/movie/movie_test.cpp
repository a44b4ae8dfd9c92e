/*
 * Plays small generated movies through a Movie object and checks the state, position, pictures,
 * sound and events it reports. Fixtures writes the movies on first use and the tests share them.
 * Pictures carry their own number, which Take reads back from the copied pixels, so a test can
 * tell which frame was shown. Tests on FixedClock step the clock by hand, which turns the expected
 * frame into arithmetic on the tick count; PlaySound does the same while it collects sound. The
 * MovieRealClock tests let real time pass, so they check ranges or wait for the hook.
 */
#include "movie/movie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/sync.h"
#include "formats/movie_writer.h"
#include "support/test_env.h"

namespace {

using movie::MediaTime;
using movie::Movie;
using movie::State;
using testsupport::MoviePlan;

// MoviePlan is not told this rate, so it has to agree with what WriteTestMovie produces. The
// 333333 expected from AverageFrameTime below is the same rate in media time units.
constexpr int kFps = 30;
// 1.5 seconds at 30 fps, or 90 ticks of the fixed clock. Numbering starts at 0, so the last
// picture is number 44.
constexpr int kFrames = 45;
// 735 at 44100 Hz. The division leaves no remainder, so one such block per tick keeps sound and
// clock in step without drift.
constexpr int kTickFrames = movie::kAudioRate / 60;  // sound frames per 60 Hz tick

// Inside frame k of a 30 fps movie.
MediaTime FrameTime(int k) { return k * movie::kUnitsPerSecond / kFps + 1000; }

// The fixtures, written once for the whole program.
class Fixtures {
 public:
  static const Fixtures& Get() {
    // Built by the first test that asks and never deleted, so tmp_ is not destructed while a test
    // may still need the files.
    static Fixtures* f = new Fixtures();
    return *f;
  }
  std::string bars;       // system stream, MP2 tone
  std::string silent;     // system stream, no sound stream
  std::string bare;       // bare video stream
  std::string tone32k;    // system stream, 32 kHz mono tone
  std::string resizing;   // bare video stream that changes its size half-way
  std::string dir;

 private:
  // The paths are assigned in the body because tmp_ is declared after the strings and is not yet
  // constructed when they are.
  Fixtures() {
    dir = tmp_.path();
    bars = tmp_ / "bars.mpg";
    silent = tmp_ / "silent.mpg";
    bare = tmp_ / "bars.m1v";
    tone32k = tmp_ / "tone32k.mpg";
    resizing = tmp_ / "resize.m1v";
    std::string error;
    MoviePlan s;
    s.frames = kFrames;
    // EXPECT rather than ASSERT, since ASSERT returns from the function and a constructor cannot
    // use it. A failed write is charged to whichever test calls Get() first.
    EXPECT_TRUE(testsupport::WriteTestMovie(bars, s, &error)) << error;
    MoviePlan q = s;
    q.withSound = false;
    EXPECT_TRUE(testsupport::WriteTestMovie(silent, q, &error)) << error;
    // Copied from the plan without sound, because a bare video stream has no place for any.
    MoviePlan e = q;
    e.container = "mpeg1video";
    EXPECT_TRUE(testsupport::WriteTestMovie(bare, e, &error)) << error;
    MoviePlan t = s;
    t.sampleRate = 32000;
    t.channels = 1;
    // Two seconds at 30 fps, longer than the one second of sound that the resampling test reads.
    t.frames = 60;
    EXPECT_TRUE(testsupport::WriteTestMovie(tone32k, t, &error)) << error;
    // Two bare streams back to back, the second one's pictures smaller.
    MoviePlan a = e;
    a.frames = 15;
    MoviePlan b = e;
    b.frames = 15;
    // Continues the numbering over the join: the first part holds 0 to 14, the second 15 to 29. A
    // number of 15 or more therefore identifies a smaller picture.
    b.firstNumber = 15;
    b.width = 96;
    b.height = 64;
    std::string pa = tmp_ / "a.m1v", pb = tmp_ / "b.m1v";
    EXPECT_TRUE(testsupport::WriteTestMovie(pa, a, &error)) << error;
    EXPECT_TRUE(testsupport::WriteTestMovie(pb, b, &error)) << error;
    testsupport::WriteFile(resizing, testsupport::ReadFile(pa) + testsupport::ReadFile(pb));
  }
  testsupport::TempDir tmp_;
};

// What one CopyPicture call gave. The number stays -1 and both flags stay false unless the copy
// succeeded, so a failed copy cannot pass for picture 0.
struct Shot {
  host::Result result = host::kResultFail;
  int number = -1;
  bool upright = false;
  bool opaque = false;
  movie::PictureInfo info;
};

// Copies the current picture into a buffer of exactly PictureBytes and inspects its pixels. It
// neither starts the movie nor moves the clock, so tests may call it repeatedly at the same
// moment.
Shot Take(Movie& m) {
  Shot s;
  std::vector<uint8_t> buf(m.PictureBytes());
  s.result = m.CopyPicture(buf.data(), buf.size(), &s.info);
  if (s.result != host::kResultOk) return s;
  const int w = m.Width(), h = m.Height(), p = m.Pitch();
  s.number = testsupport::ReadFrameNumber(buf.data(), p, w, h);
  s.upright = true;
  s.opaque = true;
  // The test picture is red along its top row and blue along its bottom row. Sampling both at four
  // columns, the two edges included, catches a picture that is flipped or has a wrong pitch.
  for (int x : {0, w / 4, w / 2, w - 1}) {
    s.upright = s.upright && testsupport::IsRedPixel(buf.data(), p, x, 0) &&
                testsupport::IsBluePixel(buf.data(), p, x, h - 1);
  }
  // Pixels are four bytes wide with alpha in the last one. One value other than 255 anywhere
  // clears the flag for the whole picture.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.opaque = s.opaque && buf[y * p + x * 4 + 3] == 255;
  return s;
}

// Playback under the fixed clock: every tick is exactly 1/60 s.
class FixedClock : public ::testing::Test {
 protected:
  // The clock mode is a global switch of the host, so TearDown has to put it back or the
  // real-clock tests in the same process would wait on a clock that nobody advances.
  void SetUp() override { host::SetFixedClock(true); }
  void TearDown() override { host::SetFixedClock(false); }
  static void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) host::AdvanceFixedFrame();
  }
};

// The second case opens a file that has sound but asks for none, and the last two ask for sound
// that is not there. HasAudio is true only when the request and the stream come together.
TEST(MovieOpen, ReportsGeometryTimingAndSound) {
  const Fixtures& f = Fixtures::Get();
  struct Case {
    std::string path;
    bool withAudio;
    bool hasAudio;
  } cases[] = {
      {f.bars, true, true},
      {f.bars, false, false},
      {f.silent, true, false},
      {f.bare, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.withAudio ? " with audio" : " without audio"));
    Movie m;
    ASSERT_EQ(m.Open(c.path, c.withAudio), host::kResultOk);
    EXPECT_TRUE(m.IsOpen());
    EXPECT_EQ(m.Width(), 160);
    EXPECT_EQ(m.Height(), 128);
    EXPECT_EQ(m.Pitch(), 640);
    EXPECT_EQ(m.PictureBytes(), 640u * 128u);
    EXPECT_EQ(m.AverageFrameTime(), 333333);
    EXPECT_EQ(m.HasAudio(), c.hasAudio);
    // 45 frames at 30 fps; the sound may run on to the end of its last block.
    EXPECT_GE(m.Duration(), kFrames * movie::kUnitsPerSecond / kFps);
    // The slack is 50 ms: with 45 frames the duration has to lie between 1.5 and 1.55 seconds.
    EXPECT_LE(m.Duration(), kFrames * movie::kUnitsPerSecond / kFps + movie::kUnitsPerSecond / 20);
    EXPECT_EQ(m.GetState(), State::kStopped);
    EXPECT_EQ(m.Position(), 0);
    // Nothing is shown before the movie first runs or pauses.
    EXPECT_EQ(Take(m).result, host::kResultFalse);
  }
}

TEST(MovieOpen, MissingOrBrokenFilesFailCleanly) {
  const Fixtures& f = Fixtures::Get();
  testsupport::TempDir tmp;
  std::string good = testsupport::ReadFile(f.bars);
  std::string noise;
  // A fixed seed and wrapping 32-bit arithmetic give the same bytes on each run, so a failure can
  // be repeated. The top byte is taken because the low bits of such a generator follow short
  // cycles.
  uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(x >> 24));
  }
  testsupport::WriteFile(tmp / "noise.mpg", noise);
  testsupport::WriteFile(tmp / "text.mpg", std::string("this is not a movie\n"));
  testsupport::WriteFile(tmp / "empty.mpg", std::string());
  testsupport::WriteFile(tmp / "head.mpg", good.substr(0, 60));
  testsupport::MakeDirs(tmp / "folder.mpg");
  // Names that lead to no file must give the file-not-found result. Names that exist but hold no
  // playable movie, a folder among them, must give the general failure. The URL belongs to the
  // first group because it is looked up as a file name.
  struct Case {
    std::string path;
    host::Result expected;
  } cases[] = {
      {tmp / "missing.mpg", movie::kResultFileNotFound},
      {"", movie::kResultFileNotFound},
      {"http://127.0.0.1:9/bars.mpg", movie::kResultFileNotFound},
      {tmp / "noise.mpg", host::kResultFail},
      {tmp / "text.mpg", host::kResultFail},
      {tmp / "empty.mpg", host::kResultFail},
      {tmp / "head.mpg", host::kResultFail},
      {tmp / "folder.mpg", host::kResultFail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Movie m;
    EXPECT_EQ(m.Open(c.path, true), c.expected);
    EXPECT_FALSE(m.IsOpen());
    // A movie that failed to open must refuse commands and answer queries with neutral values, so
    // a caller may go on using the object.
    EXPECT_EQ(m.Run(), host::kResultFail);
    EXPECT_EQ(m.Pause(), host::kResultFail);
    EXPECT_EQ(m.Stop(), host::kResultFail);
    EXPECT_EQ(m.Seek(0), host::kResultFail);
    EXPECT_EQ(m.GetState(), State::kStopped);
    EXPECT_EQ(m.Position(), 0);
    EXPECT_EQ(m.Duration(), 0);
    uint8_t byte = 0;
    EXPECT_EQ(m.CopyPicture(&byte, 1, nullptr), host::kResultFail);
    // Four stereo frames are eight samples. They start at 1 so that the check on the last one
    // shows the buffer was filled with silence, not merely left alone.
    int16_t sound[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(m.ReadAudio(sound, 4), 0);
    EXPECT_EQ(sound[7], 0);
    EXPECT_FALSE(m.GetEvent(nullptr));
  }
  // A failed open leaves an open movie closed.
  Movie m;
  // Open is called twice on one object: the second call must drop the first movie even though it
  // has nothing to put in its place.
  ASSERT_EQ(m.Open(f.bars, true), host::kResultOk);
  EXPECT_EQ(m.Open(tmp / "noise.mpg", true), host::kResultFail);
  EXPECT_FALSE(m.IsOpen());
  EXPECT_EQ(m.Width(), 0);
}

TEST(MovieOpen, NameIsAlwaysAPlainFile) {
  // Names that FFmpeg would otherwise take as a protocol or a list of files.
  const Fixtures& f = Fixtures::Get();
  testsupport::TempDir tmp;
  for (const char* name : {"concat:bars.mpg|bars.mpg", "pipe:0", "subfile:x.mpg"}) {
    SCOPED_TRACE(name);
    std::string path = tmp / name;
    // Stops here if the file system refuses such a name; otherwise the failing Open below would be
    // blamed on the name handling.
    ASSERT_TRUE(testsupport::WriteFile(path, testsupport::ReadFile(f.bars)));
    Movie m;
    ASSERT_EQ(m.Open(path, false), host::kResultOk);
    EXPECT_EQ(m.Width(), 160);
  }
}

// At 60 ticks and 30 pictures a second, tick t shows picture t / 2. Ticks 6 and 7 both show
// picture 3, and the 90 ticks cover all 45 pictures.
TEST_F(FixedClock, PicturesAdvanceEveryTwoTicksAndComeOutUpright) {
  const Fixtures& f = Fixtures::Get();
  for (const std::string& path : {f.bars, f.bare}) {
    SCOPED_TRACE(path);
    host::SetFixedClock(true);
    Movie m;
    ASSERT_EQ(m.Open(path, true), host::kResultOk);
    ASSERT_EQ(m.Run(), host::kResultOk);
    // Starting from 0 also demands that the first serial is not 0, because tick 0 must count as a
    // change.
    uint64_t lastSerial = 0;
    for (int tick = 0; tick < kFrames * 2; ++tick) {
      SCOPED_TRACE("tick " + std::to_string(tick));
      Shot s = Take(m);
      ASSERT_EQ(s.result, host::kResultOk);
      EXPECT_EQ(s.number, tick / 2);
      EXPECT_TRUE(s.upright);
      EXPECT_TRUE(s.opaque);
      EXPECT_EQ(s.info.width, 160);
      EXPECT_EQ(s.info.height, 128);
      EXPECT_EQ(s.info.pitch, 640);
      // The reported time is the start of the picture, not the clock's position: at tick 5 it is
      // 666666, the start of picture 2, although the clock already stands at 833333.
      EXPECT_EQ(s.info.time, (tick / 2) * movie::kUnitsPerSecond / kFps);
      // A new picture only when the frame changes.
      EXPECT_EQ(s.info.serial != lastSerial, tick % 2 == 0);
      lastSerial = s.info.serial;
      Tick();
    }
  }
}

TEST_F(FixedClock, EndOfStreamQueuesCompleteOnceAndClampsToDuration) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.bars, true), host::kResultOk);
  // Atomic because the hook can run outside the test's thread; the last test of this file receives
  // it while its own thread is blocked.
  std::atomic<int> notified{0};
  m.SetEventNotify([&] { ++notified; });
  ASSERT_EQ(m.Run(), host::kResultOk);
  const MediaTime duration = m.Duration();
  int ticks = 0;
  movie::Event ev;
  while (m.Position() < duration) {
    // Asked before each step, so an event queued even one tick too early fails the test.
    ASSERT_FALSE(m.GetEvent(&ev)) << "event before the end at tick " << ticks;
    Tick();
    ASSERT_LT(++ticks, 200);
  }
  // The duration in ticks, rounded up. Exactly 1.5 seconds gives 90; 1.52 seconds is 91.2 ticks
  // and gives 92, the first tick at or past the end.
  EXPECT_EQ(ticks, static_cast<int>((duration * 60 + movie::kUnitsPerSecond - 1) / movie::kUnitsPerSecond));
  Tick(10);
  EXPECT_EQ(m.Position(), duration);  // exactly, however far the clock runs on
  // Reaching the end does not stop the movie by itself. The owner has to react to the event by
  // calling Stop or Seek.
  EXPECT_EQ(m.GetState(), State::kRunning);
  ASSERT_TRUE(m.GetEvent(&ev));
  EXPECT_EQ(ev.code, movie::kEventComplete);
  EXPECT_FALSE(m.GetEvent(&ev));
  EXPECT_EQ(notified.load(), 1);
  EXPECT_EQ(Take(m).number, kFrames - 1);

  // A hook taken away is not called again.
  m.SetEventNotify(nullptr);
  // Seeking back arms the end event again: the second pass queues a new one for GetEvent, while
  // the count of hook calls stays at 1.
  ASSERT_EQ(m.Seek(0), host::kResultOk);
  Tick(200);
  EXPECT_TRUE(m.GetEvent(&ev));
  EXPECT_EQ(notified.load(), 1);
}

TEST_F(FixedClock, LoopingSeekToStartPlaysFromZeroAgain) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.bars, true), host::kResultOk);
  ASSERT_EQ(m.Run(), host::kResultOk);
  movie::Event ev;
  // Several rounds, so that state left over from one pass, such as an end event already sent,
  // would show up in the next.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ticks = 0;
    while (!m.GetEvent(&ev)) {
      Take(m);
      Tick();
      ASSERT_LT(++ticks, 200);
    }
    EXPECT_EQ(ev.code, movie::kEventComplete);
    EXPECT_EQ(Take(m).number, kFrames - 1);
    // What the pump does for a looping movie: seek the running movie to 0.
    ASSERT_EQ(m.Seek(0), host::kResultOk);
    EXPECT_EQ(m.GetState(), State::kRunning);
    // Exactly 0, because the fixed clock does not move between the seek and this query.
    EXPECT_EQ(m.Position(), 0);
    Shot s = Take(m);
    EXPECT_EQ(s.number, 0);
    EXPECT_TRUE(s.upright);
    Tick(2);
    EXPECT_EQ(Take(m).number, 1);
  }
}

TEST_F(FixedClock, SeekOnAStoppedOrPausedMovieShowsThePictureAtThatTime) {
  const Fixtures& f = Fixtures::Get();
  // Times outside the movie are clamped, not refused: -5 lands on 0 and 100 seconds lands on the
  // duration, where the last picture is shown.
  struct Case {
    MediaTime time;
    int number;
  } cases[] = {
      {0, 0},
      {FrameTime(5), 5},                     // inside the first group of pictures
      {FrameTime(12), 12},                   // a key picture
      {FrameTime(22), 22},                   // reordered pictures before the next key
      {FrameTime(40), 40},
      {FrameTime(kFrames - 1), kFrames - 1},
      {100 * movie::kUnitsPerSecond, kFrames - 1},  // past the end: the last picture
      {-5, 0},
  };
  for (const std::string& path : {f.bars, f.bare}) {
    // Stopped and paused movies must behave alike here; they differ only in the state that
    // GetState reports after each seek.
    for (bool paused : {false, true}) {
      SCOPED_TRACE(path + (paused ? " paused" : " stopped"));
      Movie m;
      ASSERT_EQ(m.Open(path, true), host::kResultOk);
      ASSERT_EQ(m.Run(), host::kResultOk);
      Tick(6);
      EXPECT_EQ(Take(m).number, 3);
      ASSERT_EQ(paused ? m.Pause() : m.Stop(), host::kResultOk);
      const State held = paused ? State::kPaused : State::kStopped;
      for (const Case& c : cases) {
        SCOPED_TRACE("seek to " + std::to_string(c.time));
        ASSERT_EQ(m.Seek(c.time), host::kResultOk);
        EXPECT_EQ(m.GetState(), held);
        EXPECT_EQ(m.Position(), std::clamp<MediaTime>(c.time, 0, m.Duration()));
        Shot s = Take(m);
        ASSERT_EQ(s.result, host::kResultOk);
        EXPECT_EQ(s.number, c.number);
        EXPECT_TRUE(s.upright);
        Tick(3);  // the clock does not move a held movie
        EXPECT_EQ(Take(m).number, c.number);
      }
      // Running again plays on from the seek position.
      ASSERT_EQ(m.Seek(FrameTime(20)), host::kResultOk);
      ASSERT_EQ(m.Run(), host::kResultOk);
      EXPECT_EQ(Take(m).number, 20);
      // Four ticks add 666666 units, rounded down: 6667666 + 666666 = 7334332, just past the start
      // of picture 22 at 7333333. Without the 1000 units that FrameTime adds, the sum would be
      // 7333332 and picture 21 would still be showing.
      Tick(4);
      EXPECT_EQ(Take(m).number, 22);
    }
  }
}

TEST_F(FixedClock, StateChangesTakeEffectAtOnce) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.bars, true), host::kResultOk);
  ASSERT_EQ(m.Pause(), host::kResultOk);  // cues the first picture
  EXPECT_EQ(m.GetState(), State::kPaused);
  EXPECT_EQ(Take(m).number, 0);
  ASSERT_EQ(m.Run(), host::kResultOk);
  EXPECT_EQ(m.GetState(), State::kRunning);
  Tick(20);
  ASSERT_EQ(m.Pause(), host::kResultOk);
  EXPECT_EQ(m.GetState(), State::kPaused);
  const MediaTime held = m.Position();
  EXPECT_EQ(held, 20 * movie::kUnitsPerSecond / 60);
  Tick(20);
  EXPECT_EQ(m.Position(), held);
  // 20 ticks are a third of a second, which is picture 10. The 20 ticks spent paused do not count.
  EXPECT_EQ(Take(m).number, 10);
  ASSERT_EQ(m.Run(), host::kResultOk);
  Tick(2);
  EXPECT_EQ(Take(m).number, 11);
  ASSERT_EQ(m.Stop(), host::kResultOk);
  EXPECT_EQ(m.GetState(), State::kStopped);
  Tick(10);
  EXPECT_EQ(Take(m).number, 11);  // a stopped movie keeps its picture
  // Stop keeps the position, so Run goes on from 22 played ticks, picture 11. Two more ticks make
  // 24, picture 12.
  ASSERT_EQ(m.Run(), host::kResultOk);
  ASSERT_EQ(m.Run(), host::kResultOk);  // running twice changes nothing
  EXPECT_EQ(Take(m).number, 11);
  Tick(2);
  EXPECT_EQ(Take(m).number, 12);
}

TEST_F(FixedClock, CopyRefusesABufferSmallerThanThePicture) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.bars, false), host::kResultOk);
  ASSERT_EQ(m.Run(), host::kResultOk);
  // Sixteen spare bytes with a known pattern behind the picture show whether a copy runs past its
  // end.
  std::vector<uint8_t> buf(m.PictureBytes() + 16, 0xAB);
  EXPECT_EQ(m.CopyPicture(buf.data(), m.PictureBytes() - 1, nullptr), host::kResultFail);
  // A refused copy must leave the buffer untouched, with no partial picture in it.
  for (uint8_t b : buf) ASSERT_EQ(b, 0xAB);
  EXPECT_EQ(m.CopyPicture(nullptr, m.PictureBytes(), nullptr), host::kResultFail);
  EXPECT_EQ(m.CopyPicture(buf.data(), buf.size(), nullptr), host::kResultOk);
  // The call was told of the larger size, yet it may write only PictureBytes.
  for (size_t i = m.PictureBytes(); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAB);
}

TEST_F(FixedClock, AStreamThatChangesSizeIsScaledToTheOpenedSize) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.resizing, false), host::kResultOk);
  EXPECT_EQ(m.Width(), 160);
  EXPECT_EQ(m.Height(), 128);
  ASSERT_EQ(m.Run(), host::kResultOk);
  int smaller = 0;
  for (int tick = 0; tick < 60; tick += 2) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    Shot s = Take(m);
    ASSERT_EQ(s.result, host::kResultOk);
    // The decoder drops the first stream's last picture at the join, so the
    // second stream's pictures come one slot early.
    EXPECT_GE(s.number, tick / 2);
    // Example of the early slot: picture 15 shows in slot 14 and 29 in slot 28. Slot 29 has
    // nothing newer and keeps 29, so both bounds hold throughout.
    EXPECT_LE(s.number, tick / 2 + 1);
    EXPECT_TRUE(s.upright);
    EXPECT_EQ(s.info.width, 160);
    EXPECT_EQ(s.info.height, 128);
    // Counts pictures from the 96x64 stream, to make sure the test really saw scaled ones and not
    // just the first half.
    smaller += s.number >= 15;
    Tick(2);
  }
  EXPECT_GE(smaller, 12);
}

// Samples are widened to double before squaring, so long sounds cannot overflow the sum. An empty
// vector gives 0 instead of a division by zero.
double Rms(const std::vector<int16_t>& v) {
  double sum = 0;
  for (int16_t s : v) sum += static_cast<double>(s) * s;
  return v.empty() ? 0 : std::sqrt(sum / v.size());
}

// Plays `ticks` ticks, reading one tick of sound per tick; returns the sound
// and the number of frames that came from the movie.
std::vector<int16_t> PlaySound(Movie& m, int ticks, int* fromMovie) {
  std::vector<int16_t> all;
  *fromMovie = 0;
  // Two samples per frame, left and right interleaved.
  std::vector<int16_t> block(kTickFrames * 2);
  for (int t = 0; t < ticks; ++t) {
    *fromMovie += m.ReadAudio(block.data(), kTickFrames);
    // The whole block is kept, silent frames included, so the result has the same length whatever
    // fromMovie says.
    all.insert(all.end(), block.begin(), block.end());
    host::AdvanceFixedFrame();
  }
  return all;
}

TEST_F(FixedClock, SoundIsResampledToStereoAt44100WithItsVolume) {
  const Fixtures& f = Fixtures::Get();
  // Volume is in hundredths of a decibel: -600 is -6 dB, and 10^(-6/20) is 0.501. Full scale
  // expects an RMS near 11585, this one near 5804; the allowed error shrinks with the gain, down
  // to 1 for silence.
  struct Case {
    std::string path;
    int32_t volume;
    double gain;
  } cases[] = {
      {f.bars, movie::kVolumeFull, 1.0},
      {f.bars, -600, 0.501},
      {f.bars, movie::kVolumeSilent, 0.0},
      {f.tone32k, movie::kVolumeFull, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " at " + std::to_string(c.volume));
    Movie m;
    ASSERT_EQ(m.Open(c.path, true), host::kResultOk);
    ASSERT_TRUE(m.HasAudio());
    ASSERT_EQ(m.SetVolume(c.volume), host::kResultOk);
    EXPECT_EQ(m.Volume(), c.volume);
    ASSERT_EQ(m.Run(), host::kResultOk);
    int fromMovie = 0;
    const int ticks = 60;  // one second
    // 60 blocks of 735 make 44100 frames. Up to 1200 of them, about 27 ms, may be missing from the
    // movie at the start.
    std::vector<int16_t> sound = PlaySound(m, ticks, &fromMovie);
    // Every frame after the first block's start comes from the movie.
    EXPECT_GE(fromMovie, ticks * kTickFrames - 1200);
    // The tone's peak is half of full scale: RMS 0.5 / sqrt(2).
    EXPECT_NEAR(Rms(sound), 0.5 / std::sqrt(2.0) * 32767 * c.gain, 1200 * c.gain + 1);
    if (c.gain > 0) {
      // 440 Hz: 880 sign changes a second on the left channel, the same on the right.
      int changes = 0;
      for (size_t i = 2; i < sound.size(); i += 2) changes += (sound[i] >= 0) != (sound[i - 2] >= 0);
      // Catches a missing rate conversion: the 32 kHz tone played unconverted at 44100 Hz would
      // change sign about 1213 times.
      EXPECT_NEAR(changes, 880, 12);
      for (size_t i = 0; i < sound.size(); i += 2) ASSERT_NEAR(sound[i], sound[i + 1], 64);
    }
  }
  Movie m;
  ASSERT_EQ(m.Open(f.bars, true), host::kResultOk);
  // A volume out of range is refused as a whole, not clamped, and the earlier value stays in
  // force.
  EXPECT_EQ(m.SetVolume(1), host::kResultInvalidArg);
  EXPECT_EQ(m.SetVolume(-10001), host::kResultInvalidArg);
  EXPECT_EQ(m.Volume(), movie::kVolumeFull);
}

TEST_F(FixedClock, SoundFollowsPauseAndSeek) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.bars, true), host::kResultOk);
  // Filled with 7 so that the zero RMS below proves ReadAudio writes silence even when it returns
  // 0.
  std::vector<int16_t> block(kTickFrames * 2, 7);
  // Not running: silence, nothing taken.
  EXPECT_EQ(m.ReadAudio(block.data(), kTickFrames), 0);
  EXPECT_EQ(Rms(block), 0);
  ASSERT_EQ(m.Run(), host::kResultOk);
  int fromMovie = 0;
  PlaySound(m, 10, &fromMovie);
  EXPECT_GT(fromMovie, 0);
  ASSERT_EQ(m.Pause(), host::kResultOk);
  EXPECT_EQ(m.ReadAudio(block.data(), kTickFrames), 0);
  ASSERT_EQ(m.Seek(FrameTime(30)), host::kResultOk);
  ASSERT_EQ(m.Run(), host::kResultOk);
  // After a seek the first read must be filled completely, with sound from the new position and no
  // gap.
  EXPECT_EQ(m.ReadAudio(block.data(), kTickFrames), kTickFrames);
  EXPECT_GT(Rms(block), 5000);
  // Past the end of the sound: silence.
  ASSERT_EQ(m.Seek(m.Duration()), host::kResultOk);
  // PlaySound resets fromMovie, so the count below covers these three ticks alone.
  PlaySound(m, 3, &fromMovie);
  EXPECT_EQ(fromMovie, 0);
}

TEST_F(FixedClock, WithAudioOnAFileWithoutSoundPlaysSilently) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.silent, true), host::kResultOk);
  EXPECT_FALSE(m.HasAudio());
  EXPECT_EQ(m.SetVolume(-1000), host::kResultOk);  // no sound to change
  ASSERT_EQ(m.Run(), host::kResultOk);
  int fromMovie = -1;
  // 30 ticks are half a second, so pictures must have reached number 15 although no sound came.
  std::vector<int16_t> sound = PlaySound(m, 30, &fromMovie);
  EXPECT_EQ(fromMovie, 0);
  EXPECT_EQ(Rms(sound), 0);
  EXPECT_EQ(Take(m).number, 15);
}

TEST_F(FixedClock, ADamagedFileEndsWithoutHanging) {
  // Good headers, then the body overwritten or cut: the movie opens or not,
  // but every call returns and the end still comes.
  const Fixtures& f = Fixtures::Get();
  testsupport::TempDir tmp;
  std::string good = testsupport::ReadFile(f.bars);
  std::string cut = good.substr(0, good.size() / 2);
  std::string scrambled = good;
  // The first 4096 bytes stay intact. After them every seventh byte is altered, and an XOR with a
  // value other than zero always changes the byte.
  for (size_t i = 4096; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
  for (const auto& [name, bytes] : {std::pair{"cut.mpg", cut}, std::pair{"scrambled.mpg", scrambled}}) {
    SCOPED_TRACE(name);
    std::string path = tmp / name;
    testsupport::WriteFile(path, bytes);
    Movie m;
    // Refusing the file is an accepted outcome; what follows applies only to a movie that did
    // open.
    if (m.Open(path, true) != host::kResultOk) continue;
    EXPECT_GT(m.Duration(), 0);
    ASSERT_EQ(m.Pause(), host::kResultOk);
    ASSERT_EQ(m.Run(), host::kResultOk);
    movie::Event ev;
    bool complete = false;
    std::vector<int16_t> block(kTickFrames * 2);
    // The limit of 400 ticks, over six seconds, turns an end that never comes into a failed check
    // instead of an endless loop.
    for (int tick = 0; tick < 400 && !complete; ++tick) {
      Take(m);
      m.ReadAudio(block.data(), kTickFrames);
      while (m.GetEvent(&ev)) complete = complete || ev.code == movie::kEventComplete;
      Tick();
    }
    EXPECT_TRUE(complete);
    // Commands must still work after a damaged stream has run out.
    EXPECT_EQ(m.Seek(FrameTime(10)), host::kResultOk);
    EXPECT_EQ(m.Stop(), host::kResultOk);
  }
}

TEST(MovieRealClock, PlaysAtAboutThirtyPicturesASecond) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.bars, true), host::kResultOk);
  ASSERT_EQ(m.Run(), host::kResultOk);
  const auto start = std::chrono::steady_clock::now();
  int last = -1;
  bool monotonic = true;
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Shot s = Take(m);
    if (s.result != host::kResultOk) continue;
    // Equal numbers are allowed because a picture lasts about 33 ms and is looked at roughly every
    // 10 ms.
    monotonic = monotonic && s.number >= last;
    last = s.number;
  }
  // The movie was started just before `start` was taken and may be slightly ahead of this figure,
  // hence the one picture of grace in the upper bound.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(monotonic);
  // The picture shown is never ahead of the clock, and not far behind it.
  EXPECT_LE(last, static_cast<int>(seconds * kFps) + 1);
  // Up to six pictures, 0.2 seconds, of lag are accepted for slow machines. If no picture ever
  // came, last is still -1 and this check fails.
  EXPECT_GE(last, static_cast<int>(seconds * kFps) - 6);
  EXPECT_GT(m.Position(), 0);
}

}  // namespace

namespace {

TEST(MovieRealClock, TheHookSaysWhenTheEndIsReachedWithoutAnyQuery) {
  const Fixtures& f = Fixtures::Get();
  Movie m;
  ASSERT_EQ(m.Open(f.silent, false), host::kResultOk);
  host::Event ended;
  m.SetEventNotify([&] { ended.Set(); });
  // Starts 0.2 seconds before the end to keep the wait short. The hook is already set, so the end
  // cannot pass unnoticed.
  ASSERT_EQ(m.Seek(m.Duration() - movie::kUnitsPerSecond / 5), host::kResultOk);
  ASSERT_EQ(m.Run(), host::kResultOk);
  // This thread makes no call on the movie while it waits, so the movie has to notice the end on
  // its own.
  ASSERT_TRUE(ended.Wait(10000));
  movie::Event ev;
  ASSERT_TRUE(m.GetEvent(&ev));
  EXPECT_EQ(ev.code, movie::kEventComplete);
  EXPECT_EQ(m.Position(), m.Duration());
  // The hook refers to `ended`, which is declared after the movie and so destroyed before it.
  // Taking the hook away first keeps it from touching a dead object.
  m.SetEventNotify(nullptr);
}

}  // namespace
