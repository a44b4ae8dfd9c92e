// The stage list, selection, the info file and the build of a stage's data file,
// with data files whose offsets and counts point outside them.
#include <cstring>

#include "Dxtools/TarnelFiles.h"
#include "battle/StagePages.h"
#include "formats/pani_writer.h"
#include "stage_fixture.h"

namespace stagetest {
namespace {

using testsupport::BgListEntryPlan;
using testsupport::StageInfoPlan;

// The smallest description that builds: one layer and one sprite-cut block, which the tests then
// break or extend.
StageDatPlan OneLayer() {
  StageDatPlan plan;
  plan.layers = {Layer({Frame(4, 6)})};
  plan.spriteCut = SpriteCut();
  return plan;
}

TEST_F(StageTest, ListLeavesOutMissingAndEmptyDataFilesAndBuildsEntryZero) {
  BgListEntryPlan full, empty, missing, blank, giant;
  full.number = 1;
  full.dataFile = "full";
  empty.number = 2;
  empty.dataFile = "empty";
  missing.number = 3;
  missing.dataFile = "missing";
  blank.number = 4;  // an empty name stays listed
  // 99 is the last index of the list, so this also covers its upper end.
  giant.number = 99;
  giant.dataFile = "full";
  giant.giant = 1;
  giant.selectable = 0;
  giant.colourValue = 0.5f;
  giant.infoFile = 7;
  Put("BgList.ini", testsupport::WriteBgList({full, empty, missing, blank, giant}));
  Put("full.dat", testsupport::WriteStageDat(OneLayer()));
  Put("empty.dat", std::string());
  LoadStageList();
  ASSERT_NE(StageList[0], nullptr);
  // Entry 0 comes from no line of the list file: it gets an empty name, can be selected and is not
  // giant.
  EXPECT_STREQ(StageList[0]->DataFile, "");
  EXPECT_EQ(StageList[0]->IsSelectAble, 1);
  EXPECT_EQ(StageList[0]->IsGiantStage, 0);
  EXPECT_NE(StageList[1], nullptr);
  // A zero-length file counts as missing, so entries 2 and 3 are both left out.
  EXPECT_EQ(StageList[2], nullptr);
  EXPECT_EQ(StageList[3], nullptr);
  ASSERT_NE(StageList[4], nullptr);
  EXPECT_STREQ(StageList[4]->DataFile, "");
  EXPECT_EQ(StageList[5], nullptr);
  ASSERT_NE(StageList[99], nullptr);
  EXPECT_EQ(StageList[99]->IsGiantStage, 1);
  EXPECT_EQ(StageList[99]->IsSelectAble, 0);
  EXPECT_EQ(StageList[99]->InfoFile, 7);
  EXPECT_FLOAT_EQ(StageList[99]->StageColorVal, 0.5f);

  // Selecting the empty name reads ".dat" in the folder.
  EXPECT_EQ(SelectStage(4, 0), 1);
  EXPECT_STREQ(HeldStagePath, ".\\Bg\\.dat");
  // The result 1 means that the entry exists, not that its file was read: there is no such file,
  // so no raw data is held.
  EXPECT_EQ(StageRaw, nullptr);
  // -1 and 100 are out of range; 2 was left out and 5 was not listed.
  for (int index : {-1, 2, 5, 100}) EXPECT_EQ(SelectStage(index, 0), 0) << index;

  // A missing list keeps the list.
  std::filesystem::remove(dir_ / "Bg/BgList.ini");
  LoadStageList();
  EXPECT_NE(StageList[99], nullptr);
  FreeStageList();
  for (StageListEntry* e : StageList) EXPECT_EQ(e, nullptr);
}

TEST_F(StageTest, DataFileNameKeepsThirtyTwoCharacters) {
  BgListEntryPlan e;
  e.dataFile = std::string(40, 'a');
  Put("BgList.ini", testsupport::WriteBgList({e}));
  // The file on disk has the cut name. If the list looked for all 40 characters it would find
  // nothing and drop the entry.
  Put(std::string(32, 'a') + ".dat", testsupport::WriteStageDat(OneLayer()));
  LoadStageList();
  ASSERT_NE(StageList[1], nullptr);
  EXPECT_EQ(std::strlen(StageList[1]->DataFile), 32u);
}

TEST_F(StageTest, SelectionShortcutForceAndLoadedState) {
  Build(OneLayer());
  EXPECT_TRUE(StageBuilt);
  EXPECT_EQ(CurrentStage, 1);
  EXPECT_EQ(StageRaw, nullptr) << "the raw data is freed once built";
  EXPECT_TRUE(IsStageLoaded(1));
  EXPECT_FALSE(IsStageLoaded(0));
  EXPECT_FALSE(IsStageLoaded(-1));
  EXPECT_FALSE(IsStageLoaded(100));

  // The held path without force keeps the built stage.
  EXPECT_EQ(SelectStage(1, 0), 1);
  EXPECT_TRUE(StageBuilt);
  EXPECT_EQ(StageRaw, nullptr);
  // Force bit 0 reads the file again; the next build rebuilds.
  EXPECT_EQ(SelectStage(1, 2), 1);
  EXPECT_TRUE(StageBuilt) << "bit 1 is not the force bit";
  EXPECT_EQ(SelectStage(1, 1), 1);
  EXPECT_FALSE(StageBuilt);
  EXPECT_NE(StageRaw, nullptr);
  // A marker: state stays 0 unless a rebuild sets it to 1, which shows that BuildStage did the
  // work again instead of keeping the built stage.
  StageLayers[0].state = 0;
  EXPECT_EQ(BuildStage(), 1);
  EXPECT_EQ(StageLayers[0].state, 1);

  FreeStage();
  // The loop includes -1 because CurrentStage is -1 once freed, and comparing the index with it
  // alone would report a loaded stage.
  for (int i = -1; i <= 100; ++i) EXPECT_FALSE(IsStageLoaded(i)) << i;
  EXPECT_EQ(CurrentStage, -1);
  EXPECT_STREQ(HeldStagePath, "");
  EXPECT_EQ(StageLayerData, nullptr);
  EXPECT_EQ(StageImageSet, nullptr);
}

TEST_F(StageTest, BlocksPresentAndAbsent) {
  testsupport::PAniPlan parts;
  testsupport::PAniSetPlan set;
  set.number = 0;
  set.placements.push_back({});
  parts.sets.push_back(set);
  parts.parts.push_back({});
  testsupport::PAniGraphicPlan g;
  g.side = 8;
  parts.graphics.push_back(g);
  // The flags cut and parts choose the blocks written; the rest is what must follow. Either block
  // is enough for the layers to be built. With neither, the layer data in the file is not used and
  // ExpandStageData reports failure, yet BuildStage still returns 1, as Build asserts.
  struct Case {
    const char* name;
    bool cut, parts;
    bool layers, images, pages, result;
  } cases[] = {
      {"both", true, true, true, true, true, true},
      {"sprite-cut only", true, false, true, true, false, true},
      {"parts only", false, true, true, false, true, true},
      {"neither", false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageDatPlan plan = OneLayer();
    if (!c.cut) plan.spriteCut.clear();
    if (c.parts) plan.parts = testsupport::WritePAniLegacy(parts);
    Build(plan);
    EXPECT_EQ(StageLayerData != nullptr, c.layers);
    EXPECT_EQ(StageLayers[0].state == 1, c.layers);
    EXPECT_EQ(StageImageSet != nullptr, c.images);
    EXPECT_EQ(StageParts.bytes != nullptr, c.parts);
    EXPECT_EQ(StagePartsTextures[0] != nullptr, c.pages);
    if (c.images) EXPECT_EQ(StageImageSetStage, 1);
    // Expanding again from the raw file gives the same answer.
    ASSERT_EQ(SelectStage(1, 1), 1);
    // SelectStage has put the raw file back in memory; the expanded blocks are dropped so that the
    // return value comes from a fresh expansion.
    FreeStageData();
    EXPECT_EQ(ExpandStageData(), c.result);
    FreeStage();
  }
}

// Skipped definitions keep their place: layer 3 is still object 3 although 1 and 2 make none.
// Index 4 is past the four definitions and stays empty.
TEST_F(StageTest, SwitchedOffAndMissingDefinitionsMakeNoObject) {
  StageDatPlan plan = OneLayer();
  plan.layers.resize(4, Layer({Frame(4, 6)}, 120));
  plan.layers[1].switchedOff = true;
  plan.layers[2].present = false;
  plan.layers[3].foreground = true;
  plan.layers[3].linearFilter = true;
  plan.layers[3].parallax = 64;
  Build(plan);
  EXPECT_EQ(StageLayers[0].state, 1);
  EXPECT_EQ(StageLayers[1].state, 0);
  EXPECT_EQ(StageLayers[2].state, 0);
  EXPECT_EQ(StageLayers[3].state, 1);
  EXPECT_EQ(StageLayers[3].foreground, 1);
  EXPECT_EQ(StageLayers[3].linearFilter, 1);
  EXPECT_EQ(StageLayers[3].parallax, 64);
  EXPECT_EQ(StageLayers[3].drawSlot, 120);
  EXPECT_EQ(StageLayers[4].state, 0);
}

// Offsets and counts that point outside the file are not read.
TEST_F(StageTest, OffsetsOutsideTheFileAreNotRead) {
  // Each case overwrites one 32-bit field at the given byte offset. OneLayer has no parts block,
  // so losing the sprite-cut data leaves neither block and the layer goes as well; a bad layer
  // offset costs that layer but not the images.
  struct Case {
    const char* name;
    size_t at;
    int32_t value;
    bool layerMade;
    bool images;
  } cases[] = {
      {"sprite-cut size past the end", 32, 0x7FFFFFF0, false, false},
      {"sprite-cut offset past the end", 28, 0x7FFFFFF0, false, false},
      {"negative sprite-cut offset", 28, -8, false, false},
      {"layer offset past the layer data", 84, 0x100000, false, true},
      {"negative layer offset", 84, -2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> dat = testsupport::WriteStageDat(OneLayer());
    testsupport::PokeLe32(dat, c.at, static_cast<uint32_t>(c.value));
    BgListEntryPlan e;
    e.dataFile = "st";
    Put("BgList.ini", testsupport::WriteBgList({e}));
    Put("st.dat", dat);
    LoadStageList();
    ASSERT_EQ(SelectStage(1, 1), 1);
    BuildStage();
    EXPECT_EQ(StageLayers[0].state == 1, c.layerMade);
    EXPECT_EQ(StageImageSet != nullptr, c.images);
    FreeStage();
  }
  // A frame count whose frames run past the layer data: the definition is not built.
  StageDatPlan plan = OneLayer();
  testsupport::StageDatLayout layout;
  std::vector<uint8_t> dat = testsupport::WriteStageDat(plan, &layout);
  // The frame count is the first field of the layer definition. The list from the loop is still
  // loaded, as FreeStage does not free it, so st.dat can be selected again.
  testsupport::PokeLe32(dat, static_cast<size_t>(layout.layerOffsets[0]), 1000000);
  Put("st.dat", dat);
  ASSERT_EQ(SelectStage(1, 1), 1);
  BuildStage();
  EXPECT_EQ(StageLayers[0].state, 0);
  EXPECT_EQ(StageDefinition(0), nullptr);
}

TEST_F(StageTest, InfoFileLightsAndFallingObjects) {
  StageInfoPlan lamps;
  lamps.lights = {{300, 220}, {724, 180}};
  StageInfoPlan many;
  many.lights.assign(12, {100, 50});
  StageInfoPlan rain = Rain(150);  // more than the table holds
  StageInfoPlan petals = Petals();
  // Without falling objects the type reads -1 and the count 100. The tables hold 10 lights and 100
  // objects, so 12 lights and 150 drops are cut to those limits.
  struct Case {
    const char* name;
    StageInfoPlan info;
    int lights, on, type, count;
  } cases[] = {
      {"lamps", lamps, 2, 0, -1, 100},
      {"more lights than the table holds", many, 10, 0, -1, 100},
      {"rain", rain, 0, 1, 1, 100},
      {"petals", petals, 0, 1, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A leftover value that loading must put back to 1.
    FighterLightFactors[1] = 0.5f;
    Build(OneLayer(), c.info);
    EXPECT_EQ(LightCount, c.lights);
    EXPECT_EQ(DropObjOn, c.on);
    EXPECT_EQ(DropObjType, c.type);
    EXPECT_EQ(DropObjCount, c.count);
    EXPECT_FLOAT_EQ(FighterLightFactors[1], 1.0f);
  }
  Build(OneLayer(), lamps);
  // Index 1 is the second lamp, {724, 180}: position, then power.
  EXPECT_EQ(LightPos[1], 724);
  EXPECT_EQ(LightPower[1], 180);
  Build(OneLayer(), rain);
  EXPECT_EQ(DropObjAlpha, 90);
  EXPECT_EQ(DropObjHeight, 40);
  EXPECT_EQ(DropObjWait, 12);
  Build(OneLayer(), petals);
  EXPECT_EQ(DropObjPatternCount, 4);
  EXPECT_EQ(DropObjFrameCount, 3);
  EXPECT_EQ(DropObjWidth, 16);
  EXPECT_EQ(DropObjHeight, 8);

  // The type-1 defaults; an unreadable info file leaves falling objects off.
  Put("stInfo.txt", std::string("[Data]\r\nDropObj=1\r\nDropObj_Type=1\r\n"));
  // Forced, because the path is unchanged and the built stage would otherwise be kept.
  ASSERT_EQ(SelectStage(1, 1), 1);
  BuildStage();
  EXPECT_EQ(DropObjCount, 100);
  EXPECT_EQ(DropObjAlpha, 100);
  EXPECT_EQ(DropObjHeight, 150);
  EXPECT_EQ(DropObjWait, 50);
  // Falling objects were on from the lines above, so 0 here shows that a failed load clears the
  // old setting.
  LoadStageInfo(".\\Bg\\none.txt");
  EXPECT_EQ(DropObjOn, 0);
  EXPECT_EQ(LightCount, 0);
}

TEST_F(StageTest, GiantStageFollowsTheHeldEntry) {
  // No entry is held yet, which counts as not giant.
  EXPECT_FALSE(IsGiantStage());
  Build(OneLayer(), {}, 1);
  EXPECT_TRUE(IsGiantStage());
  Build(OneLayer(), {}, 0);
  EXPECT_FALSE(IsGiantStage());
}

}  // namespace
}  // namespace stagetest
