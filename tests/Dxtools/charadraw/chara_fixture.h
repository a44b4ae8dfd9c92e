#pragma once
// A small character made with the fixture writers: a data file of one pattern whose
// frames show a sprite-cut image or a parts set, a sprite-cut file with an 8-bit
// figure (slot 5) and a 32-bit picture (slot 6), and a parts file of one 256 x 256
// graphic cut into three parts placed by sets 3 and 4. Needs the game's graphics
// (the pages and graphics become textures while loading).
#include <cstdint>
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "Dxtools/PAniFiles.h"
#include "Dxtools/TarnelFiles.h"
#include "formats/kvt6_writer.h"
#include "formats/pani_writer.h"
#include "formats/tarnel_writer.h"

namespace charafixture {

namespace kvt6 = testsupport::kvt6;

// Frames of pattern 0.
enum FrameNo {
  kSprite = 0,     // image 5, offset (10, -20), zoom (2, 1), colour (200, 100, 50), additive, alpha 200
  kSpriteNext,     // image 5, zoom 1, colour (100, 200, 150), alpha 100: what kSprite blends toward
  kTurned,         // image 5, a quarter turn about Z
  kFullColour,     // image 6 (32-bit)
  kParts,          // parts set 3
  kPartsNext,      // parts set 4
  kNegativeImage,  // image number -1
  kOpaque,         // image 5, blend 0 with alpha 0
  kFlippedY,       // image 5, half a turn about Y
  kFarRight,       // image 5, 2000 pixels to the right
  kNoSource,       // kind 2
  kFrameCount
};

// Pattern 1: frames for the transform flags.
enum FlagFrame { kFlagsNone = 0, kFlagsHalfZoom, kFlagsZ, kFlagsX, kFlagsY180, kFlagsY90, kFlagsOrder1, kFlagCount };

inline kvt6::File CharacterFile() {
  kvt6::Pattern p;
  p.number = 0;
  p.title = "fixture";
  p.frames.resize(kFrameCount);
  auto sprite = [](kvt6::Frame& f, int image) {
    f.AFGP_kind = 0;
    f.AFGP_number = static_cast<int16_t>(image);
    f.AFDL = 4;
  };
  kvt6::Frame& a = p.frames[kSprite];
  sprite(a, 5);
  a.AFOF_x = 10;
  a.AFOF_y = -20;
  a.AFZM_x = 2.0f;
  a.AFRG_red = 200;
  a.AFRG_green = 100;
  a.AFRG_blue = 50;
  a.AFAL_blend = 2;
  a.AFAL_alpha = 200;
  kvt6::Frame& b = p.frames[kSpriteNext];
  sprite(b, 5);
  b.AFOF_x = 10;
  b.AFOF_y = -20;
  b.AFRG_red = 100;
  b.AFRG_green = 200;
  b.AFRG_blue = 150;
  b.AFAL_blend = 2;
  b.AFAL_alpha = 100;
  sprite(p.frames[kTurned], 5);
  p.frames[kTurned].AFAZ = 0.25f;
  sprite(p.frames[kFullColour], 6);
  p.frames[kParts].AFGP_kind = 1;
  p.frames[kParts].AFGP_number = 3;
  p.frames[kPartsNext].AFGP_kind = 1;
  p.frames[kPartsNext].AFGP_number = 4;
  sprite(p.frames[kNegativeImage], -1);
  sprite(p.frames[kOpaque], 5);
  p.frames[kOpaque].AFAL_blend = 0;
  p.frames[kOpaque].AFAL_alpha = 0;
  sprite(p.frames[kFlippedY], 5);
  p.frames[kFlippedY].AFAY = 0.5f;
  sprite(p.frames[kFarRight], 5);
  p.frames[kFarRight].AFOF_x = 2000;
  p.frames[kNoSource].AFGP_kind = 2;

  kvt6::Pattern q;
  q.number = 1;
  q.frames.resize(kFlagCount);
  for (kvt6::Frame& f : q.frames) sprite(f, 5);
  q.frames[kFlagsHalfZoom].AFZM_x = 0.5f;
  q.frames[kFlagsZ].AFAZ = 0.1f;
  q.frames[kFlagsX].AFAX = 0.1f;
  q.frames[kFlagsY180].AFAY = 0.5f;
  q.frames[kFlagsY90].AFAY = 0.25f;
  q.frames[kFlagsOrder1].AFRT = 1;
  q.frames[kFlagsOrder1].AFAX = 0.25f;
  q.frames[kFlagsOrder1].AFAZ = 0.25f;

  kvt6::File file;
  file.patterns = {p, q};
  return file;
}

// The 8-bit figure, 32 x 64: index 0 around it, a head (2) with eyes (3), a body (1)
// with a belt (4).
inline std::vector<uint8_t> FigurePixels() {
  std::vector<uint8_t> px(32 * 64, 0);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t& p = px[static_cast<size_t>(y) * 32 + x];
      int dx = x - 16, dy = y - 9;
      if (dx * dx + dy * dy <= 64) p = 2;
      if ((x == 13 || x == 19) && y == 8) p = 3;
      if (y >= 18 && y < 58 && x >= 7 && x < 25) p = 1;
      if (y >= 36 && y < 40 && x >= 7 && x < 25) p = 4;
      if (y >= 58 && ((x >= 8 && x < 14) || (x >= 18 && x < 24))) p = 3;
    }
  }
  return px;
}

