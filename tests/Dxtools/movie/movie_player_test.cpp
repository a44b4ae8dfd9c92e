// The movie player as the scenes use it: pictures into a texture read back through
// the graphics device, events through the window's message queue, sound through
// the sound device's mix, all under the fixed clock (one tick = 1/60 s).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Dxtools/DirectSoundApp.h"
#include "Dxtools/Dshowtool.h"
#include "app/AppFrame.h"
#include "audio/audio.h"
#include "host/clock.h"
#include "movie/movie.h"
#include "support/gfx_test_graphics.h"
#include "formats/movie_writer.h"
#include "support/test_env.h"

namespace {

using testsupport::MoviePlan;

constexpr int kFrames = 45;  // 1.5 s at 30 fps
constexpr uint32_t kTickFrames = 735;

class Fixtures {
 public:
  static const Fixtures& Get() {
    static Fixtures* f = new Fixtures();
    return *f;
  }
  std::string bars;    // MPEG-1 system stream with an MP2 tone
  std::string silent;  // the same pictures, no sound stream
  std::string broken;  // not a movie at all

 private:
  Fixtures() {
    bars = tmp_ / "bars.mpg";
    silent = tmp_ / "silent.mpg";
    broken = tmp_ / "broken.mpg";
    std::string error;
    MoviePlan s;
    s.frames = kFrames;
    EXPECT_TRUE(testsupport::WriteTestMovie(bars, s, &error)) << error;
    MoviePlan q = s;
    q.withSound = false;
    EXPECT_TRUE(testsupport::WriteTestMovie(silent, q, &error)) << error;
    testsupport::WriteFile(broken, std::string(4096, '\x5a'));
  }
  testsupport::TempDir tmp_;
};

// What a texture shows.
struct Shot {
  int number = -1;
  bool upright = false;
};

double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

class MoviePlayerTest : public ::testing::Test {
 protected:
  // The fixed clock and a sound device whose mix the test pulls; the real-clock
  // tests turn both off.
  virtual bool RealClock() const { return false; }

  void SetUp() override {
    host::SetFixedClock(!RealClock());
    audio::SetDeviceOptions({RealClock() ? audio::Output::kAuto : audio::Output::kNone, 0});
    ASSERT_EQ(InitSound(), 1);
    ASSERT_TRUE(ActiveSoundDevice && ActiveSoundDevice->device);
    graphics_ = std::make_unique<testsupport::GfxTestGraphics>(640, 480);
    ASSERT_TRUE(graphics_->ok()) << "no OpenGL device";
    TakeMessages();
  }
  void TearDown() override {
    DestroyMovie();
    for (TextureHandle h : textures_) FreeTexture(h);
    textures_.clear();
    graphics_.reset();
    DestroySoundDevice(ActiveSoundDevice);
    audio::SetDeviceOptions({});
    host::SetFixedClock(false);
    MovieLoop = 0;
  }

  host::WindowHandle Window() const { return graphics_->window(); }

  TextureHandle Keep(TextureHandle h) {
    if (h) textures_.push_back(h);
    return h;
  }

  // The scenes' opening sequence up to the texture the pictures are copied into.
  TextureHandle Open(const std::string& path, int withAudio) {
    DestroyMovie();
    EXPECT_EQ(CreateMovie(Window()), 1);
    EXPECT_TRUE(CurrentMovie);
    if (!CurrentMovie) return nullptr;
    EXPECT_EQ(OpenMovie(path.c_str(), withAudio), host::kResultOk);
    if (MovieNotifyMessage) {
      EXPECT_EQ(SetMovieNotifyWindow(MovieOwnerWindow), host::kResultOk);
    }
    return Keep(CreateSystemMemTexture(CurrentMovie->width, CurrentMovie->height,
                                       static_cast<gfx::Format>(CurrentMovie->format)));
  }
  // ... and on to playing.
  TextureHandle Start(const std::string& path, int withAudio, int volume = 0) {
    TextureHandle t = Open(path, withAudio);
    MovieLoop = 0;
    EXPECT_EQ(PlayMovie(), 1);
    MoviePlaying = 1;
    SetMovieVolume(volume);
    return t;
  }

