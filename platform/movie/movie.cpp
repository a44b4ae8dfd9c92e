#include "movie/movie.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/files.h"
#include "movie/media_source.h"

namespace movie {
namespace {

// Pictures wait decoded but unconverted; the one that becomes current is
// converted. The decoder stays this many pictures ahead of the position, and
// further while the sound lags the pictures in the file, up to a hard limit.
constexpr size_t kPicturesAhead = 8;
constexpr size_t kPicturesMost = 90;
constexpr MediaTime kLagAheadMost = 2 * kUnitsPerSecond;
constexpr int64_t kRingFrames = 4 * kAudioRate;
constexpr int64_t kResyncFrames = kAudioRate / 2;  // reader this far off the clock is moved to it
constexpr auto kCueWait = std::chrono::milliseconds(2000);
constexpr auto kSoundWait = std::chrono::milliseconds(1000);
constexpr auto kRunningPoll = std::chrono::milliseconds(5);
// How far before a seek target decoding starts, tried in turn until a key
// picture at or before the target turns up; then the file's start.
constexpr MediaTime kSeekMargins[] = {0, kUnitsPerSecond, 4 * kUnitsPerSecond, 15 * kUnitsPerSecond};
constexpr int kSeekAttempts = sizeof(kSeekMargins) / sizeof(kSeekMargins[0]);

// Positions are kept in 1/60 media units, so that fixed-clock frames of 1/60 s
// add up exactly however often the movie is stopped and run again.
constexpr int64_t kFine = 60;

int64_t MediaToSamples(MediaTime t) {
  return static_cast<int64_t>(static_cast<__int128>(t) * kAudioRate / kUnitsPerSecond);
}

struct Picture {
  MediaTime time = 0;
  AVFrame* frame = nullptr;  // owned
};

// Decoding from a seek point up to the target: pictures before the first key
// picture cannot be shown, and of those before the target only the last counts.
struct SeekPhase {
  bool active = false;
  MediaTime target = 0;
  int attempt = 0;
  bool fromStart = false;
  bool sawKey = false;
  AVFrame* pending = nullptr;
  MediaTime pendingTime = 0;

  ~SeekPhase() { av_frame_free(&pending); }
  void Begin(MediaTime t, bool atStart) {
    active = true;
    target = t;
    attempt = 0;
    fromStart = atStart;
    sawKey = false;
    av_frame_free(&pending);
  }
  bool Keep(const AVFrame* f, MediaTime t) {
    if (!pending) pending = av_frame_alloc();
    if (!pending) return false;
    av_frame_unref(pending);
    if (av_frame_ref(pending, f) < 0) return false;
    pendingTime = t;
    return true;
  }
};

}  // namespace

struct Movie::Impl {
  // Fixed while open.
  std::unique_ptr<MediaSource> source;
  bool open = false;
  int width = 0, height = 0, pitch = 0;
  size_t bytes = 0;
  MediaTime avgFrameTime = 0;
  MediaTime duration = 0;
  bool hasAudio = false;

  std::mutex m;
  std::condition_variable cv;
  State state = State::kStopped;
  int64_t basePosition = 0;    // in kFine units: the position when not running, or at the last Run
  int64_t runCounter = 0;      // the counter at the last Run
  uint64_t runFrames = 0;      // the fixed clock's frame count at the last Run
  bool completeQueued = false;
  uint64_t seekSerial = 0;     // bumped by every seek; decoded data of older serials is dropped
  MediaTime seekTarget = 0;
  bool quit = false;
  bool ended = false;          // the decoder has delivered everything for this serial
  std::deque<Picture> queue;
  PictureConverter converter;
  std::vector<uint8_t> current;
  bool haveCurrent = false;
  bool currentSinceSeek = false;
  MediaTime currentTime = 0;
  uint64_t currentSerial = 0;
  std::deque<Event> events;
  std::atomic<int> notifyPending{0};
  std::mutex hookMutex;
  std::function<void()> hook;
  // Sound: a ring of decoded stereo frames, ringStart being the sample index
  // of its oldest frame, and the reader's cursor.
  std::vector<int16_t> ring;
  int64_t ringHead = 0;
  int64_t ringCount = 0;
  int64_t ringStart = 0;
  int64_t cursor = 0;
  int64_t soundEnd = 0;        // sample index after the newest decoded sound
  bool haveSound = false;      // any sound decoded since the last seek
  int32_t volume = kVolumeFull;
  std::thread worker;

