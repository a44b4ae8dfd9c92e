/*
 * Plays a story script: it reads two-letter command lines from a loaded text, applies them to the
 * fighters, stage, sound and talk windows, and returns a result to its caller. LoadStoryScript
 * must succeed first; RunStoryScript then does one frame per call. Commands are read only while no
 * message is open, no effect has frames left and no wait is counting, and reading goes on until a
 * command stops it. StoryCursor marks the place in the text; a command that waits leaves it there
 * and runs again next frame. SkipStoryScript walks the same text but applies few commands.
 */
#include "scenes/StoryPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "app/FileAccess.h"
#include "app/TextureFiles.h"
#include "battle/BattleCamera.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/GameMode.h"
#include "battle/Stage.h"
#include "battle/StageDraw.h"
#include "battle/StateMachine.h"
#include "board/ami_timer.h"
#include "host/trace.h"
#include "scenes/SceneManager.h"
#include "scenes/StaffRoll.h"
#include "scenes/StageSelect.h"
#include "scenes/StoryDraw.h"
#include "scenes/WinQuotes.h"

StoryShakeRecord StoryShake = {};
char* StoryScriptText = nullptr;
const char* StoryCursor = nullptr;
int32_t StoryLineCount = 0;
int32_t StoryMessageWindow = -1;
int32_t StorySpeakerWindow = -1;
int32_t StoryLastSpeaker[2] = {-1, -1};
int32_t StoryWaitFrames = 0;
int32_t StoryFrameCounter = 0;
int32_t StorySkipState = 0;
float StorySkipLevel = 0.0f;
int32_t StoryEndingState = 0;
int32_t StorySkipMode = 0;
int32_t StoryRemapOff = 0;
int32_t StorySceneDrawing = 1;
int32_t StoryFast = 0;
int32_t StoryVoiceSe = 0;
int32_t StoryStaffRollRunning = 0;
int32_t StoryStage = 0;
int32_t StoryStageShown = 0;
StoryEffectRecord StoryEffect = {-1, {0, 0, 0, 0, 0}, 0, 0};
StoryWindow StoryWindows[kStoryWindows] = {};
StoryFaceSlot StoryFaceSlots[kStoryFaces] = {};
StoryFaceAnim StoryFaceAnims[kStoryFaceAnims] = {};
int32_t StoryLayerShown[kStoryLayers] = {};
TextureHandle StoryFacePictures[kStoryFaces] = {};
TextureHandle StoryNamePlates[kStoryFaces] = {};
TextureHandle StoryBandPicture = nullptr;
TextureHandle StoryWindowPicture = nullptr;
int32_t StoryDisplayWord = 1;
int32_t StoryExtraDisplayWord = 0;

namespace {

constexpr const char* kBandPicture = ".\\story\\window\\st_win00";
constexpr const char* kWindowPicture = ".\\story\\window\\window01";
constexpr int kArgChars = 256;
constexpr int kWordChars = 64;
constexpr int kPathChars = 320;
constexpr int kEffectColourFade = 0;
constexpr int kEffectShake = 1;
constexpr int kEffectCrossFade = 30000;
constexpr int kEffectCaptureFade = 30010;
constexpr int kEffectFaceChange = 40002;
constexpr int kEffectWindowFade = 50000;
constexpr int kEffectBandFade = 50001;
constexpr int kEffectMusicFade = 60000;
constexpr int kMessageCloseFrames = 120;
constexpr float kSkipFadeStep = 0.0625f;
constexpr int kCameraMoveUnits = 47552;

void FreePicture(TextureHandle* t) {
  if (*t) FreeTexture(*t);
  *t = nullptr;
}

// ---- reading ----

bool LineEndChar(char c) { return c == '\r' || c == '\n' || c == 0; }

// Past the line at p (its CR and an LF after it); never past the terminator.
const char* PastLine(const char* p) {
  while (!LineEndChar(*p)) ++p;
  // CR, LF and CR LF are each taken as one line end.
  if (*p == '\r') ++p;
  if (*p == '\n') ++p;
  return p;
}

// The next command line: blanks, empty lines and comment lines passed.
const char* SkipToCommand(const char* p) {
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
      if (*p == '\r') ++StoryLineCount;
      ++p;
    }
    // A slash or semicolon makes a comment only as the first character of a line that is not
    // blank.
    if (*p != '/' && *p != ';') return p;
    p = PastLine(p);
    ++StoryLineCount;
  }
}

// A command line: its two letters and its arguments (from the fourth character).
struct CommandLine {
  char name[3];
  char args[kArgChars];
};

// The third character is dropped without being checked: "GB 12" gives GB and "12". Arguments are
// cut at 255 characters. A line shorter than two characters gives false, which NextCommand takes
// as a line to pass or as the end of the text.
bool ParseCommandLine(const char* p, CommandLine* out) {
  if (LineEndChar(p[0]) || LineEndChar(p[1])) return false;
  out->name[0] = p[0];
  out->name[1] = p[1];
  out->name[2] = 0;
  int n = 0;
  if (!LineEndChar(p[2])) {
    for (const char* a = p + 3; !LineEndChar(*a) && n < kArgChars - 1; ++a) out->args[n++] = *a;
  }
  out->args[n] = 0;
  return true;
}

// The command line at the cursor (blank, comment and one-letter lines passed): the
// cursor stays on it and `at` names it; false at the end of the text.
bool NextCommand(CommandLine* line, const char** at) {
  for (;;) {
    StoryCursor = SkipToCommand(StoryCursor);
    *at = StoryCursor;
    if (ParseCommandLine(StoryCursor, line)) return true;
    if (!*StoryCursor) return false;
    StoryCursor = PastLine(StoryCursor);
  }
}

