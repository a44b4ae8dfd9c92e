#pragma once
// The story player: runs a story script (two-letter commands, message blocks closed
// by a backslash) a frame at a time for the story intermission, the arcade ending and
// the battle's talk phase. It shows portraits, name plates and typed messages, drives
// the fighters, the camera, the stage and the ending backgrounds, plays music and
// voices, runs the timed screen effects (StoryDraw) and the staff roll (StaffRoll).
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

// What the host hands the player each frame.
struct StoryInput {
  int32_t ending;   // nonzero while an ending script runs: start does not skip it
  int32_t advance;  // 0 freezes reading, typing and the frame counter
  int32_t next;     // a button for the next page was pressed this frame
  int32_t fast;     // the fast-forward button is held
  int32_t skip;     // start was pressed: skip the rest of the script
};

// Results of RunStoryScript besides 1 (running).
constexpr int kStoryStaffRollDone = 254;  // staff roll finished, BT, BC outside a battle
constexpr int kStoryEnded = 255;          // ED without a staff roll
constexpr int kStorySkipped = 256;        // the skip fade is complete

constexpr int kStoryWindows = 20;
constexpr int kStoryFaces = 10;  // face pictures, name plates and face slots
constexpr int kStoryFaceAnims = 5;
constexpr int kStoryStages = 100;
constexpr int kStoryLayers = 8;
constexpr int kStoryMessageBytes = 512;
constexpr int kStoryMsWindowBase = 100;  // StoryMessageWindow of an MS message: window + 100

struct StoryWindow {
  int32_t shown;
  int32_t x, y;
  int32_t extra;           // WI's fourth argument
  int32_t revealed;        // characters typed so far
  int32_t lineCount;       // lines of the message block
  int32_t framesComplete;  // frames since every character showed
  int32_t total;           // characters (two-byte units) of the message
  int32_t faceSlot;        // -1 none
  int32_t faceStyle;       // FG: nonzero draws a silhouette
  int32_t faceX, faceY;    // FI
  int32_t faceShown;
  int32_t faceEffect;
  int32_t style;  // 0 full-width band, 2 both ends, other values side-facing
  int32_t msValue;
  float dim;           // portrait dim level 0 (lit) to 1
  char* text;          // the message in two-byte units (counted heap), or null
  TextureHandle texture;  // the rendered message, or null
};

struct StoryFaceSlot {
  int32_t character;  // -1 none
  int32_t face;
  int32_t hasFace;
  int32_t hasPlate;
  int32_t x, y;
};

struct StoryFaceAnim {
  int32_t active;
  int32_t character, face;  // the alternate face
  int32_t period, repeats, delay;
  int32_t delayLeft, step, count;
  TextureHandle alternate;
};

// The timed effect of StoryDraw: id -1 none; P values persist until a command sets them.
struct StoryEffectRecord {
  int32_t id;
  int32_t p[5];
  int32_t framesLeft;
  int32_t framesTotal;
};

// The view shake the battle camera applies (horizontal and vertical quake words).
struct StoryShakeRecord {
  int32_t active;
  int32_t offsetX;
  int32_t offsetY;
};
extern StoryShakeRecord StoryShake;

// The loaded script text (null when none) and the reading position in it.
extern char* StoryScriptText;
extern const char* StoryCursor;
extern int32_t StoryLineCount;

extern int32_t StoryMessageWindow;  // -1 none; a window, or window + 100 for MS
extern int32_t StorySpeakerWindow;  // -1 none, -2 while the windows fade
extern int32_t StoryLastSpeaker[2];
extern int32_t StoryWaitFrames;
extern int32_t StoryFrameCounter;
extern int32_t StorySkipState;  // 0, 1 skip asked, 10 fading
extern float StorySkipLevel;
extern int32_t StoryEndingState;
extern int32_t StorySkipMode;   // a staff roll was skipped: SE plays nothing
extern int32_t StoryRemapOff;   // XW was used
extern int32_t StorySceneDrawing;  // XC toggles it
extern int32_t StoryFast;       // the fast input of this frame
extern int32_t StoryVoiceSe;    // SE played a voice for the open message
extern int32_t StoryStaffRollRunning;
extern int32_t StoryStage;      // the stage the script chose, 0 none
extern int32_t StoryStageShown; // GB showed a stage
extern StoryEffectRecord StoryEffect;
extern StoryWindow StoryWindows[kStoryWindows];
extern StoryFaceSlot StoryFaceSlots[kStoryFaces];
extern StoryFaceAnim StoryFaceAnims[kStoryFaceAnims];
extern int32_t StoryLayerShown[kStoryLayers];  // CS; layer 0 is the ending background
extern TextureHandle StoryFacePictures[kStoryFaces];
extern TextureHandle StoryNamePlates[kStoryFaces];
extern TextureHandle StoryBandPicture;    // .\story\window\st_win00
extern TextureHandle StoryWindowPicture;  // .\story\window\window01 or GW's
// The battle's story display words: BD's value (1 at reset) and character 6's CD.
extern int32_t StoryDisplayWord;
extern int32_t StoryExtraDisplayWord;

// -> 1 loaded and started, 0 when the file is missing.
int LoadStoryScript(const char* path);
// One frame -> 1 while running, or kStoryStaffRollDone, kStoryEnded, kStorySkipped.
int RunStoryScript(const StoryInput& input);
// Runs the rest of the script applying only GB, GF, GI, XH, ED and the end -> 1,
// 0 without a script.
int SkipStoryScript();
// Stops a staff roll and the voice, frees the pictures, messages and the script.
void ResetStoryPlayer();
// Camera move, zoom and quake off, fighters visible, BD value 1.
void ResetStoryState();
// Every value to its start, the default window pictures loaded when missing.
void InitStoryPlayer();

// The window a script's window number means for the human's side; -1 outside 0-19.
int MapStoryWindow(int window);
// The first active fighter slot of the character (its per-member number when its
// list entry names one); slot 0 when none matches.
int FindCharacterSlot(int character);
// Picture paths lose their extension: the last "." of the last path component, unless
// a blank follows it. In place.
void RemovePathExtension(char* path);
