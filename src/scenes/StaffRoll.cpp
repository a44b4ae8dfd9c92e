/*
 * Reads the credit list from a sectioned text file, scrolls its picture strips up the screen, then
 * shows a logo and a white flash. The host calls ResetStaffRoll before LoadStaffRoll, because the
 * reset empties the line list and the speed that loading fills. After that each frame needs
 * StepStaffRoll, which turns the frame count into time and scroll, and then DrawStaffRoll, which
 * queues the sprites and also moves the state on and sets the finished flag. All of them share the
 * global StaffRoll record.
 */
#include "scenes/StaffRoll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/IniFile.h"
#include "app/FileAccess.h"
#include "app/TextureFiles.h"
#include "host/trace.h"
#include "scenes/RampProgress.h"

StaffRollRecord StaffRoll = {};

namespace {

constexpr const char* kFolder = ".\\grp\\ending";
// The last entry stays the terminator.
constexpr int kMaxLines = kStaffRollLines - 1;
constexpr int kLayerStrips = 512;
constexpr int kLayerLogoVeil = 611;
constexpr int kLayerLogo = 612;
constexpr int kLayerFlash = 613;
constexpr float kFramesPerSecond = 60.0f;
// Applied once per step even in fast mode, so going from 0 to the reset target of 0.5 takes about
// 50 steps.
constexpr float kDimStep = 0.01f;
constexpr float kLogoWait = 8.0f;
// Seconds after the logo starts. The flash ramp is given one second more, so an unskipped logo
// finishes about 7 seconds after its start.
constexpr float kFlashAt = 6.0f;

// Traces real changes only; setting the current state again does nothing.
void SetState(int32_t state) {
  if (StaffRoll.state == state) return;
  StaffRoll.state = state;
  char line[48];
  std::snprintf(line, sizeof line, "staffroll-state %d", state);
  host::Trace(line);
}

// logoStart changes meaning here: while the state is CreditsDone it holds the moment the credits
// ended, from now on the moment the logo's fade began.
void EnterLogo() {
  StaffRoll.logoStart = StaffRoll.time;
  SetState(kStaffRollLogo);
  StaffRoll.logoShown = 1;
}

// The level is clamped and the product cut, not rounded: 0.5 gives 127, so white becomes
// 0x7FFFFFFF.
uint32_t Alpha(float level, uint32_t rgb) {
  int a = static_cast<int>(std::clamp(level, 0.0f, 1.0f) * 255.0f);
  return static_cast<uint32_t>(a) << 24 | rgb;
}

// A line ends at a carriage return or at the end of the text; a line feed alone does not end it.
const char* LineEnd(const char* p) {
  while (*p && *p != '\r') ++p;
  return p;
}
const char* NextLine(const char* p) {
  p = LineEnd(p);
  if (*p == '\r') ++p;
  if (*p == '\n') ++p;
  return p;
}
// The start of the next line holding something, past blanks, TABs and "//" lines.
const char* NextContent(const char* p) { return SkipIniBlanks(p); }

// One key line of a section: its key (65 bytes) and the value after "=", when the
// "=" comes before any "//". False when the line has neither a TAB nor an "=".
bool ReadKeyLine(const char* line, char* key, const char** value) {
  const char* end = LineEnd(line);
  const char* comment = nullptr;
  for (const char* c = line; c + 1 < end; ++c)
    if (c[0] == '/' && c[1] == '/') {
      comment = c;
      break;
    }
  // Both searches stop at the comment, so a TAB or "=" inside it is not taken as part of the
  // entry.
  const char* limit = comment ? comment : end;
  const char* tab = static_cast<const char*>(std::memchr(line, '\t', static_cast<size_t>(limit - line)));
  const char* eq = static_cast<const char*>(std::memchr(line, '=', static_cast<size_t>(limit - line)));
  if (!tab && !eq) return false;
  // The key ends at whichever comes first, the TAB, the "=" or the limit, less trailing spaces.
  // The line "TPage, TAB, = 3" gives the key "TPage" and a value pointing at "3"; with a TAB but
  // no "=" the value stays null.
  const char* keyEnd = limit;
  if (tab && tab < keyEnd) keyEnd = tab;
  if (eq && eq < keyEnd) keyEnd = eq;
  while (keyEnd > line && keyEnd[-1] == ' ') --keyEnd;
  // Longer keys are cut to kIniKeyChars, so the caller's buffer needs one byte more for the
  // terminator.
  size_t n = std::min<size_t>(static_cast<size_t>(keyEnd - line), kIniKeyChars);
  std::memcpy(key, line, n);
  key[n] = 0;
  *value = nullptr;
  if (eq) {
    const char* v = eq + 1;
    while (*v == ' ' || *v == '\t') ++v;
    *value = v;
  }
  return true;
}

// The section body's lines up to the next header or the end; calls `take` for each
// key line.
template <typename Take>
const char* WalkSection(const char* header, Take take) {
  const char* p = NextContent(NextLine(header));
  while (*p && *p != '[') {
    char key[kIniKeyChars + 1];
    const char* value = nullptr;
    if (ReadKeyLine(p, key, &value)) take(key, value);
    p = NextContent(NextLine(p));
  }
  // Points at the next header or at the end of the text, so the caller can pass it straight on as
  // the next section.
  return p;
}

void LoadPictures() {
  char path[64];
  for (int i = 0; i < kStaffRollPages; ++i) {
    std::snprintf(path, sizeof path, "%s\\ed_staff%02d", kFolder, i);
    // Frees a picture left from an earlier load, so loading twice does not leak it.
    if (StaffRoll.pages[i]) FreeTexture(StaffRoll.pages[i]);
    StaffRoll.pages[i] = LoadTextureFile(0, 0, path);
  }
  std::snprintf(path, sizeof path, "%s\\ed_stafflogo", kFolder);
  if (StaffRoll.logo) FreeTexture(StaffRoll.logo);
  StaffRoll.logo = LoadTextureFile(0, 0, path);
}

}  // namespace

