#pragma once
// A data folder for the story player: the window pictures, two faces and a name plate
// of distinct sizes, large and small bitmap fonts whose glyphs are boxes, and a
// script loaded from text. Works over the recording device (no GL) or a real one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/GameMode.h"
#include "formats/fnt_writer.h"
#include "formats/story_script_writer.h"
#include "scenes/SceneManager.h"
#include "scenes/StaffRoll.h"
#include "scenes/StoryDraw.h"
#include "scenes/StoryPlayer.h"
#include "support/gfx_images.h"
#include "support/test_env.h"

namespace storytest {

// Box glyphs (a lit border two pixels wide, one pixel in) for the codes the scripts use.
inline std::vector<uint8_t> BoxFont(int size, const std::vector<uint16_t>& codes) {
  testsupport::FntPlan plan;
  plan.width = plan.height = size;
  for (uint16_t code : codes) {
    testsupport::FntGlyph g;
    g.code = code;
    g.levels.assign(static_cast<size_t>(size * size), 0);
    for (int y = 1; y < size - 1; ++y)
      for (int x = 1; x < size - 1; ++x)
        g.levels[static_cast<size_t>(y * size + x)] = (y <= 2 || y >= size - 3 || x <= 2 || x >= size - 3) ? 1 : 0;
    plan.glyphs.push_back(g);
  }
  return testsupport::MakeFnt(plan);
}

// Shift-JIS codes of あ, い, う and る.
constexpr uint16_t kA = 0x82A0, kI = 0x82A2, kU = 0x82A4, kRu = 0x82E9;

inline StoryInput Advance() { return {0, 1, 0, 0, 0}; }
inline StoryInput Next() { return {0, 1, 1, 0, 0}; }
inline StoryInput Fast() { return {0, 1, 0, 1, 0}; }
inline StoryInput Skip() { return {0, 1, 0, 0, 1}; }

class StoryData {
 public:
  explicit StoryData(const std::string& dir) : dir_(dir) {
    Picture("story/window/st_win00.png", 256, 256, 0xFF2040A0u);
    Picture("story/window/window01.png", 512, 512, 0xFFFFFFFFu);
    Picture("story/st_face/st_face01_00.png", 128, 256, 0xFFE0C0A0u);
    Picture("story/st_face/st_face02_00.png", 64, 128, 0xFFA0C0E0u);
    Picture("story/st_name/st_name00_01.png", 128, 32, 0xFFFFE040u);
    Picture("story/st_name/st_name00_02.png", 64, 32, 0xFF40E0FFu);
    large_ = BoxFont(24, {kA, kI, kU, kRu});
    small_ = BoxFont(16, {kA, kI, kU, kRu});
    LargeFontFile = large_.data();
    LargeFontFileSize = large_.size();
    SmallFontFile = small_.data();
    SmallFontFileSize = small_.size();
    LargeFontMetrics = {20, 24, 24, 24};
    HumanSide = 0;
    CurrentScene = SceneId::Story;
    IntroFade = 1.0f;
  }
  ~StoryData() {
    ResetStoryPlayer();
    ClearDrawList(&DefaultDrawList);
    LargeFontFile = SmallFontFile = nullptr;
    LargeFontFileSize = SmallFontFileSize = 0;
    HumanSide = 0;
    CameraX = CameraY = 0;
    PreparedBgm = -1;
  }
  StoryData(const StoryData&) = delete;
  StoryData& operator=(const StoryData&) = delete;

  void Picture(const std::string& rel, int w, int h, uint32_t argb) {
    ASSERT_TRUE(testsupport::WriteFile(dir_ + "/" + rel,
                                       testsupport::GfxMakePng(w, h, std::vector<uint32_t>(w * h, argb))));
  }
  // Writes the script and loads it.
  bool Load(const std::string& text) {
    if (!testsupport::WriteFile(dir_ + "/story/test.txt", text)) return false;
    return LoadStoryScript(".\\story\\test.txt") == 1;
  }
  // `frames` frames of one input; the last result.
  static int Run(int frames, StoryInput in = Advance()) {
    int r = 0;
    for (int i = 0; i < frames; ++i) {
      ClearDrawList(&DefaultDrawList);
      r = RunStoryScript(in);
    }
    return r;
  }
  // The text at the cursor up to its line end.
  static std::string CursorLine() {
    if (!StoryCursor) return "";
    std::string s;
    for (const char* p = StoryCursor; *p && *p != '\r' && *p != '\n'; ++p) s += *p;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

 private:
  std::string dir_;
  std::vector<uint8_t> large_, small_;
};

// A message of n characters (あ), as a script's MD block.
inline std::string Chars(int n, const char* utf8 = "あ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += utf8;
  return s;
}

// A script of one MD message on window 0, then KW.
inline std::string MessageThenWait(const std::string& utf8) {
  testsupport::StoryScriptBuilder b;
  b.Message("MD", "0 0", {utf8});
  b.Command("KW");
  return b.Text();
}

}  // namespace storytest