// Arguments read as the command formats give them: a failed read leaves its value and
// every later one at 0.
class ArgReader {
 public:
  explicit ArgReader(const char* s) : s_(s) {}
  // A decimal integer of at most `width` characters (0: any), saturated.
  int Int(int width = 0) {
    if (failed_) return 0;
    Blanks();
    const char* p = s_;
    int used = 0;
    bool negative = false;
    if (*p == '+' || *p == '-') {
      negative = *p == '-';
      ++p;
      ++used;
    }
    long long v = 0;
    int digits = 0;
    // The sign counts toward the width, and digits beyond the width stay for the next read. So
    // "0312" read twice with width 2 gives 3 and then 12.
    while (*p >= '0' && *p <= '9' && (width == 0 || used < width)) {
      // The value stops growing once it is past the int range, so a long run of digits cannot
      // overflow. The digits are still consumed, and the clamp below gives the limit.
      if (v < INT_MAX + 1LL) v = v * 10 + (*p - '0');
      ++p;
      ++used;
      ++digits;
    }
    if (!digits) return Fail();
    s_ = p;
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  }
  float Float() {
    if (failed_) return 0.0f;
    Blanks();
    char* end = nullptr;
    float v = std::strtof(s_, &end);
    if (end == s_) return static_cast<float>(Fail());
    s_ = end;
    return v;
  }
  // A word up to the next blank, cut to the buffer.
  void Word(char* out, int capacity) {
    out[0] = 0;
    if (failed_) return;
    Blanks();
    int n = 0;
    while (*s_ && *s_ != ' ' && *s_ != '\t') {
      // The rest of a word that is too long is passed as well, so the next argument starts in the
      // right place.
      if (n < capacity - 1) out[n++] = *s_;
      ++s_;
    }
    out[n] = 0;
    if (!n) Fail();
  }

 private:
  void Blanks() {
    while (*s_ == ' ' || *s_ == '\t') ++s_;
  }
  int Fail() {
    failed_ = true;
    return 0;
  }
  const char* s_;
  bool failed_ = false;
};

// ---- state ----

bool ValidWindow(int w) { return w >= 0 && w < kStoryWindows; }
bool ValidFace(int f) { return f >= 0 && f < kStoryFaces; }

void ClearWindowCounters(StoryWindow& w) {
  w.revealed = 0;
  w.lineCount = 0;
  w.framesComplete = 0;
}

void FreeWindowMessage(StoryWindow& w) {
  HeapFreeCounted(w.text);
  w.text = nullptr;
  FreePicture(&w.texture);
  // With a total of 0, TypeMessages has nothing to count up for text that is gone.
  w.total = 0;
}

void FreeStoryPictures() {
  for (int i = 0; i < kStoryFaces; ++i) {
    FreePicture(&StoryFacePictures[i]);
    FreePicture(&StoryNamePlates[i]);
  }
  for (StoryFaceAnim& a : StoryFaceAnims) FreePicture(&a.alternate);
  for (StoryWindow& w : StoryWindows) FreeWindowMessage(w);
  FreePicture(&StoryBandPicture);
  FreePicture(&StoryWindowPicture);
  FreeStoryScenePictures();
}

// The P values are not cleared here; a command that depends on them sets them before this call.
void StartEffect(int id) {
  StoryEffect.id = id;
  StartStoryEffect();
}

bool InBattle() { return CurrentScene == SceneId::Battle; }

BattleObject* StoryFighter(int character) { return &PlayerSlots[FindCharacterSlot(character)].object; }

void StopStaffRoll() {
  if (!StoryStaffRollRunning) return;
  FreeStaffRoll();
  StoryStaffRollRunning = 0;
}

// The fonts of the messages: the large font, and the small one for the ruby.
bool StoryFonts(BitmapFont* large, BitmapFont* small, bool* hasSmall) {
  if (!LargeFontFile || !MapBitmapFont(LargeFontFile, LargeFontFileSize, large)) return false;
  *hasSmall = SmallFontFile && MapBitmapFont(SmallFontFile, SmallFontFileSize, small);
  return true;
}

// The end of a message block: its backslash, or the end of the text.
const char* MessageEnd(const char* p, int* lines) {
  int count = 1;
  while (*p && *p != '\\') {
    if (*p == '\r') ++count;
    // Steps over both bytes of a Shift-JIS character, whose second byte can have the value of a
    // backslash and would otherwise end the block too early.
    p += IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
  }
  if (lines) *lines = count;
  return p;
}

// Moves the cursor past the message block at it (the rest of the backslash's line
// too); the block's line count.
int SkipStoryMessage() {
  int lines = 0;
  const char* end = MessageEnd(StoryCursor, &lines);
  StoryCursor = *end ? PastLine(end) : end;
  return lines;
}

// The block after the command line at the cursor becomes window w's text.
void TakeMessage(int w) {
  // The cursor moves in two steps. First it passes the command line, so that CleanMessageText and
  // RenderStoryText both read the block from its start; it passes the block only after the text
  // and texture are made. Without a usable large font the text is still kept and typed, but has no
  // texture.
  StoryWindow& win = StoryWindows[w];
  FreeWindowMessage(win);
  StoryCursor = PastLine(StoryCursor);
  win.text = CleanMessageText(StoryCursor, 0);
  size_t bytes = win.text ? std::strlen(win.text) : 0;
  if (bytes > static_cast<size_t>(kStoryMessageBytes)) {
    bytes = kStoryMessageBytes;
    win.text[bytes] = 0;
  }
  // Two bytes make one cell, the unit in which TypeMessages reveals the text and DrawMessage reads
  // it.
  win.total = static_cast<int32_t>(bytes / 2);
  BitmapFont large, small;
  bool hasSmall = false;
  if (StoryFonts(&large, &small, &hasSmall)) win.texture = RenderStoryText(&large, hasSmall ? &small : nullptr);
  win.framesComplete = 0;
  const int lines = SkipStoryMessage();
  win.lineCount = lines;
}