  // --- under m ---
  void AnchorLocked() {
    runCounter = host::CounterNow();
    runFrames = host::FixedFrameCount();
  }

  int64_t FinePositionLocked() const {
    if (state != State::kRunning) return basePosition;
    int64_t elapsed;
    if (host::IsFixedClock() && !host::IsCounterInjected()) {
      uint64_t frames = host::FixedFrameCount();
      elapsed = frames > runFrames ? static_cast<int64_t>(frames - runFrames) * kUnitsPerSecond : 0;
    } else {
      int64_t delta = host::CounterNow() - runCounter;
      int64_t frequency = host::CounterFrequency();
      elapsed = delta > 0 && frequency > 0
                    ? static_cast<int64_t>(static_cast<__int128>(delta) * kUnitsPerSecond * kFine / frequency)
                    : 0;
    }
    return std::min(basePosition + elapsed, duration * kFine);
  }

  MediaTime PositionLocked() const { return FinePositionLocked() / kFine; }

  void QueueEventLocked(int32_t code, int32_t param) {
    events.push_back({code, param});
    notifyPending.fetch_add(1);
  }

  void CheckEndLocked() {
    if (state == State::kRunning && !completeQueued && PositionLocked() >= duration) {
      completeQueued = true;
      QueueEventLocked(kEventComplete, 0);
    }
  }

  void PopLocked() {
    av_frame_free(&queue.front().frame);
    queue.pop_front();
  }

  void ClearQueueLocked() {
    while (!queue.empty()) PopLocked();
  }

  void ClearSoundLocked() {
    ringHead = ringCount = 0;
    haveSound = false;
  }

  // True while the newest decoded sound is older than the newest picture:
  // the file carries its sound later than its pictures, so decoding goes on.
  bool SoundLagsLocked() const {
    if (!hasAudio || queue.empty()) return false;
    return !haveSound || soundEnd < MediaToSamples(queue.back().time);
  }

  // Makes the latest queued picture due at `pos` current. With `orFirst` the
  // first queued one serves when none is due yet and none was shown since the
  // last seek (a paused movie shows the picture it is cued on).
  void AdvanceLocked(MediaTime pos, bool orFirst) {
    size_t take = 0;
    bool found = false;
    for (size_t i = 0; i < queue.size() && queue[i].time <= pos; ++i) {
      take = i;
      found = true;
    }
    if (!found && orFirst && !currentSinceSeek && !queue.empty()) found = true;
    if (!found) return;
    for (size_t i = 0; i < take; ++i) PopLocked();
    current.resize(bytes);
    const bool ok = converter.Convert(queue.front().frame, width, height, current.data());
    currentTime = queue.front().time;
    PopLocked();
    cv.notify_all();  // room for the decoder
    if (!ok) return;  // the previous picture stays (or none is shown)
    haveCurrent = true;
    currentSinceSeek = true;
    ++currentSerial;
  }

  // Drops queued pictures a later one due at `pos` supersedes: they can never
  // be shown, as the position only moves on until the next seek clears the queue.
  void PruneLocked(MediaTime pos) {
    while (queue.size() >= 2 && queue[1].time <= pos) PopLocked();
  }

  // True once the picture due at `pos` is known: a later one is queued, or the
  // decoder has nothing more.
  bool DeterminedLocked(MediaTime pos) const {
    return quit || ended || (!queue.empty() && queue.back().time > pos);
  }

  void CueLocked(std::unique_lock<std::mutex>& lk) {
    const MediaTime pos = PositionLocked();
    const uint64_t serial = seekSerial;
    cv.wait_for(lk, kCueWait, [&] { return DeterminedLocked(pos) || serial != seekSerial; });
    AdvanceLocked(pos, true);
  }