void ResetStaffRoll() {
  StaffRoll.endRequested = 0;
  // A negative first page makes the list empty.
  StaffRoll.lines[0].page = -1;
  StaffRoll.dimTarget = 0.5f;
  StaffRoll.dim = 0.0f;
  StaffRoll.speed = 1.0f;
  StaffRoll.state = kStaffRollScrolling;
  StaffRoll.time = 0.0f;
  StaffRoll.frameCounter = 0;
  StaffRoll.logoStart = 0.0f;
  StaffRoll.input = 0;
  StaffRoll.logoShown = 0;
  StaffRoll.finished = 0;
  StaffRoll.scroll = 0.0f;
}

void ReadStaffRollText(const char* text) {
  std::memset(StaffRoll.lines, 0, sizeof StaffRoll.lines);
  StaffRoll.lines[0].page = -1;
  // This only requires that a "Data" section exists somewhere; the parsing below goes by position,
  // not by section name.
  if (!text || !FindSectionByScan(text, "Data")) return;
  // Lines before the first header belong to no section.
  const char* p = NextContent(text);
  while (*p && *p != '[') p = NextContent(NextLine(p));
  if (!*p) return;
  // The first section supplies the speed. A Speed key without a value gives 1, and a missing key
  // leaves the speed as it was.
  p = WalkSection(p, [](const char* key, const char* value) {
    if (std::strcmp(key, "Speed") == 0) StaffRoll.speed = value ? IniValueFloat(value) : 1.0f;
  });
  int count = 0;
  // Each further section fills one line, whatever its name. At most 199 are read, which leaves
  // room for the terminator: three sections fill entries 0 to 2 and entry 3 gets page -1.
  while (*p == '[' && count < kMaxLines) {
    StaffRollLine& line = StaffRoll.lines[count];
    // A section without TPage keeps -1, and drawing stops there even if later sections were read.
    line.page = -1;
    p = WalkSection(p, [&line](const char* key, const char* value) {
      struct Key {
        const char* name;
        int32_t* field;
        int32_t absent;
      };
      const Key keys[] = {{"TPage", &line.page, -1},
                          {"XShift", &line.xShift, 0},
                          {"TexV", &line.texV, 0},
                          {"TexH", &line.texH, 0},
                          {"NextYPos", &line.nextYPos, 0}};
      for (const Key& k : keys)
        if (std::strcmp(key, k.name) == 0) *k.field = value ? IniValueInt(value) : k.absent;
    });
    ++count;
  }
  StaffRoll.lines[count].page = -1;
}

void LoadStaffRoll() {
  LoadPictures();
  char path[64];
  std::snprintf(path, sizeof path, "%s\\staffroll.txt", kFolder);
  char* text = LoadTextFile(path);
  ReadStaffRollText(text);
  // The table holds only numbers parsed from the text, so nothing points into it any more.
  HeapFreeCounted(text);
}

