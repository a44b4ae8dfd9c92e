#pragma once
// A fighter data set for the drawing tests and the frame benchmark: the fixture
// character's sprites and parts with a data file whose pattern 0 shows the 32 x 64
// figure (frame 0, blend 1 at full alpha), parts set 3 (frame 1) and the figure at
// alpha 200 added (frame 2). Needs the game's graphics (the pages become textures).
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/Kvt6Files.h"
#include "Dxtools/charadraw/chara_fixture.h"
#include "support/battle_objects.h"

namespace drawingfixture {

enum Frame { kSpriteFrame = 0, kPartsFrame, kTranslucentFrame };

inline testsupport::kvt6::File DrawingFile() {
  testsupport::kvt6::Pattern p;
  p.number = 0;
  p.frames.resize(3);
  p.frames[kSpriteFrame].AFGP_number = 5;
  p.frames[kSpriteFrame].AFAL_blend = 1;
  p.frames[kSpriteFrame].AFAL_alpha = 255;
  p.frames[kPartsFrame].AFGP_kind = 1;
  p.frames[kPartsFrame].AFGP_number = 3;
  p.frames[kTranslucentFrame].AFGP_number = 5;
  p.frames[kTranslucentFrame].AFAL_blend = 2;
  p.frames[kTranslucentFrame].AFAL_alpha = 200;
  for (testsupport::kvt6::Frame& f : p.frames) f.AFDL = 4;
  testsupport::kvt6::File file;
  file.patterns = {p};
  return file;
}

// The data set; `set` is what a battle object's charaData points at.
struct DrawingCharacter {
  charafixture::Character chara;
  Kvt6Data* data = nullptr;
  CharacterDataSet set{};
  DrawingCharacter() {
    InitCellTextureCache();
    data = testsupport::battleobjects_detail::LoadData(DrawingFile(), testsupport::kvt6::Form::Pooled);
    set = CharacterDataSet{data, chara.sprites, chara.parts};
  }
  ~DrawingCharacter() {
    FreeCellTextureCache();
    FreeKvt6Data(data);
  }
  DrawingCharacter(const DrawingCharacter&) = delete;
  DrawingCharacter& operator=(const DrawingCharacter&) = delete;
  bool ok() const { return chara.ok() && data; }
};

}  // namespace drawingfixture
