#include "scenes/StoryPlayer.h"

#include "Dxtools/AppUtil.h"
#include "app/FileAccess.h"

char* StoryScriptText = nullptr;

int LoadStoryScript(const char* path) {
  ResetStoryPlayer();
  StoryScriptText = LoadTextFile(path);
  return StoryScriptText ? 1 : 0;
}

int RunStoryScript(const StoryInput& input) { return 255; }

int SkipStoryScript() { return StoryScriptText ? 1 : 0; }

void ResetStoryPlayer() {
  HeapFreeCounted(StoryScriptText);
  StoryScriptText = nullptr;
}