inline testsupport::TarnelFilePlan SpritePlan() {
  testsupport::TarnelFilePlan plan;
  const uint8_t colours[5][3] = {{0, 0, 0}, {210, 40, 40}, {250, 210, 170}, {30, 30, 60}, {240, 200, 40}};
  for (int i = 0; i < 5; ++i) {
    plan.palette[4 * i] = colours[i][0];
    plan.palette[4 * i + 1] = colours[i][1];
    plan.palette[4 * i + 2] = colours[i][2];
  }
  plan.pageCount = 2;
  plan.cellSize = 32;
  testsupport::TarnelImagePlan figure;
  figure.slot = 5;
  figure.name = "figure";
  figure.pixelType = 0;
  figure.left = 112;
  figure.top = 160;
  figure.right = 143;
  figure.bottom = 223;
  figure.cells = {{112, 160, 32, 64, 0, 0, 0, false}};
  figure.blocks = {FigurePixels()};
  testsupport::TarnelImagePlan glow;
  glow.slot = 6;
  glow.name = "glow";
  glow.pixelType = 1;
  glow.left = 112;
  glow.top = 192;
  glow.right = 143;
  glow.bottom = 223;
  glow.cells = {{112, 192, 32, 32, 0, 0, 1, false}};
  std::vector<uint8_t> bgra(32 * 32 * 4);
  for (int i = 0; i < 32 * 32; ++i) {
    bgra[4 * i] = static_cast<uint8_t>(255 - (i % 32) * 8);
    bgra[4 * i + 1] = static_cast<uint8_t>((i / 32) * 8);
    bgra[4 * i + 2] = 255;
    bgra[4 * i + 3] = 255;
  }
  glow.blocks = {bgra};
  plan.images = {figure, glow};
  return plan;
}

// The graphic: 32-pixel columns of green, yellow and cyan with a dark diagonal in
// every block (so that mirrored parts show it).
inline std::vector<uint8_t> GraphicPixels() {
  std::vector<uint8_t> px(256 * 256 * 4, 0);
  const uint8_t colours[3][3] = {{40, 200, 40}, {230, 210, 30}, {40, 210, 230}};
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 96; ++x) {
      const uint8_t* c = colours[x / 32];
      bool line = (x % 32) == (y % 32);
      uint8_t* p = &px[(static_cast<size_t>(y) * 256 + x) * 4];
      p[0] = line ? 20 : c[2];
      p[1] = line ? 20 : c[1];
      p[2] = line ? 20 : c[0];
      p[3] = 255;
    }
  }
  return px;
}