  Shot Read(TextureHandle t) const {
    Shot s;
    std::vector<uint32_t> px = graphics_->Read(t);
    const TextureWrapper* w = HandleWrapper(t);
    if (!w || px.empty()) return s;
    const auto* bytes = reinterpret_cast<const uint8_t*>(px.data());
    const int pitch = w->desc.width * 4;
    const int width = CurrentMovie->width, height = CurrentMovie->height;
    s.number = testsupport::ReadFrameNumber(bytes, pitch, width, height);
    s.upright = true;
    for (int x : {0, width / 2, width - 1}) {
      s.upright = s.upright && testsupport::IsRedPixel(bytes, pitch, x, 0) &&
                  testsupport::IsBluePixel(bytes, pitch, x, height - 1);
    }
    return s;
  }

  // One 1/60 s frame: the mix of that frame is pulled, then the clock moves on.
  std::vector<int16_t> Tick() {
    std::vector<int16_t> out(kTickFrames * 2);
    ActiveSoundDevice->device->Render(out.data(), kTickFrames);
    host::AdvanceFixedFrame();
    return out;
  }

  // Movie messages posted to the window since the last call.
  int TakeMessages() {
    int n = 0;
    host::Message m;
    while (host::PeekMessage(&m, true)) {
      if (m.msg == kMovieEventMessage && m.window == Window()) ++n;
    }
    return n;
  }

  static void Fill(TextureHandle t, uint32_t argb) {
    TextureWrapper* w = HandleWrapper(t);
    ASSERT_TRUE(w);
    auto* bits = static_cast<uint8_t*>(LockTexture(w, nullptr));
    ASSERT_TRUE(bits);
    for (int y = 0; y < w->desc.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * w->lockedPitch);
      for (int x = 0; x < w->desc.width; ++x) row[x] = argb;
    }
    UnlockTexture(w);
  }

  bool AllPixels(TextureHandle t, uint32_t argb) const {
    for (uint32_t p : graphics_->Read(t)) {
      if (p != argb) return false;
    }
    return true;
  }

  std::unique_ptr<testsupport::GfxTestGraphics> graphics_;
  std::vector<TextureHandle> textures_;
};

