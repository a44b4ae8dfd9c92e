#pragma once
// Shared helpers of the character project tests: a folder of character files, the
// data set freed at the end, and a check that nothing counted is left taken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/CharacterDataSet.h"
#include "Dxtools/Kvt6Files.h"
#include "Dxtools/PAniFiles.h"
#include "Dxtools/TarnelFiles.h"
#include "formats/kvt6_writer.h"
#include "formats/palette_writer.h"
#include "formats/pani_writer.h"
#include "formats/project_writer.h"
#include "formats/tarnel_writer.h"
#include "support/test_env.h"

namespace projecttest {

namespace w = testsupport::kvt6;

// Fails the test when a counted block taken during it is still taken at its end.
class NoLeaks {
 public:
  NoLeaks() : baseline_(LiveBlockCount) {}
  ~NoLeaks() { EXPECT_EQ(LiveBlockCount, baseline_) << "counted blocks left"; }
  NoLeaks(const NoLeaks&) = delete;
  NoLeaks& operator=(const NoLeaks&) = delete;

 private:
  int baseline_;
};

// A data set whose members are freed when it goes.
struct Set : CharacterDataSet {
  Set() : CharacterDataSet{nullptr, nullptr, nullptr} {}
  ~Set() { FreeCharacterDataSet(this); }
  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;
};

using testsupport::WorkingDir;

// Sets KeepPixels as the game does at start-up, and puts it back.
class GameKeepPixels {
 public:
  GameKeepPixels() : saved_(KeepPixels) { KeepPixels = 1; }
  ~GameKeepPixels() { KeepPixels = saved_; }

 private:
  int saved_;
};

// A pattern of `frames` frames drawing sprite-cut image `image` (kind 0).
inline w::Pattern SpritePattern(int number, const std::string& title, int frames, int image = 0) {
  w::Pattern p;
  p.number = number;
  p.title = title;
  for (int i = 0; i < frames; ++i) {
    w::Frame f;
    f.AFDL = static_cast<uint16_t>(i + 1);
    f.AFGP_kind = 0;
    f.AFGP_number = static_cast<int16_t>(image);
    p.frames.push_back(f);
  }
  return p;
}

inline std::vector<uint8_t> DataFileBytes(std::vector<w::Pattern> patterns, w::Form form = w::Form::Pooled) {
  w::File f;
  f.patterns = std::move(patterns);
  return w::WriteKvt6File(f, form);
}

// The title of a stored pattern, or "(none)".
inline std::string Title(const Kvt6Data* data, int n) {
  const Kvt6Pattern* p = GetKvt6Pattern(data, n);
  return p ? std::string(p->PTIT, strnlen(p->PTIT, sizeof p->PTIT)) : "(none)";
}

// A sprite-cut file of `pages` pages (cell size 32) with one type-0 image per entry
// of `imagePages`: image i in slot i, one 32 x 32 cell on each page it lists, every
// pixel index `pixel`.
inline testsupport::TarnelFilePlan SpritePlan(int pages, const std::vector<std::vector<int>>& imagePages,
                                              uint8_t pixel = 5) {
  testsupport::TarnelFilePlan plan;
  for (int i = 0; i < 256; ++i) {
    plan.palette[4 * i] = static_cast<uint8_t>(200 - i / 2);
    plan.palette[4 * i + 1] = static_cast<uint8_t>(100 + i / 4);
    plan.palette[4 * i + 2] = 50;
  }
  plan.pageCount = pages;
  plan.cellSize = 32;
  for (size_t i = 0; i < imagePages.size(); ++i) {
    testsupport::TarnelImagePlan img;
    img.slot = static_cast<int>(i);
    img.name = "image" + std::to_string(i);
    img.pixelType = 0;
    int cells = static_cast<int>(imagePages[i].size());
    img.right = 32 * (cells > 0 ? cells : 1) - 1;
    img.bottom = 31;
    for (int c = 0; c < cells; ++c) {
      // Each image takes its own place on a page so images sharing a page do not overlap.
      int place = static_cast<int>(i);
      img.cells.push_back({128 + 32 * c, 224, 32, 32, 32 * (place % 8), 32 * (place / 8), imagePages[i][c], false});
      img.blocks.push_back(std::vector<uint8_t>(32 * 32, pixel));
    }
    plan.images.push_back(img);
  }
  return plan;
}

// A parts-animation file with one set, one part and one small graphic.
inline std::vector<uint8_t> PartsFileBytes(const std::string& setName = "parts") {
  testsupport::PAniPlan plan;
  testsupport::PAniSetPlan set;
  set.number = 0;
  set.name = setName;
  testsupport::PAniPlacementPlan place;
  place.slot = 0;
  place.part = 0;
  set.placements = {place};
  plan.sets = {set};
  testsupport::PAniPartPlan part;
  part.number = 0;
  part.name = "part";
  part.uv[2] = 8, part.uv[3] = 8;
  part.size[0] = 8, part.size[1] = 8;
  plan.parts = {part};
  testsupport::PAniGraphicPlan g;
  g.number = 0;
  g.name = "graphic";
  g.side = 8;
  plan.graphics = {g};
  return testsupport::WritePAniTagged(plan);
}

using testsupport::FlatPalette;
using testsupport::PaletteFileBytes;

inline std::string ErrorText() {
  char text[256];
  GetProjectErrorText(text, sizeof text);
  return text;
}

// A path in the program's form: the folder, a backslash, the name (its own
// backslashes kept).
inline std::string WinPath(const testsupport::TempDir& dir, const std::string& name) {
  return dir.path() + "\\" + name;
}

inline void Write(const testsupport::TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = dir / name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  size_t slash = path.rfind('/');
  testsupport::MakeDirs(path.substr(0, slash));
  ASSERT_TRUE(testsupport::WriteFile(path, bytes)) << path;
}

inline void Write(const testsupport::TempDir& dir, const std::string& name, const std::string& text) {
  Write(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace projecttest
