// Fuzz target of the story player: any bytes as a story script run for a bounded
// number of frames with pages turned, fast-forward held and a skip near the end, then
// the rest of the script is skipped and the player reset; every block and texture
// must be given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "app/BitmapFont.h"
#include "fuzz_cpu_device.h"
#include "host/clock.h"
#include "scenes/SceneManager.h"
#include "scenes/StoryPlayer.h"

namespace {

constexpr int kFrames = 240;

// A 16 x 16 one-bit font whose every code draws the same filled glyph.
std::vector<uint8_t> MakeFont(uint16_t size) {
  const size_t glyphBytes = static_cast<size_t>(size) * (size / 8);
  std::vector<uint8_t> f(kFontGlyphOffset + glyphBytes, 0);
  f[2] = static_cast<uint8_t>(size);
  f[4] = static_cast<uint8_t>(size);
  f[6] = 8;
  f[7] = 1;
  std::memset(f.data() + kFontGlyphOffset, 0xFF, glyphBytes);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InstallCpuDevice();
  static std::vector<uint8_t> large = MakeFont(16), small = MakeFont(8);
  static bool ready = false;
  if (!ready) {
    host::SetFixedClock(true);
    InitGrpManager();
    CreateDrawList(&DefaultDrawList, kDefaultDrawListBuckets, 4000);
    LargeFontFile = large.data();
    LargeFontFileSize = large.size();
    SmallFontFile = small.data();
    SmallFontFileSize = small.size();
    LargeFontMetrics = {13, 16, 16, 16};
    ready = true;
  }
  const int blocks = LiveBlockCount, textures = LiveTextureCount;

  ResetStoryPlayer();
  CurrentScene = SceneId::Story;
  StoryScriptText = static_cast<char*>(HeapAllocCounted(size + 1));
  if (!StoryScriptText) return 0;
  if (size) std::memcpy(StoryScriptText, data, size);
  StoryScriptText[size] = 0;
  StoryCursor = StoryScriptText;
  InitStoryPlayer();
  for (int frame = 0; frame < kFrames && StoryScriptText; ++frame) {
    StoryInput in = {0, 1, frame % 5 == 0, (frame / 50) % 4 == 3, frame == kFrames - 40};
    ClearDrawList(&DefaultDrawList);
    int r = RunStoryScript(in);
    if (r == kStorySkipped) break;
  }
  SkipStoryScript();
  ClearDrawList(&DefaultDrawList);
  ResetStoryPlayer();
  if (LiveBlockCount != blocks || LiveTextureCount != textures) std::abort();
  return 0;
}