// Window w speaks: MD and XM.
void OpenMessage(int w, int style) {
  StoryWindow& win = StoryWindows[w];
  // StoryMessageWindow holds the script until TypeMessages closes the message. StorySpeakerWindow
  // stays set after that, so the band and portraits remain between two messages.
  StorySpeakerWindow = StoryMessageWindow = w;
  StoryLastSpeaker[w % 2] = w;
  win.shown = 1;
  win.style = style;
  ClearWindowCounters(win);
  TakeMessage(w);
}

void LoadFaceAlternate(StoryFaceAnim& a) {
  char path[kPathChars];
  std::snprintf(path, sizeof path, ".\\story\\st_face\\st_face%02d_%02d", a.character, a.face);
  FreePicture(&a.alternate);
  a.alternate = LoadTextureFile(0, 0, path);
}

// Changes the picture and name plate of a face slot and assigns the slot to the window of the same
// number. The old pictures are freed whatever follows, so a negative character just clears both. A
// picture that does not load leaves its flag at 0.
void FaceCommand(int w, int character, int face) {
  StoryFaceSlot& slot = StoryFaceSlots[w];
  FreePicture(&StoryFacePictures[w]);
  FreePicture(&StoryNamePlates[w]);
  if (character >= 0) {
    char path[kPathChars];
    std::snprintf(path, sizeof path, ".\\story\\st_face\\st_face%02d_%02d", character, face);
    StoryFacePictures[w] = LoadTextureFile(0, 0, path);
    std::snprintf(path, sizeof path, ".\\story\\st_name\\st_name00_%02d", character);
    StoryNamePlates[w] = LoadTextureFile(0, 0, path);
  }
  // FW sets up an animation without its alternate picture; the next face command for that window
  // loads it here.
  if (w < kStoryFaceAnims && StoryFaceAnims[w].active && !StoryFaceAnims[w].alternate)
    LoadFaceAlternate(StoryFaceAnims[w]);
  slot.character = character;
  slot.face = face;
  slot.hasFace = StoryFacePictures[w] ? 1 : 0;
  slot.hasPlate = StoryNamePlates[w] ? 1 : 0;
  StoryWindows[w].faceSlot = w;
  StoryWindows[w].faceShown = 1;
}