TEST_F(MoviePlayerTest, PicturesReachTheTextureUprightEveryOtherTick) {
  TextureHandle t = Start(Fixtures::Get().bars, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(CurrentMovie->width, 160);
  EXPECT_EQ(CurrentMovie->height, 128);
  EXPECT_EQ(CurrentMovie->format, kMovieFormatX8R8G8B8);
  EXPECT_EQ(CurrentMovie->pitch, 640);
  EXPECT_EQ(CurrentMovie->state, kMovieStateRunning);
  // The screens draw the pictures from a render target they are copied on to.
  TextureHandle target = Keep(CreateRenderTarget(CurrentMovie->width, CurrentMovie->height,
                                                 static_cast<gfx::Format>(CurrentMovie->format)));
  ASSERT_TRUE(target);
  for (int tick = 0; tick < kFrames * 2; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    ASSERT_EQ(IsMoviePlaying(), 1);
    EXPECT_EQ(GetMovieFrameIndex(), tick / 2);
    // A new picture on every other tick; a second ask in the same tick gets none.
    const int copied = CopyMovieFrameToTexture(t);
    EXPECT_EQ(copied, tick % 2 == 0 ? 1 : 0);
    EXPECT_EQ(CopyMovieFrameToTexture(t), 0);
    if (copied) {
      ASSERT_EQ(CopyTextureSurface(*t, *target), 1);
    }
    for (TextureHandle h : {t, target}) {
      Shot s = Read(h);
      EXPECT_EQ(s.number, tick / 2);
      EXPECT_TRUE(s.upright);
    }
    Tick();
  }
}

TEST_F(MoviePlayerTest, EndOfStreamStopsTheMovieAndThePumpReportsIt) {
  // Through the pump itself, and through the window procedure as the game's loop
  // dispatches the message.
  for (bool viaWindowProc : {false, true}) {
    SCOPED_TRACE(viaWindowProc ? "window procedure" : "pump");
    TextureHandle t = Start(Fixtures::Get().bars, 1);
    ASSERT_TRUE(t);
    int ticks = 0;
    while (IsMoviePlaying()) {
      CopyMovieFrameToTexture(t);
      EXPECT_EQ(TakeMessages(), 0) << "event before the end at tick " << ticks;
      Tick();
      ASSERT_LT(++ticks, 200);
    }
    const double duration = GetMovieDuration();
    EXPECT_NEAR(ticks, duration * 60, 1.0);
    EXPECT_EQ(Read(t).number, kFrames - 1);
    EXPECT_EQ(MoviePlaying, 0);
    // The end was posted to the window once.
    ASSERT_EQ(TakeMessages(), 1);
    if (viaWindowProc) {
      EXPECT_EQ(AppWndProc(Window(), kMovieEventMessage, 0, 0), 0);
    } else {
      EXPECT_EQ(PumpMovieEvents(0.0), 0);
      EXPECT_EQ(PumpMovieEvents(0.0), 1);  // nothing left
    }
    EXPECT_EQ(CurrentMovie->graph->GetState(), movie::State::kStopped);
    EXPECT_EQ(CurrentMovie->state, kMovieStateStopped);
    EXPECT_EQ(MoviePlaying, 0);
    EXPECT_EQ(IsMoviePlaying(), 0);
    EXPECT_DOUBLE_EQ(GetMoviePosition(), duration);
  }
}

TEST_F(MoviePlayerTest, ALoopingMovieRestartsAtZero) {
  TextureHandle t = Start(Fixtures::Get().bars, 1);
  ASSERT_TRUE(t);
  MovieLoop = 1;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ticks = 0, last = -1;
    // Until the picture goes back to the start.
    for (;;) {
      EXPECT_EQ(PumpMovieEvents(0.0), 1);
      CopyMovieFrameToTexture(t);
      Shot s = Read(t);
      if (s.number < last) break;
      last = s.number;
      Tick();
      ASSERT_LT(++ticks, 200);
    }
    EXPECT_EQ(last, kFrames - 1);
    EXPECT_EQ(GetMoviePosition(), 0.0);
    EXPECT_EQ(CurrentMovie->graph->GetState(), movie::State::kRunning);
    EXPECT_EQ(MoviePlaying, 1);
    Shot s = Read(t);
    EXPECT_EQ(s.number, 0);
    EXPECT_TRUE(s.upright);
    Tick();
    Tick();
    ASSERT_EQ(CopyMovieFrameToTexture(t), 1);
    EXPECT_EQ(Read(t).number, 1);
  }
}

TEST_F(MoviePlayerTest, ASeekOnAStoppedMovieShowsThePictureAtThatTime) {
  struct Case {
    double seconds;
    int number;
  } cases[] = {{0.51, 15}, {0.21, 6}, {1.01, 30}, {0.41, 12}, {0.05, 1}, {0.0, 0}};
  // Never run, and stopped after running.
  for (bool ranFirst : {false, true}) {
    SCOPED_TRACE(ranFirst ? "stopped after running" : "never run");
    TextureHandle t = Open(Fixtures::Get().bars, 1);
    ASSERT_TRUE(t);
    if (ranFirst) {
      ASSERT_EQ(PlayMovie(), 1);
      for (int i = 0; i < 10; ++i) Tick();
      ASSERT_EQ(StopMovie(), 1);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.seconds);
      ASSERT_EQ(SeekMovie(c.seconds, 1), 1);
      EXPECT_EQ(CurrentMovie->graph->GetState(), movie::State::kStopped);
      EXPECT_EQ(CurrentMovie->state, kMovieStateStopped);
      EXPECT_NEAR(GetMoviePosition(), c.seconds, 1e-6);
      ASSERT_EQ(CopyMovieFrameToTexture(t), 1);
      Shot s = Read(t);
      EXPECT_EQ(s.number, c.number);
      EXPECT_TRUE(s.upright);
      // The clock running on changes nothing while stopped.
      Tick();
      EXPECT_EQ(CopyMovieFrameToTexture(t), 0);
    }
  }
}