  // --- without m ---
  void FlushNotify() {
    int n = notifyPending.exchange(0);
    if (n <= 0) return;
    std::lock_guard<std::mutex> g(hookMutex);
    if (!hook) return;
    for (int i = 0; i < n; ++i) hook();
  }

  void Work();
  void PublishPicture(const AVFrame* f, MediaTime time, uint64_t serial, MediaTime* last, bool* haveLast);
  void PublishSound(const MediaSource::Decoded& d, uint64_t serial, const SeekPhase& sp);
  bool StartSeek(SeekPhase* sp, uint64_t serial);
  void MarkEnded(uint64_t serial);
  void Reset();
};

void Movie::Impl::Reset() {
  open = false;
  width = height = pitch = 0;
  bytes = 0;
  avgFrameTime = duration = 0;
  hasAudio = false;
  state = State::kStopped;
  basePosition = 0;
  runCounter = 0;
  runFrames = 0;
  completeQueued = false;
  seekSerial = 0;
  seekTarget = 0;
  quit = false;
  ended = false;
  ClearQueueLocked();
  current.clear();
  haveCurrent = false;
  currentSinceSeek = false;
  currentTime = 0;
  events.clear();
  notifyPending = 0;
  ring.clear();
  ringHead = ringCount = ringStart = 0;
  cursor = 0;
  soundEnd = 0;
  haveSound = false;
}

void Movie::Impl::PublishPicture(const AVFrame* f, MediaTime time, uint64_t serial, MediaTime* last,
                                 bool* haveLast) {
  // Queued pictures keep ascending times, whatever the stream says.
  if (*haveLast && time <= *last) time = *last + 1;
  *last = time;
  *haveLast = true;
  AVFrame* copy = av_frame_clone(f);
  if (!copy) return;
  std::lock_guard<std::mutex> g(m);
  if (serial != seekSerial) {
    av_frame_free(&copy);
    return;
  }
  queue.push_back({time, copy});
  cv.notify_all();
}

void Movie::Impl::PublishSound(const MediaSource::Decoded& d, uint64_t serial, const SeekPhase& sp) {
  const int16_t* data = d.sound;
  int64_t start = d.soundStart;
  int64_t frames = d.soundFrames;
  if (sp.active) {  // sound before the seek target is not wanted
    int64_t skip = std::min(frames, std::max<int64_t>(0, MediaToSamples(sp.target) - start));
    data += skip * kAudioChannels;
    start += skip;
    frames -= skip;
  }
  if (frames <= 0) return;
  std::lock_guard<std::mutex> g(m);
  if (serial != seekSerial) return;
  if (ring.empty()) ring.assign(static_cast<size_t>(kRingFrames) * kAudioChannels, 0);
  if (ringCount == 0) ringStart = start;
  for (int64_t i = 0; i < frames; ++i) {
    if (ringCount == kRingFrames) {  // nobody reads: the oldest goes
      ringHead = (ringHead + 1) % kRingFrames;
      --ringCount;
      ++ringStart;
    }
    int64_t at = (ringHead + ringCount) % kRingFrames;
    ring[at * 2] = data[i * 2];
    ring[at * 2 + 1] = data[i * 2 + 1];
    ++ringCount;
  }
  soundEnd = start + frames;
  haveSound = true;
  cv.notify_all();
}

void Movie::Impl::MarkEnded(uint64_t serial) {
  std::lock_guard<std::mutex> g(m);
  if (serial != seekSerial) return;
  ended = true;
  cv.notify_all();
}

// Positions the source for the phase's current attempt; false when even the
// file's start cannot be reached.
bool Movie::Impl::StartSeek(SeekPhase* sp, uint64_t serial) {
  for (;;) {
    MediaSource::SeekResult r;
    if (sp->attempt >= kSeekAttempts || sp->target - kSeekMargins[sp->attempt] <= 0) {
      r = source->SeekToStart();
    } else {
      r = source->SeekBefore(sp->target - kSeekMargins[sp->attempt]);
    }
    if (r == MediaSource::SeekResult::kFailed) return false;
    sp->fromStart = r == MediaSource::SeekResult::kAtStart;
    sp->sawKey = false;
    av_frame_free(&sp->pending);
    std::lock_guard<std::mutex> g(m);
    if (serial == seekSerial) ClearSoundLocked();
    return true;
  }
}

void Movie::Impl::Work() {
  SeekPhase sp;
  sp.Begin(0, true);  // decoding starts at the file's start
  uint64_t serial = 0;
  MediaTime lastTime = 0;
  bool haveLast = false;
  std::unique_lock<std::mutex> lk(m);
  while (!quit) {
    if (serial != seekSerial) {
      serial = seekSerial;
      const MediaTime target = seekTarget;
      lk.unlock();
      sp.Begin(target, false);
      haveLast = false;
      bool ok = StartSeek(&sp, serial);
      lk.lock();
      if (!ok && serial == seekSerial) {
        QueueEventLocked(kEventErrorAbort, 0);
        ended = true;
      }
      continue;
    }
    const MediaTime pos = PositionLocked();
    PruneLocked(pos);
    // Under the fixed clock the end is noticed by the caller's next query, so
    // the event comes at the same point of every run.
    if (!host::IsFixedClock()) CheckEndLocked();
    if (notifyPending.load() > 0) {
      lk.unlock();
      FlushNotify();
      lk.lock();
      continue;
    }
    const bool full =
        !sp.active && (queue.size() >= kPicturesMost ||
                       (queue.size() >= kPicturesAhead &&
                        (!SoundLagsLocked() || queue.back().time - pos > kLagAheadMost)));
    if (ended || full) {
      if (state == State::kRunning) {
        cv.wait_for(lk, kRunningPoll);
      } else {
        cv.wait(lk);
      }
      continue;
    }
    lk.unlock();

    MediaSource::Decoded d;
    switch (source->Next(&d)) {
      case MediaSource::Item::kPicture:
        if (sp.active) {
          if (!sp.sawKey) {
            if (!d.key) break;  // nothing to show until a key picture
            sp.sawKey = true;
            if (d.time > sp.target && !sp.fromStart) {  // started too late: further back
              ++sp.attempt;
              if (!StartSeek(&sp, serial)) {
                sp.active = false;
                MarkEnded(serial);
              }
              break;
            }
          }
          if (d.time <= sp.target) {
            if (!sp.Keep(d.picture, d.time)) PublishPicture(d.picture, d.time, serial, &lastTime, &haveLast);
            break;
          }
          if (sp.pending) PublishPicture(sp.pending, sp.pendingTime, serial, &lastTime, &haveLast);
          av_frame_free(&sp.pending);
          sp.active = false;
        }
        PublishPicture(d.picture, d.time, serial, &lastTime, &haveLast);
        break;
      case MediaSource::Item::kSound:
        PublishSound(d, serial, sp);
        break;
      case MediaSource::Item::kError: {
        std::lock_guard<std::mutex> g(m);
        if (serial == seekSerial) QueueEventLocked(kEventErrorAbort, d.error);
        break;
      }
      case MediaSource::Item::kEnd:
        if (sp.active) {
          if (!sp.sawKey && !sp.fromStart) {
            ++sp.attempt;
            if (StartSeek(&sp, serial)) break;
          }
          if (sp.pending) PublishPicture(sp.pending, sp.pendingTime, serial, &lastTime, &haveLast);
          av_frame_free(&sp.pending);
          sp.active = false;
        }
        MarkEnded(serial);
        break;
    }
    lk.lock();
  }
  lk.unlock();
  FlushNotify();
}

Movie::Movie() : impl_(std::make_unique<Impl>()) {}

Movie::~Movie() { Close(); }

host::Result Movie::Open(std::string_view path, bool withAudio) {
  Close();
  std::string native;
  if (path.empty() || !host::ResolveExisting(path, &native)) return kResultFileNotFound;
  auto source = std::make_unique<MediaSource>();
  host::Result r = source->Open(native, withAudio);
  if (host::Failed(r)) return r;

  Impl& s = *impl_;
  {
    std::lock_guard<std::mutex> g(s.m);
    s.Reset();
    s.source = std::move(source);
    s.width = s.source->width();
    s.height = s.source->height();
    s.pitch = s.width * 4;
    s.bytes = static_cast<size_t>(s.pitch) * static_cast<size_t>(s.height);
    s.avgFrameTime = s.source->averageFrameTime();
    s.duration = s.source->duration();
    s.hasAudio = s.source->hasAudio();
    s.open = true;
  }
  s.worker = std::thread([&s] { s.Work(); });
  return host::kResultOk;
}

void Movie::Close() {
  Impl& s = *impl_;
  {
    std::lock_guard<std::mutex> g(s.m);
    s.quit = true;
    s.cv.notify_all();
  }
  if (s.worker.joinable()) s.worker.join();
  std::unique_ptr<MediaSource> source;
  {
    std::lock_guard<std::mutex> g(s.m);
    source = std::move(s.source);
    s.Reset();
  }
}

bool Movie::IsOpen() const {
  std::lock_guard<std::mutex> g(impl_->m);
  return impl_->open;
}

int Movie::Width() const { return impl_->width; }
int Movie::Height() const { return impl_->height; }
int Movie::Pitch() const { return impl_->pitch; }
size_t Movie::PictureBytes() const { return impl_->bytes; }
MediaTime Movie::AverageFrameTime() const { return impl_->avgFrameTime; }
bool Movie::HasAudio() const { return impl_->hasAudio; }
MediaTime Movie::Duration() const { return impl_->duration; }

host::Result Movie::Run() {
  Impl& s = *impl_;
  {
    std::lock_guard<std::mutex> g(s.m);
    if (!s.open) return host::kResultFail;
    if (s.state != State::kRunning) {
      s.AnchorLocked();
      s.state = State::kRunning;
      s.completeQueued = false;
      s.cursor = MediaToSamples(s.PositionLocked());
    }
    s.CheckEndLocked();
    s.cv.notify_all();
  }
  s.FlushNotify();
  return host::kResultOk;
}

host::Result Movie::Pause() {
  Impl& s = *impl_;
  std::unique_lock<std::mutex> lk(s.m);
  if (!s.open) return host::kResultFail;
  s.basePosition = s.FinePositionLocked();
  s.state = State::kPaused;
  s.cv.notify_all();
  s.CueLocked(lk);
  return host::kResultOk;
}

host::Result Movie::Stop() {
  Impl& s = *impl_;
  std::lock_guard<std::mutex> g(s.m);
  if (!s.open) return host::kResultFail;
  s.basePosition = s.FinePositionLocked();
  s.state = State::kStopped;
  s.cv.notify_all();
  return host::kResultOk;
}

State Movie::GetState() const {
  std::lock_guard<std::mutex> g(impl_->m);
  return impl_->state;
}

MediaTime Movie::Position() const {
  Impl& s = *impl_;
  MediaTime p;
  {
    std::lock_guard<std::mutex> g(s.m);
    if (!s.open) return 0;
    p = s.PositionLocked();
    s.CheckEndLocked();
  }
  s.FlushNotify();
  return p;
}

host::Result Movie::Seek(MediaTime position) {
  Impl& s = *impl_;
  std::unique_lock<std::mutex> lk(s.m);
  if (!s.open) return host::kResultFail;
  position = std::clamp<MediaTime>(position, 0, s.duration);
  s.basePosition = position * kFine;
  if (s.state == State::kRunning) s.AnchorLocked();
  s.completeQueued = false;
  ++s.seekSerial;
  s.seekTarget = position;
  s.ClearQueueLocked();
  s.ClearSoundLocked();
  s.ended = false;
  s.cursor = MediaToSamples(position);
  s.currentSinceSeek = false;
  s.cv.notify_all();
  if (s.state != State::kRunning) s.CueLocked(lk);
  return host::kResultOk;
}

host::Result Movie::CopyPicture(void* buffer, size_t size, PictureInfo* info) {
  Impl& s = *impl_;
  host::Result result = host::kResultOk;
  {
    std::unique_lock<std::mutex> lk(s.m);
    if (!s.open || !buffer || size < s.bytes) return host::kResultFail;
    if (s.state == State::kRunning) {
      const MediaTime pos = s.PositionLocked();
      if (host::IsFixedClock()) {
        const uint64_t serial = s.seekSerial;
        s.cv.wait_for(lk, kCueWait, [&] { return s.DeterminedLocked(pos) || serial != s.seekSerial; });
      }
      s.AdvanceLocked(pos, false);
      s.CheckEndLocked();
    }
    if (!s.haveCurrent) {
      result = host::kResultFalse;
    } else {
      std::memcpy(buffer, s.current.data(), s.bytes);
      if (info) {
        info->width = s.width;
        info->height = s.height;
        info->pitch = s.pitch;
        info->time = s.currentTime;
        info->serial = s.currentSerial;
      }
    }
  }
  s.FlushNotify();
  return result;
}

bool Movie::GetEvent(Event* event) {
  Impl& s = *impl_;
  bool got = false;
  {
    std::lock_guard<std::mutex> g(s.m);
    if (s.open) s.CheckEndLocked();
    if (!s.events.empty()) {
      if (event) *event = s.events.front();
      s.events.pop_front();
      got = true;
    }
  }
  s.FlushNotify();
  return got;
}

void Movie::SetEventNotify(std::function<void()> hook) {
  std::lock_guard<std::mutex> g(impl_->hookMutex);
  impl_->hook = std::move(hook);
}

int Movie::ReadAudio(int16_t* out, int frames) {
  if (!out || frames <= 0) return 0;
  std::fill(out, out + static_cast<size_t>(frames) * kAudioChannels, 0);
  Impl& s = *impl_;
  std::unique_lock<std::mutex> lk(s.m);
  if (!s.open || !s.hasAudio || s.state != State::kRunning) return 0;
  const MediaTime position = s.PositionLocked();
  if (position >= s.duration) return 0;  // the movie is over
  const int64_t clock = MediaToSamples(position);
  if (s.cursor < clock - kResyncFrames || s.cursor > clock + kResyncFrames) s.cursor = clock;
  const int64_t want = s.cursor + frames;
  if (host::IsFixedClock()) {
    const uint64_t serial = s.seekSerial;
    s.cv.wait_for(lk, kSoundWait, [&] {
      return s.quit || s.ended || serial != s.seekSerial || s.state != State::kRunning ||
             (s.ringCount > 0 && s.ringStart + s.ringCount >= want);
    });
    if (!s.open || s.state != State::kRunning) return 0;
  }
  // Frames before the cursor are past.
  int64_t drop = std::clamp<int64_t>(s.cursor - s.ringStart, 0, s.ringCount);
  s.ringHead = (s.ringHead + drop) % kRingFrames;
  s.ringCount -= drop;
  s.ringStart += drop;
  int got = 0;
  if (s.ringCount > 0) {
    const int64_t from = std::max(s.cursor, s.ringStart);
    const int64_t to = std::min(want, s.ringStart + s.ringCount);
    const double gain = s.volume <= kVolumeSilent ? 0.0 : std::pow(10.0, s.volume / 2000.0);
    for (int64_t n = from; n < to; ++n) {
      int64_t at = (s.ringHead + (n - s.ringStart)) % kRingFrames;
      int16_t* o = out + (n - s.cursor) * kAudioChannels;
      o[0] = static_cast<int16_t>(std::lround(s.ring[at * 2] * gain));
      o[1] = static_cast<int16_t>(std::lround(s.ring[at * 2 + 1] * gain));
    }
    got = static_cast<int>(std::max<int64_t>(0, to - from));
    int64_t used = std::clamp<int64_t>(to - s.ringStart, 0, s.ringCount);
    s.ringHead = (s.ringHead + used) % kRingFrames;
    s.ringCount -= used;
    s.ringStart += used;
  }
  s.cursor = want;
  s.cv.notify_all();
  return got;
}

host::Result Movie::SetVolume(int32_t volume) {
  if (volume < kVolumeSilent || volume > kVolumeFull) return host::kResultInvalidArg;
  std::lock_guard<std::mutex> g(impl_->m);
  impl_->volume = volume;
  return host::kResultOk;
}

int32_t Movie::Volume() const {
  std::lock_guard<std::mutex> g(impl_->m);
  return impl_->volume;
}

}  // namespace movie