// BP's word: "12" is 12; a word ending in a letter is (digit before it) x 10 + the
// letter's code + 3, so "0a" is 100.
int MusicNumber(const char* word) {
  // Upper and lower case give different numbers: "1b" is 10 + 98 + 3 = 111, while "0A" is 65 + 3 =
  // 68. An empty word gives 0, which BP ignores.
  size_t n = std::strlen(word);
  if (n == 0) return 0;
  const unsigned char last = static_cast<unsigned char>(word[n - 1]);
  if ((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z')) {
    int digit = n >= 2 && word[n - 2] >= '0' && word[n - 2] <= '9' ? word[n - 2] - '0' : 0;
    return digit * 10 + last + 3;
  }
  long v = std::strtol(word, nullptr, 10);
  return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

void LoadBackgroundPicture(const char* path) {
  char p[kPathChars];
  // A copy is needed because RemovePathExtension cuts the string in place.
  std::snprintf(p, sizeof p, "%s", path);
  RemovePathExtension(p);
  FreePicture(&StoryScene.backgrounds[0]);
  StoryScene.backgrounds[0] = LoadTextureFile(0, 0, p);
}

// GB's stage: held, built and chosen for the next battle and the story.
bool ChooseStage(int stage) {
  // If the stage cannot be selected, SelectedStage and StoryStage keep their values.
  if (!SelectStage(stage, 0)) return false;
  BuildStage();
  SelectedStage = stage;
  SelectedStageByte = static_cast<uint8_t>(stage);
  StoryStage = stage;
  return true;
}

// GF: the stage as it now shows, kept in a render target that fades out.
void CaptureStage() {
  // The stage goes into a draw list of its own, so nothing else of the frame gets into the
  // picture. The fade starts even when no capture could be made, so the script's timing stays the
  // same.
  FreePicture(&StoryScene.capture);
  StoryScene.capture = CreateRenderTarget(640, 480, gfx::Format::A8R8G8B8);
  if (StoryScene.capture && StageBuilt) {
    DrawList list;
    CreateDrawList(&list, kDefaultDrawListBuckets, 256);
    DrawStage(&list, 1.0f);
    if (SetRenderTargetTexture(StoryScene.capture)) {
      if (D3DDevice) D3DDevice->clear(gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
      RenderDrawList(&list);
      SetRenderTargetTexture(nullptr);
    }
    FreeDrawList(&list);
  }
  StartEffect(kEffectCaptureFade);
}

// Tells ReadCommands how to follow a command: go on with the next line in the same frame, stop for
// this frame behind the line, wait on the line and run it again next frame, or return with the
// cursor where the command left it.
enum class Then { GoOn, Stop, Wait, Return };

struct Outcome {
  Then then;
  int result;
};

// Packs two letters into one number, so that commands can serve as case labels: "ED" is 0x45 and
// 0x44 and becomes 0x4544. Upper and lower case differ.
constexpr uint16_t CodeOf(const char* c) {
  return static_cast<uint16_t>(static_cast<unsigned char>(c[0]) << 8 | static_cast<unsigned char>(c[1]));
}
constexpr uint16_t Code(const char (&c)[3]) { return CodeOf(c); }

// A message command that names no window: its block is passed unread.
Outcome PassMessage() {
  StoryCursor = PastLine(StoryCursor);
  SkipStoryMessage();
  return {Then::Return, 0};
}

// Runs the command at the cursor.
Outcome RunCommand(const CommandLine& line, const StoryInput& in) {
  // The reader moves on with each call, so arguments must be read in the order of the line.
  // Separate declarators guarantee that order; several reads inside one function call would not.
  ArgReader a(line.args);
  auto pass = [](Then then) { return Outcome{then, 1}; };
  switch (CodeOf(line.name)) {
    case Code("AF"): {
      const int slot = a.Int(), face = a.Int();
      if (!ValidFace(slot)) return pass(Then::GoOn);
      char colour[kPathChars], mask[kPathChars];
      std::snprintf(colour, sizeof colour, ".\\story\\ac_face\\ac_face%02d_00.bmp", face);
      std::snprintf(mask, sizeof mask, ".\\story\\ac_face\\ac_face%02d_m.bmp", face);
      FreePicture(&StoryFacePictures[slot]);
      StoryFacePictures[slot] = LoadTexturePair(mask, colour);
      return pass(Then::GoOn);
    }
    case Code("AC"): {
      const int who = a.Int(), pattern = a.Int(), now = a.Int();
      const int slot = FindCharacterSlot(who);
      // FindCharacterSlot also gives 0 for a character that is not in play, so the slot has to be
      // checked before use.
      if (!PlayerSlots[slot].active) return pass(Then::GoOn);
      BattleObject* o = &PlayerSlots[slot].object;
      // With 0 the pattern is only requested. Otherwise it is entered right here, and a pending
      // request is cleared first so that it does not replace the new pattern.
      if (now == 0) {
        o->requestedPattern = static_cast<int16_t>(pattern);
      } else {
        o->requestedPattern = o->requestPriority = -1;
        o->pattern = pattern;
        o->frame = 0;
        ChangePattern(o);
        EnterFrame(o);
      }
      return pass(Then::GoOn);
    }
    case Code("BP"): {
      char word[kWordChars];
      a.Word(word, sizeof word);
      const int number = MusicNumber(word);
      if (number == 0) return pass(Then::GoOn);
      StopBgm();
      if (LoadBgm(number)) PlayBgm();
      return pass(Then::GoOn);
    }
    case Code("BS"):
      // 0 cuts the music at once. Other values fade it out over 90 frames, and later commands are
      // held until the fade is done.
      if (a.Int() == 0) {
        StopBgm();
        return pass(Then::GoOn);
      }
      StartEffect(kEffectMusicFade);
      return pass(Then::Stop);
    case Code("BT"):
      // The script stays on this line, so later frames return the same result until the caller
      // acts on it.
      return {Then::Wait, kStoryStaffRollDone};
    case Code("BC"):
      if (StoryStaffRollRunning) return pass(Then::Wait);
      if (InBattle()) return pass(Then::Stop);
      SceneEnterFlag = 1;
      CurrentScene = SceneId::NextStage;
      // This frees the script text, so the cursor must not be used afterwards. ReadCommands and
      // RunStoryScript both test StoryScriptText for this case.
      ResetStoryPlayer();
      amiTimerSleep(50);
      return {Then::Return, kStoryStaffRollDone};
    case Code("BD"):
      StoryDisplayWord = a.Int();
      return pass(Then::GoOn);
    case Code("CS"): {
      const int layer = a.Int(), on = a.Int();
      if (layer >= 0 && layer < kStoryLayers) StoryLayerShown[layer] = on != 0;
      return pass(Then::Stop);
    }
    case Code("CM"): {
      const int frames = a.Int();
      // A positive count starts the camera 47552 units below, and StepStoryCamera brings it back
      // up. A count of 0 or less ends a move under way and puts the camera at 0.
      if (frames > 0) {
        StoryScene.cameraFrames = static_cast<float>(frames);
        StoryScene.cameraProgress = 0.0f;
        StoryScene.cameraOffset = -kCameraMoveUnits;
      } else {
        StoryScene.cameraOffset = 0;
        StoryScene.cameraFrames = 0.0f;
        CameraX = CameraY = 0;
      }
      return pass(Then::GoOn);
    }
    case Code("CZ"):
      StoryScene.zoomFrames = static_cast<float>(a.Int());
      // An angle other than 0 is what makes StepStoryCamera run the zoom.
      StoryScene.zoomAngle = 90.0f;
      EventZoomActive = 1;
      return pass(Then::GoOn);
    case Code("CD"): {
      int who = a.Int();
      const int show = a.Int();
      // Numbers from 50 up are brought down by 50, so 53 means character 3.
      if (who >= 50) who -= 50;
      FighterVisible[FindCharacterSlot(who)] = show;
      if (who == 6) StoryExtraDisplayWord = show;
      return pass(Then::GoOn);
    }
    case Code("CO"): {
      const int who = a.Int();
      int dx = a.Int();
      const int dy = a.Int();
      // The offset is mirrored when the human plays side 1: an x of 10 moves the fighter by 1280
      // units, or by -1280 when mirrored.
      if (HumanSide == 1) dx = -dx;
      BattleObject* o = StoryFighter(who);
      o->x += dx * 128;
      o->y += dy * 128;
      return pass(Then::GoOn);
    }
    case Code("ED"):
      // Without a staff roll the story is over, and waiting here repeats that result. With one,
      // the roll is asked to end and the script waits for it. This case then runs again each
      // frame, so StoryEndingState is checked to start the band fade only once.
      if (!StoryStaffRollRunning) return {Then::Wait, kStoryEnded};
      StaffRoll.endRequested = 1;
      if (StoryEndingState == 0) {
        if (StoryScene.windowsShown) {
          StoryEffect.p[0] = 0;
          StartEffect(kEffectBandFade);
          StorySpeakerWindow = -1;
          StoryEndingState = 1;
        } else {
          StoryEndingState = 2;
        }
      }
      return pass(Then::Wait);
    case Code("EF"): {
      const int id = a.Int();
      // Values missing from the line are read as 0, so none carry over from an earlier effect.
      for (int& p : StoryEffect.p) p = a.Int();
      StartEffect(id);
      return pass(Then::Stop);
    }
    case Code("FI"): {
      const int slot = a.Int(), x = a.Int(), y = a.Int();
      if (!ValidFace(slot)) return pass(Then::GoOn);
      StoryFaceSlots[slot] = {-1, 0, 0, 0, x, y};
      StoryWindows[slot].faceX = x;
      StoryWindows[slot].faceY = y;
      return pass(Then::GoOn);
    }
    case Code("FC"): {
      const int w = MapStoryWindow(a.Int());
      const int character = a.Int(), face = a.Int();
      if (ValidFace(w)) FaceCommand(w, character, face);
      return pass(Then::Stop);
    }
    case Code("FS"): {
      const int w = MapStoryWindow(a.Int());
      const int keep = a.Int(), change = a.Int();
      if (!ValidWindow(w)) return pass(Then::Stop);
      StoryWindow& win = StoryWindows[w];
      if (win.faceShown && keep == 0) {
        if (change != 0 && win.faceSlot >= 0) {
          StoryEffect.p[0] = w;
          StoryEffect.p[1] = win.faceSlot;
          StoryEffect.p[2] = win.faceEffect;
          StoryEffect.p[3] = change;
          StartEffect(kEffectFaceChange);
        }
        win.faceShown = 0;
      }
      return pass(Then::Stop);
    }
    case Code("FG"): {
      const int w = MapStoryWindow(a.Int());
      const int style = a.Int();
      if (ValidWindow(w)) StoryWindows[w].faceStyle = style;
      return pass(Then::GoOn);
    }
    case Code("FD"):
      StoryEffect.p[0] = 0;
      StartEffect(kEffectWindowFade);
      return pass(Then::GoOn);
    case Code("FW"): {
      const int w = MapStoryWindow(a.Int());
      // The five fields may be packed as two digits each: "0312040205" is character 3, face 12,
      // period 4, 2 repeats and delay 5.
      const int character = a.Int(2), face = a.Int(2), period = a.Int(2), repeats = a.Int(2), delay = a.Int(2);
      if (w < 0 || w >= kStoryFaceAnims) return pass(Then::GoOn);
      StoryFaceAnim& anim = StoryFaceAnims[w];
      FreePicture(&anim.alternate);
      anim = {1, character, face, period, repeats, delay, delay, 0, 0, nullptr};
      return pass(Then::GoOn);
    }
    case Code("GB"): {
      const int stage = a.Int();
      if (stage < 0 || stage >= kStoryStages) return pass(Then::Stop);
      ChooseStage(stage);
      // The first stage appears at once. From the second on the toggle flips and a cross-fade
      // starts, which lasts 60 frames because P 0 is 0.
      if (StoryScene.backgroundToggle < 3) {
        StoryScene.backgroundToggle ^= 1;
        StoryEffect.p[0] = StoryEffect.p[1] = StoryEffect.p[2] = 0;
        StartEffect(kEffectCrossFade);
      } else {
        StoryScene.backgroundToggle = 0;
      }
      StoryStageShown = 1;
      return pass(Then::Stop);
    }
    case Code("GF"):
      // The stage on screen has to be captured before BuildStage replaces it with the one GI
      // selected. The capture then fades out over the new stage.
      CaptureStage();
      if (StoryStage > 0) BuildStage();
      return pass(Then::Stop);
    case Code("GW"): {
      char path[kPathChars];
      std::snprintf(path, sizeof path, ".\\story\\window\\window%02d", a.Int());
      FreePicture(&StoryWindowPicture);
      StoryWindowPicture = LoadTextureFile(0, 0, path);
      return pass(Then::GoOn);
    }
    case Code("GI"): {
      const int stage = a.Int();
      if (stage >= 0 && stage < kStoryStages && SelectStage(stage, 1)) StoryStage = stage;
      return pass(Then::GoOn);
    }
    case Code("KW"):
      // Waits on the line until the next key is pressed; the press also ends reading for that
      // frame.
      return pass(in.next ? Then::Stop : Then::Wait);
    case Code("LB"):
    case Code("LF"): {
      const bool lf = line.name[1] == 'F';
      // LF has two numbers before its path; they are read only to get past them.
      if (lf) {
        a.Int();
        a.Int();
      }
      char path[kPathChars];
      a.Word(path, sizeof path);
      LoadBackgroundPicture(path);
      return pass(lf ? Then::GoOn : Then::Stop);
    }
    case Code("MD"):
    case Code("XM"): {
      const int w = MapStoryWindow(a.Int());
      const int style = a.Int();
      // Even without a valid window the block has to be passed, or its text lines would be read as
      // commands.
      if (!ValidWindow(w)) return PassMessage();
      OpenMessage(w, style);
      return {Then::Return, 0};
    }
    case Code("MP"): {
      const int w = a.Int(), style = a.Int();
      if (!ValidWindow(w)) return PassMessage();
      // The speaker does not change, so DrawMessage shows this text only if the window is already
      // the speaking one.
      StoryMessageWindow = w;
      StoryWindows[w].style = style;
      TakeMessage(w);
      return {Then::Return, 0};
    }
    case Code("MS"): {
      const int w = a.Int(), value = a.Int();
      const int p0 = a.Int(), p1 = a.Int(), p2 = a.Int();
      if (!ValidWindow(w)) return PassMessage();
      // The raised number marks a message that the fast key neither completes nor closes.
      // TypeMessages and DrawMessage get the window back with a modulus.
      StoryMessageWindow = w + kStoryMsWindowBase;
      StoryEffect.p[0] = p0;
      StoryEffect.p[1] = p1;
      StoryEffect.p[2] = p2;
      StoryWindow& win = StoryWindows[w];
      win.msValue = value;
      win.style = 0;
      ClearWindowCounters(win);
      TakeMessage(w);
      return {Then::Return, 0};
    }
    case Code("MC"): {
      const int w = a.Int();
      if (ValidWindow(w)) StoryWindows[w].shown = 0;
      return pass(Then::Stop);
    }
    case Code("NP"):
    case Code("SW"):
      // RunStoryScript counts this down on advancing frames: with 3, three frames pass and the
      // fourth reads on. Negative counts become 0.
      StoryWaitFrames = std::max(0, a.Int());
      return pass(Then::Stop);
    case Code("QS"):
      StoryScene.quakeState = 1;
      StoryScene.quakeAxis = 0;
      StoryScene.quakeStrength = a.Int();
      return pass(Then::GoOn);
    case Code("QE"):
      // Only a quake under way is told to die down; StepStoryCamera sets the state to 0 once the
      // angle is back at 0.
      if (StoryScene.quakeState != 0) StoryScene.quakeState = 2;
      return pass(Then::GoOn);
    case Code("SE"): {
      char name[kWordChars];
      a.Word(name, sizeof name);
      // While the script is being skipped the sound is not played, but the line still counts as
      // done.
      if (!StorySkipMode) {
        char path[kPathChars];
        std::snprintf(path, sizeof path, ".\\se\\story_se\\%s", name);
        PlayVoice(path);
      }
      StoryVoiceSe = 1;
      return pass(Then::GoOn);
    }
    case Code("TS"):
      return pass(IntroFade < 1.0f ? Then::Wait : Then::GoOn);
    case Code("WI"): {
      const int w = a.Int(), x = a.Int(), y = a.Int(), value = a.Int();
      if (!ValidWindow(w)) return pass(Then::GoOn);
      StoryWindow& win = StoryWindows[w];
      win.x = x;
      win.y = y;
      win.extra = value;
      win.shown = 1;
      win.revealed = 0;
      win.lineCount = 0;
      return pass(Then::GoOn);
    }
    case Code("WS"): {
      const int w = a.Int(), on = a.Int();
      if (!ValidWindow(w)) return pass(Then::Stop);
      StoryWindows[w].shown = on != 0;
      ClearWindowCounters(StoryWindows[w]);
      return pass(Then::Stop);
    }
    case Code("WB"):
    case Code("WC"):
      StartEffect(kEffectWindowFade);
      return pass(line.name[1] == 'B' ? Then::Stop : Then::GoOn);
    case Code("WD"):
      StoryEffect.p[0] = 1;
      StartEffect(kEffectWindowFade);
      return pass(Then::Stop);
    case Code("XR"): {
      const float speed = a.Float();
      // A further XR while the roll is running changes nothing, its speed included.
      if (!StoryStaffRollRunning) {
        ResetStaffRoll();
        LoadStaffRoll();
        if (speed > 0.0f) StaffRoll.speed = speed;
        StoryStaffRollRunning = 1;
      }
      return pass(Then::Stop);
    }
    case Code("XW"):
      StoryEffect.p[0] = a.Int();
      StoryEffect.p[1] = a.Int();
      StartEffect(kEffectBandFade);
      // From here on window numbers are taken as written, because MapStoryWindow no longer swaps
      // the sides.
      StoryRemapOff = 1;
      return pass(Then::Stop);
    case Code("XH"):
      LoadEndingBackground(line.args);
      StoryEffect.p[0] = 0;
      // 10 makes StartStoryEffect choose effect 30012, the cross-fade of ending pictures, and P 0
      // of 0 gives it 60 frames.
      StoryEffect.p[1] = 10;
      StartEffect(kEffectCrossFade);
      return pass(Then::Stop);
    case Code("XY"):
      StoryEffect.p[0] = a.Int();
      StoryEffect.p[1] = a.Int();
      StartEffect(kEffectShake);
      return pass(Then::Stop);
    case Code("XC"):
      StorySceneDrawing = !StorySceneDrawing;
      return pass(Then::Stop);
    case Code("XA"): {
      const int other = a.Int(), pattern = a.Int();
      // 0 means the human's side and other values the opposite side.
      const int side = other == 0 ? (HumanSide & 1) : 1 - (HumanSide & 1);
      BattleObject* o = GetSideFighter(0, side);
      // A request that already has priority 1000 or more is kept.
      if (o && o->requestPriority < 1000) {
        o->requestedPattern = static_cast<int16_t>(pattern);
        o->requestPriority = 1000;
        o->hitThisFrame = 0;
      }
      return pass(Then::Stop);
    }
    case Code("YS"):
      StoryScene.verticalShakeOn = 1;
      StoryScene.verticalShakeCounter = 0;
      StoryScene.verticalShakeStrength = a.Int();
      return pass(Then::GoOn);
    case Code("GC"):
    case Code("RT"):
    case Code("WT"):
    case Code("XP"):
      return pass(Then::Stop);
    default:  // NS, VP, BI, CG, FL and lines of no known command
      return pass(Then::GoOn);
  }
}

// Reads commands until one stops or waits; the frame's result.
int ReadCommands(const StoryInput& in) {
  int result = 1;
  for (;;) {
    const char* at = nullptr;
    CommandLine line;
    if (!NextCommand(&line, &at)) {
      // The end of the text acts as ED.
      std::strcpy(line.name, "ED");
      line.args[0] = 0;
    }
    Outcome o = RunCommand(line, in);
    // A message command gives 0, which leaves the frame's result at 1.
    if (o.result != 1 && o.result != 0) result = o.result;
    if (!StoryScriptText) return result;  // BC reset the player
    switch (o.then) {
      case Then::GoOn:
        StoryCursor = PastLine(at);
        ++StoryLineCount;
        continue;
      case Then::Stop:
        StoryCursor = PastLine(at);
        ++StoryLineCount;
        return result;
      case Then::Wait:
        StoryCursor = at;
        return result;
      case Then::Return:  // the command moved the cursor itself
        return result;
    }
  }
}

int g_lastResult = 1;

void TraceResult(int result) {
  // Only a change is traced, so a result repeated over many frames gives a single line.
  if (result == g_lastResult) return;
  g_lastResult = result;
  if (result < kStoryStaffRollDone) return;
  char line[48];
  std::snprintf(line, sizeof line, "story-result %d", result);
  host::Trace(line);
}

void StepStaffRollInput(const StoryInput& in) {
  // Before the logo, skip also runs the script ahead and mutes its later sounds. Once the logo
  // shows, only the next key sets the skip flag.
  if (!StaffRoll.logoShown && in.skip) {
    StaffRoll.input |= kStaffRollSkip;
    StorySkipMode = 1;
    StopVoice();
    SkipStoryScript();
    StorySpeakerWindow = -1;
  } else if (in.fast && StoryEndingState != 0) {
    StaffRoll.input |= kStaffRollFast;
  }
  if (StaffRoll.logoShown && in.next) StaffRoll.input |= kStaffRollSkip;
}

void TypeMessages(const StoryInput& in) {
  for (int i = 0; i < 10; ++i) {
    StoryWindow& w = StoryWindows[i];
    // One cell appears on every third count of the frame counter, so 40 cells take about 120
    // frames.
    if (in.advance && StoryFrameCounter % 3 == 0 && w.revealed < w.total) ++w.revealed;
  }
  if (StoryMessageWindow < 0) return;
  const int index = StoryMessageWindow % kStoryMsWindowBase;
  if (!ValidWindow(index)) return;
  StoryWindow& w = StoryWindows[index];
  const bool normal = StoryMessageWindow < kStoryMsWindowBase;
  if (w.revealed < w.total) {
    if (in.next || (in.fast && normal)) w.revealed = w.total;
    // Returning here keeps the key press that completed the text from also closing the message in
    // the same frame.
    return;
  }
  bool close = false;
  // Only frames without a playing voice count, so the message closes by itself on the 121st such
  // frame after the text is complete.
  if (!IsSePlaying(kVoiceSlot)) ++w.framesComplete;
  if (w.framesComplete > kMessageCloseFrames) close = true;
  if (!IsVoiceLoading() && in.next) close = true;
  if (in.fast && normal) close = true;
  if (!close) return;
  StopVoice();
  StoryVoiceSe = 0;
  // This lets RunStoryScript read commands again from the next frame on.
  StoryMessageWindow = -1;
}

}  // namespace

// Cuts at the last dot unless a backslash or a blank comes after it: "pic.bmp" becomes "pic",
// while a dot in a folder name is left alone.
void RemovePathExtension(char* path) {
  if (!path) return;
  char* dot = nullptr;
  for (char* p = path; *p; ++p) {
    if (*p == '\\' || *p == ' ') dot = nullptr;
    else if (*p == '.') dot = p;
  }
  if (dot) *dot = 0;
}

// When the human plays side 1, the two windows of a pair change places, 0 with 1 and 2 with 3.
// Even and odd numbers stand for the two sides, so this mirrors the talk. An invalid number gives
// -1, which callers have to check.
int MapStoryWindow(int window) {
  if (!ValidWindow(window)) return -1;
  if (HumanSide != 1 || StoryRemapOff) return window;
  return window % 2 == 0 ? window + 1 : window - 1;
}

// A list entry can replace a fighter's own number: slots 0 and 1 use its first member and later
// slots its second, while -1 keeps the fighter's number. The first match wins, and 0 is returned
// when there is none.
int FindCharacterSlot(int character) {
  for (int s = 0; s < kFighterSlots; ++s) {
    if (!PlayerSlots[s].active) continue;
    int number = PlayerSlots[s].object.chara;
    if (const CharaListEntry* e = GetCharaListEntry(number)) {
      const int member = s < 2 ? e->CharaNum1 : e->CharaNum2;
      if (member != -1) number = member;
    }
    if (number == character) return s;
  }
  return 0;
}

// Puts back the camera move, zoom, quake and fighter visibility. ResetStoryPlayer calls it too, so
// a finished story leaves no zoom or hidden fighter behind.
void ResetStoryState() {
  StoryScene.cameraOffset = 0;
  StoryScene.cameraFrames = 0.0f;
  StoryScene.cameraProgress = 0.0f;
  StoryScene.zoomFrames = 0.0f;
  StoryScene.zoomAngle = 0.0f;
  StoryScene.quakeState = 0;
  StoryScene.quakeAngle = 0.0f;
  StoryScene.quakeStrength = 0;
  StoryScene.quakeValue = 0;
  StoryScene.quakeCounter = 0;
  StoryScene.quakeSign = 0;
  StoryScene.verticalShakeOn = 0;
  StoryScene.verticalShakeCounter = 0;
  StoryShake = {};
  EventZoomActive = 0;
  EventZoom = 1.0f;
  for (int32_t& v : FighterVisible) v = 1;
  StoryDisplayWord = 1;
}

// Leaves the script text and cursor alone, so LoadStoryScript can set them before this call.
void InitStoryPlayer() {
  StoryMessageWindow = -1;
  StorySpeakerWindow = -1;
  StoryLastSpeaker[0] = StoryLastSpeaker[1] = -1;
  StoryWaitFrames = 0;
  StoryFrameCounter = 0;
  StorySkipState = 0;
  StorySkipLevel = 0.0f;
  StoryEndingState = 0;
  StorySkipMode = 0;
  StoryRemapOff = 0;
  StorySceneDrawing = 1;
  StoryFast = 0;
  StoryVoiceSe = 0;
  StoryStage = 0;
  StoryStageShown = 0;
  StoryLineCount = 0;
  StoryEffect = {-1, {0, 0, 0, 0, 0}, 0, 0};
  g_lastResult = 1;
  for (int i = 0; i < kStoryWindows; ++i) {
    StoryWindow& w = StoryWindows[i];
    // The message has to be freed before the window is overwritten, or its text and texture would
    // be lost.
    FreeWindowMessage(w);
    w = {};
    w.faceSlot = -1;
    // Places the text inside the bands: windows 0 to 3 in the upper one, which starts at row 32,
    // and window 4 in the lower one, which starts at row 324.
    if (i < 4) {
      w.x = 64;
      w.y = 54;
    } else if (i == 4) {
      w.x = 64;
      w.y = 346;
    }
  }
  for (StoryFaceSlot& f : StoryFaceSlots) f = {-1, 0, 0, 0, 0, 0};
  for (StoryFaceAnim& a : StoryFaceAnims) {
    FreePicture(&a.alternate);
    a = {};
  }
  for (int32_t& l : StoryLayerShown) l = 0;
  StoryExtraDisplayWord = 0;
  ResetStoryScene();
  ResetStoryState();
  // Loaded only when missing, since a new start without ResetStoryPlayer still has the picture.
  if (!StoryBandPicture) StoryBandPicture = LoadTextureFile(0, 0, kBandPicture);
  if (!StoryWindowPicture) StoryWindowPicture = LoadTextureFile(0, 0, kWindowPicture);
}

void ResetStoryPlayer() {
  StopStaffRoll();
  ResetStoryState();
  StopVoice();
  FreeStoryPictures();
  HeapFreeCounted(StoryScriptText);
  StoryScriptText = nullptr;
  StoryCursor = nullptr;
}

int LoadStoryScript(const char* path) {
  // The old script is dropped first, so after a failed load there is no script and RunStoryScript
  // returns kStoryEnded.
  ResetStoryPlayer();
  StoryScriptText = LoadTextFile(path);
  char line[kPathChars + 32];
  std::snprintf(line, sizeof line, "story-load %d %s", StoryScriptText ? 1 : 0, path ? path : "");
  host::Trace(line);
  if (!StoryScriptText) return 0;
  StoryCursor = StoryScriptText;
  InitStoryPlayer();
  return 1;
}

int RunStoryScript(const StoryInput& in) {
  if (!StoryScriptText) return kStoryEnded;
  int result = 1;
  if (in.skip && !in.ending && StorySkipState == 0) StorySkipState = 1;
  StoryFast = in.fast;
  if (StorySkipState == 1) {
    StorySkipState = 10;
    StorySkipLevel = 0.0f;
    StopVoice();
  } else if (StorySkipState == 10) {
    // The scene darkens by 1/16 per frame, so 16 frames after the skip began the level is 1 and
    // kStorySkipped is returned. The frame counter stands still meanwhile, since it advances only
    // in the branch below.
    StorySkipLevel = std::min(1.0f, StorySkipLevel + kSkipFadeStep);
    if (StorySkipLevel >= 1.0f) result = kStorySkipped;
  } else if (in.advance) {
    ++StoryFrameCounter;
  }

  if (StoryMessageWindow == -1 && StoryEffect.framesLeft <= 0 && in.advance) {
    if (StoryWaitFrames > 0) {
      --StoryWaitFrames;
    } else {
      const int read = ReadCommands(in);
      if (!StoryScriptText) {
        TraceResult(read);
        return read;
      }
      // The result of a finished skip takes precedence over the one from the commands.
      if (result == 1) result = read;
    }
  }

  if (StoryStaffRollRunning) {
    // The input flags are set before the roll is stepped, so a key acts in the same frame.
    StepStaffRollInput(in);
    StepStaffRoll();
    DrawStaffRoll();
    if (StaffRoll.finished) result = kStoryStaffRollDone;
  }

  TypeMessages(in);
  DrawStoryScene();
  TraceResult(result);
  return result;
}

// Runs ahead to the next GB or ED or to the end of the text, and returns 0 only without a script.
// On the way it applies stage and ending picture commands and passes message blocks; other
// commands have no effect.
int SkipStoryScript() {
  if (!StoryScriptText) return 0;
  for (;;) {
    const char* at = nullptr;
    CommandLine line;
    if (!NextCommand(&line, &at)) {
      StoryEndingState = 1;
      return 1;
    }
    ArgReader a(line.args);
    const uint16_t code = CodeOf(line.name);
    if (code == Code("ED")) {
      if (StoryEndingState == 0) {
        StoryEffect.p[0] = 0;
        StartEffect(kEffectBandFade);
      }
      StorySpeakerWindow = -1;
      // The cursor stays on the ED line, so ReadCommands finds it next and handles the end.
      StoryEndingState = 1;
      return 1;
    }
    // Moving on before the command is handled puts the cursor at the start of a message block,
    // where SkipStoryMessage expects it.
    StoryCursor = PastLine(at);
    if (code == Code("GB")) {
      const int stage = a.Int();
      if (stage >= 0 && stage < kStoryStages) ChooseStage(stage);
      StoryEndingState = 1;
      return 1;
    }
    if (code == Code("GF")) {
      if (StoryStage > 0) {
        BuildStage();
        SelectedStage = StoryStage;
        SelectedStageByte = static_cast<uint8_t>(StoryStage);
      }
    } else if (code == Code("GI")) {
      const int stage = a.Int();
      if (stage >= 0 && stage < kStoryStages && SelectStage(stage, 1)) StoryStage = stage;
    } else if (code == Code("XH")) {
      LoadEndingBackground(line.args);
    } else if (code == Code("MD") || code == Code("XM") || code == Code("MP") || code == Code("MS")) {
      // A message block holds no commands.
      SkipStoryMessage();
    }
  }
}