TEST_F(MoviePlayerTest, PlayingNearTheEndStartsOverElseResumes) {
  struct Case {
    double beforeEnd;
    bool fromStart;
  } cases[] = {{0.0, true}, {0.5, true}, {0.99, true}, {1.2, false}};
  TextureHandle t = Open(Fixtures::Get().bars, 1);
  ASSERT_TRUE(t);
  const double duration = GetMovieDuration();
  ASSERT_GT(duration, 1.3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beforeEnd);
    ASSERT_EQ(SeekMovie(duration - c.beforeEnd, 1), 1);
    ASSERT_EQ(PlayMovie(), 1);
    EXPECT_EQ(CurrentMovie->state, kMovieStateRunning);
    EXPECT_NEAR(GetMoviePosition(), c.fromStart ? 0.0 : duration - c.beforeEnd, 1e-6);
    StopMovie();
  }
}

TEST_F(MoviePlayerTest, WithAudioAFileWithoutSoundPlaysSilently) {
  TextureHandle t = Start(Fixtures::Get().silent, 1, -1000);
  ASSERT_TRUE(t);
  EXPECT_EQ(CurrentMovie->audioRenderer, nullptr);
  std::vector<int16_t> sound;
  for (int tick = 0; tick < 30; ++tick) {
    CopyMovieFrameToTexture(t);
    auto part = Tick();
    sound.insert(sound.end(), part.begin(), part.end());
  }
  EXPECT_EQ(Rms(sound), 0.0);
  ASSERT_EQ(CopyMovieFrameToTexture(t), 1);
  EXPECT_EQ(Read(t).number, 15);
}

TEST_F(MoviePlayerTest, TheMovieSoundReachesTheMixerAtItsVolume) {
  struct Case {
    int withAudio;
    int volume;
    double gain;
  } cases[] = {{1, 0, 1.0}, {1, -600, 0.501}, {1, -10000, 0.0}, {0, 0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.withAudio) + " at " + std::to_string(c.volume));
    TextureHandle t = Start(Fixtures::Get().bars, c.withAudio, c.volume);
    ASSERT_TRUE(t);
    EXPECT_EQ(CurrentMovie->audioRenderer != nullptr, c.withAudio != 0);
    std::vector<int16_t> sound;
    for (int tick = 0; tick < 60; ++tick) {
      CopyMovieFrameToTexture(t);
      auto part = Tick();
      sound.insert(sound.end(), part.begin(), part.end());
    }
    // The tone peaks at half of full scale.
    EXPECT_NEAR(Rms(sound), 0.5 / std::sqrt(2.0) * 32767 * c.gain, 1200 * c.gain + 1);
    if (c.gain > 0) {
      int changes = 0;
      for (size_t i = 2; i < sound.size(); i += 2) changes += (sound[i] >= 0) != (sound[i - 2] >= 0);
      EXPECT_NEAR(changes, 880, 12);
    }
    // Stopped, the movie gives the mix nothing.
    StopMovie();
    EXPECT_EQ(Rms(Tick()), 0.0);
  }
}