inline testsupport::PAniPlan PartsPlan() {
  testsupport::PAniPlan plan;
  testsupport::PAniGraphicPlan g;
  g.number = 0;
  g.name = "parts";
  g.side = 256;
  g.pixels = GraphicPixels();
  plan.graphics = {g};
  testsupport::PAniPartPlan p0;
  p0.number = 0;
  p0.uv[2] = p0.uv[3] = 32;
  p0.size[0] = p0.size[1] = 32;
  p0.pivot[0] = p0.pivot[1] = 16;
  testsupport::PAniPartPlan p1 = p0;
  p1.number = 1;
  p1.uv[0] = 32;
  p1.pivot[1] = 32;
  testsupport::PAniPartPlan p2 = p0;
  p2.number = 2;
  p2.uv[0] = 16;
  p2.pivot[0] = p2.pivot[1] = 0;
  testsupport::PAniPartPlan p3 = p0;
  p3.number = 3;
  p3.uv[0] = 64;
  p3.uv[2] = 16;
  p3.size[0] = 16;
  p3.pivot[0] = 8;
  plan.parts = {p0, p1, p2, p3};

  // Set 3: slots 0-4 with sort keys 3, 1, 3, 0, 200.
  testsupport::PAniSetPlan s3;
  s3.number = 3;
  s3.name = "stand";
  testsupport::PAniPlacementPlan a;
  a.slot = 0;
  a.part = 0;
  a.priority = 3;
  a.x = -20;
  a.y = -40;
  testsupport::PAniPlacementPlan b;
  b.slot = 1;
  b.part = 1;
  b.priority = 1;
  b.y = -20;
  b.zoomX = b.zoomY = 1500;
  b.colour = 0x80FF8040u;
  b.second = 0x102030u;
  b.additive = 1;
  b.filter = 1;
  testsupport::PAniPlacementPlan c;
  c.slot = 2;
  c.part = 2;
  c.priority = 3;
  c.x = 20;
  c.y = -40;
  c.angle = 1250;  // an eighth of a turn
  c.reverse = 1;
  testsupport::PAniPlacementPlan d;
  d.slot = 3;
  d.part = 3;
  d.priority = 0;
  d.x = -30;
  d.y = -10;
  testsupport::PAniPlacementPlan e;
  e.slot = 4;
  e.part = 3;
  e.priority = 200;
  e.x = 30;
  e.y = -10;
  e.reverse = 2;
  s3.placements = {a, b, c, d, e};
  // Set 4: the same slots moved, grown and tinted (what set 3 blends toward).
  testsupport::PAniSetPlan s4 = s3;
  s4.number = 4;
  s4.placements[1].y = -60;
  s4.placements[1].zoomX = s4.placements[1].zoomY = 500;
  s4.placements[1].angle = 9000;  // -0.1 turn the short way from 0
  s4.placements[1].colour = 0x00FF0000u;
  s4.placements[1].second = 0x302010u;
  plan.sets = {s3, s4};
  return plan;
}

struct Character {
  Kvt6Data* data = nullptr;
  TarnelImageSet* sprites = nullptr;
  PAniData* parts = nullptr;

  Character() {
    std::vector<uint8_t> file = kvt6::WriteKvt6File(CharacterFile(), kvt6::Form::Pooled);
    data = NewKvt6Data();
    if (data && !LoadKvt6DataBuffer(file.data(), file.size(), data)) {
      FreeKvt6Data(data);
      data = nullptr;
    }
    std::vector<uint8_t> sprite = testsupport::WriteTarnelFile(SpritePlan());
    sprites = ParseTarnelImageSet(sprite.data(), sprite.size(), 1);
    if (sprites) BuildTarnelPages(nullptr, sprites, nullptr, 0, 0);
    std::vector<uint8_t> pani = testsupport::WritePAniTagged(PartsPlan());
    parts = ReadPAniData(pani.data(), pani.size(), 1);
  }
  ~Character() {
    FreeKvt6Data(data);
    FreeTarnelImageSet(sprites);
    FreePAniData(parts);
  }
  Character(const Character&) = delete;
  Character& operator=(const Character&) = delete;
  bool ok() const { return data && sprites && parts; }
};

}  // namespace charafixture