void StepStaffRoll() {
  StaffRollRecord& r = StaffRoll;
  // Fast input advances the clock by 16 frames in one step. Time is computed from the whole count,
  // 60 frames being one second, so no rounding error builds up.
  r.frameCounter += (r.input & kStaffRollFast) ? 16 : 1;
  r.time = static_cast<float>(r.frameCounter) / kFramesPerSecond;
  if (r.dim < r.dimTarget) {
    r.dim = std::min(r.dimTarget, r.dim + kDimStep);
  } else if (r.dim > r.dimTarget) {
    r.dim = std::max(r.dimTarget, r.dim - kDimStep);
  }
  // The first skip goes straight to the logo. A later one moves logoStart back so that the flash
  // is due now: at time 20 with a start of 18 it becomes 14, and 14 + 6 = 20. The min keeps an
  // older start, so a flash already under way is not restarted.
  if (r.input & kStaffRollSkip) {
    if (!r.logoShown) {
      EnterLogo();
    } else {
      r.logoStart = std::min(r.logoStart, r.time - kFlashAt);
    }
  }
  // Input lasts for one step; the host sets it again to keep fast mode going.
  r.input = 0;
  r.scroll = r.time * r.speed;
}

void DrawStaffRoll() {
  StaffRollRecord& r = StaffRoll;
  constexpr uint32_t kWhite = 0xFFFFFFu, kBlack = 0;
  switch (r.state) {
    case kStaffRollScrolling:
      if (r.lines[0].page >= 0) {
        // The first strip starts at the bottom edge and has reached the top when scroll is 480;
        // speed is therefore in pixels per second.
        float y = 480.0f - r.scroll;
        float lowest = -30000.0f;
        for (int i = 0; i < kStaffRollLines; ++i) {
          const StaffRollLine& l = r.lines[i];
          const int top = static_cast<int>(y);
          // A page beyond the ten draws nothing but keeps its spacing.
          if (top + l.texH >= 0 && top < 480 && l.page < kStaffRollPages)
            SubmitSprite(nullptr, r.pages[l.page], 224, top, 512, l.texH, 0, l.texV, 512, l.texH, 0xFFFFFFFFu, 0,
                         kLayerStrips);
          // Spacing comes from nextYPos alone, not from the strip's height, so strips may overlap
          // or leave gaps.
          y += static_cast<float>(l.nextYPos);
          lowest = std::max(lowest, y);
          if (i + 1 >= kStaffRollLines || r.lines[i + 1].page < 0) break;
        }
        // The credits end once the lowest position is 128 pixels above the screen and the host has
        // asked for the end. Until then the roll stays in this state, even with nothing left to
        // see.
        if (lowest <= -128.0f && r.endRequested) {
          SetState(kStaffRollCreditsDone);
          r.logoStart = r.time;
          r.dimTarget = 0.0f;
        }
      } else if (r.endRequested) {
        SetState(kStaffRollCreditsDone);
        r.logoStart = r.time;
        r.dimTarget = 0.0f;
      }
      break;
    case kStaffRollCreditsDone:
      if (r.time >= r.logoStart + kLogoWait) EnterLogo();
      break;
    case kStaffRollLogo: {
      const float a = RampProgress(r.time, r.logoStart, 1.0f, 0);
      const uint32_t logo = Alpha(a, kWhite);
      // The logo is put together from two cuts of one picture, both with the same fading alpha.
      SubmitSprite(nullptr, r.logo, 184, 128, 272, 80, 176, 320, 272, 80, logo, 0, kLayerLogo);
      SubmitSprite(nullptr, r.logo, 232, 240, 176, 128, 0, 320, 176, 128, logo, 0, kLayerLogo);
      // The black veil behind the logo stops at half strength: a ramp value of 1 gives alpha 128.
      const uint32_t veil = static_cast<uint32_t>(a * 128.0f) << 24;
      SubmitSprite(nullptr, nullptr, 0, 0, 640, 480, 0, 0, 0, 0, veil, 0, kLayerLogoVeil);
      const float w = RampProgress(r.time, r.logoStart + kFlashAt, 1.0f, 0);
      if (static_cast<int>(w * 255.0f) != 0)
        SubmitSprite(nullptr, nullptr, 0, 0, 640, 480, 0, 0, 0, 0, Alpha(w, kWhite), 0, kLayerFlash);
      // Set while drawing, so a host that steps without drawing never sees the roll finish.
      if (w >= 1.0f) r.finished = 1;
      break;
    }
    default:
      break;
  }
  // Queued in every state with the current dim as alpha; the target becomes 0 when the credits
  // end, so the darkening then fades away.
  SubmitSprite(nullptr, nullptr, 0, 0, 640, 480, 0, 0, 0, 0, Alpha(r.dim, kBlack), 0, kLayerStrips);
}

// Clearing the handles lets this run twice and keeps LoadPictures from freeing them again.
void FreeStaffRoll() {
  for (TextureHandle& t : StaffRoll.pages) {
    if (t) FreeTexture(t);
    t = nullptr;
  }
  if (StaffRoll.logo) FreeTexture(StaffRoll.logo);
  StaffRoll.logo = nullptr;
}