// A graph that never reaches the state asked for (here: one with no file behind
// it) makes the state changes give up instead of asking forever.
TEST_F(MoviePlayerTest, StateChangesThatNeverTakeEffectEnd) {
  ASSERT_EQ(CreateMovie(Window()), 1);
  ASSERT_TRUE(CurrentMovie);
  CurrentMovie->graph = new movie::Movie;
  EXPECT_EQ(PlayMovie(), 0);
  EXPECT_NE(CurrentMovie->state, kMovieStateRunning);
  EXPECT_EQ(StopMovie(), 1);
  EXPECT_EQ(SeekMovie(0.5, 1), 0);
  DestroyMovie();
  EXPECT_EQ(CurrentMovie, nullptr);
}

// Nothing is written past the texture or the frame buffer, whatever they are.
TEST_F(MoviePlayerTest, CopiesNeverGoPastTheirBuffers) {
  constexpr uint32_t kMark = 0xFF336699u;
  struct Case {
    const char* name;
    int width, height;
    gfx::Format format;
    bool shrinkFrameBuffer;
  } cases[] = {
      {"texture smaller than the movie", 64, 64, gfx::Format::X8R8G8B8, false},
      {"texture narrower than the movie", 128, 256, gfx::Format::X8R8G8B8, false},
      {"texture of 16-bit pixels", 160, 128, gfx::Format::R5G6B5, false},
      {"texture with alpha", 160, 128, gfx::Format::A8R8G8B8, false},
      {"frame buffer smaller than the picture", 160, 128, gfx::Format::X8R8G8B8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureHandle good = Start(Fixtures::Get().bars, 0);
    ASSERT_TRUE(good);
    TextureHandle t = Keep(CreateTexture(c.width, c.height, c.format));
    ASSERT_TRUE(t);
    if (c.format != gfx::Format::R5G6B5) {
      Fill(t, kMark);
    }
    const std::vector<uint32_t> before = graphics_->Read(t);
    if (c.shrinkFrameBuffer) {
      // As if the buffer had been made for a smaller picture.
      delete[] CurrentMovie->frameBuffer;
      CurrentMovie->frameBufferSize = 64 * 4 * 64;
      CurrentMovie->frameBuffer = new uint8_t[CurrentMovie->frameBufferSize];
    }
    EXPECT_EQ(CopyMovieFrameToTexture(t), 0);
    EXPECT_EQ(graphics_->Read(t), before);
    if (c.format != gfx::Format::R5G6B5) {
      EXPECT_TRUE(AllPixels(t, kMark));
    }
    if (!c.shrinkFrameBuffer) {
      // The movie's own texture takes the next picture.
      Tick();
      Tick();
      ASSERT_EQ(CopyMovieFrameToTexture(good), 1);
      EXPECT_EQ(Read(good).number, 1);
    }
    DestroyMovie();
  }
}

TEST_F(MoviePlayerTest, AMovieThatCannotOpenShowsNothingAndEndsAtOnce) {
  const Fixtures& f = Fixtures::Get();
  struct Case {
    std::string path;
    host::Result result;
  } cases[] = {
      {f.bars + ".missing", movie::kResultFileNotFound},
      {f.broken, host::kResultFail},
  };
  TextureHandle t = Keep(CreateTexture(160, 128, gfx::Format::X8R8G8B8));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(CreateMovie(Window()), 1);
    ASSERT_TRUE(CurrentMovie);
    EXPECT_EQ(MovieNotifyMessage, static_cast<int>(kMovieEventMessage));
    EXPECT_EQ(OpenMovie(c.path.c_str(), 1), c.result);
    EXPECT_EQ(CurrentMovie->state, kMovieStateNone);
    EXPECT_EQ(SetMovieNotifyWindow(MovieOwnerWindow), host::kResultFail);
    EXPECT_EQ(PlayMovie(), 0);
    MoviePlaying = 1;
    EXPECT_EQ(IsMoviePlaying(), 0);
    EXPECT_EQ(MoviePlaying, 0);
    EXPECT_EQ(CopyMovieFrameToTexture(t), 0);
    EXPECT_EQ(GetMoviePosition(), 0.0);
    EXPECT_EQ(GetMovieFrameIndex(), 0);
    EXPECT_EQ(PumpMovieEvents(0.0), 1);
    SetMovieVolume(-500);
  }
  EXPECT_EQ(OpenMovie(nullptr, 1), kResultPointer);

  // No movie object at all.
  DestroyMovie();
  EXPECT_EQ(CurrentMovie, nullptr);
  MoviePlaying = 1;
  EXPECT_EQ(IsMoviePlaying(), 0);
  EXPECT_EQ(MoviePlaying, 0);
  EXPECT_EQ(PumpMovieEvents(0.0), 1);
  EXPECT_EQ(CopyMovieFrameToTexture(t), 0);
  EXPECT_EQ(CopyMovieFrameToTexture(nullptr), 0);
  SetMovieVolume(0);
  EXPECT_EQ(AppWndProc(Window(), kMovieEventMessage, 0, 0), 0);
}

