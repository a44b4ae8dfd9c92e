#include "scenes/StoryPlayer.h"

#include "Dxtools/AppUtil.h"
#include "app/FileAccess.h"

char* StoryScriptText = nullptr;

int LoadStoryScript(const char* path) {
  ResetStoryPlayer();
  StoryScriptText = LoadTextFile(path);
  return StoryScriptText ? 1 : 0;
}

int RunStoryScript(const StoryInput& input) {
  LastStoryInput = input;
  return StoryScriptResult;
}

int SkipStoryScript() { return StoryScriptText ? 1 : 0; }

void ResetStoryPlayer() {
  HeapFreeCounted(StoryScriptText);
  StoryScriptText = nullptr;
}

// STAND-IN: replaced by the story player's start and its script results.
int32_t StoryScriptResult = 255;
StoryInput LastStoryInput = {};
void InitStoryPlayer() {}
