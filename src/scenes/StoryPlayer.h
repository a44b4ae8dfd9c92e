#pragma once
// The story player: runs a story script a frame at a time.
// STAND-IN: replaced by the story script format and interpreter; a script loads
// when its file does and ends at once.
#include <cstdint>

// What the host hands the player each frame.
struct StoryInput {
  int32_t endingMode;
  int32_t advance;
  int32_t nextPage;
  int32_t skip;
  int32_t creditInput;
  int32_t fast;
};

// The loaded script text (null when none).
extern char* StoryScriptText;

// -> 1 loaded and started, 0 when the file is missing.
int LoadStoryScript(const char* path);
// -> 1 while running, 254 after a staff roll, 255 or 256 when the script ended.
int RunStoryScript(const StoryInput& input);
// -> 1, 0 without a script.
int SkipStoryScript();
// Frees the script and everything it showed.
void ResetStoryPlayer();

// STAND-IN: replaced by the story player's start and its script results: the
// result RunStoryScript reports (255 unless a test sets it) and the input it got.
extern int32_t StoryScriptResult;
extern StoryInput LastStoryInput;
void InitStoryPlayer();