TEST_F(MoviePlayerTest, OpeningAgainOrDestroyingMidwayLeavesNothingBehind) {
  const Fixtures& f = Fixtures::Get();
  TextureHandle t = Start(f.bars, 1);
  ASSERT_TRUE(t);
  for (int i = 0; i < 5; ++i) Tick();
  // A second file into the same object: the first one's graph goes.
  ASSERT_EQ(OpenMovie(f.silent.c_str(), 1), host::kResultOk);
  EXPECT_EQ(CurrentMovie->lastFrameIndex, -1);
  EXPECT_EQ(CurrentMovie->audioRenderer, nullptr);
  ASSERT_EQ(PlayMovie(), 1);
  ASSERT_EQ(CopyMovieFrameToTexture(t), 1);
  EXPECT_EQ(Read(t).number, 0);
  // Destroyed while it runs: no event reaches the window any more.
  DestroyMovie();
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_EQ(TakeMessages(), 0);
  EXPECT_EQ(IsMoviePlaying(), 0);
}

// Under the real clock the sound device's own thread pulls the movie's sound while
// the main thread copies its pictures and its decoder posts the end to the window.
class MoviePlayerRealClockTest : public MoviePlayerTest {
 protected:
  bool RealClock() const override { return true; }
};

TEST_F(MoviePlayerRealClockTest, PlaysToTheEndWhileTheOutputPullsItsSound) {
  if (!ActiveSoundDevice->device->HasOutput()) GTEST_SKIP() << "no sound output";
  TextureHandle t = Start(Fixtures::Get().bars, 1);
  ASSERT_TRUE(t);
  ASSERT_TRUE(CurrentMovie->audioRenderer);
  const uint64_t mixedAtStart = ActiveSoundDevice->device->FramesMixed();
  int copies = 0, lastNumber = -1, pumpResult = 1;
  bool ordered = true, upright = true;  // pictures never go back
  const uint32_t start = host::MilliClock();
  while (pumpResult != 0 && host::MilliClock() - start < 10000) {
    if (IsMoviePlaying() && CopyMovieFrameToTexture(t)) {
      ++copies;
      Shot s = Read(t);
      ordered = ordered && s.number >= lastNumber;
      upright = upright && s.upright;
      lastNumber = s.number;
    }
    host::Message m;
    while (host::PeekMessage(&m, true)) {
      if (m.msg == kMovieEventMessage && m.window == Window()) pumpResult = PumpMovieEvents(0.0);
    }
    host::SleepMs(4);
  }
  EXPECT_EQ(pumpResult, 0);
  EXPECT_EQ(MoviePlaying, 0);
  EXPECT_EQ(CurrentMovie->graph->GetState(), movie::State::kStopped);
  EXPECT_GE(copies, kFrames / 2);
  EXPECT_TRUE(ordered);
  EXPECT_TRUE(upright);
  EXPECT_GE(lastNumber, kFrames - 3);
  // About the movie's length was mixed meanwhile.
  EXPECT_GE(ActiveSoundDevice->device->FramesMixed() - mixedAtStart,
            static_cast<uint64_t>(GetMovieDuration() * 44100 * 0.8));
}

}  // namespace
