/*
 * Turns a short stage description into a built stage that a test can step and draw. Helper
 * functions fill in plans; Build writes them to disk as list, data and info files and then goes
 * through the game's own LoadStageList, SelectStage and BuildStage, so loading is exercised too.
 * The result lives in globals that outlast a test, which is why SetUp clears them and TearDown
 * frees them. Build has to come before Step, and the paths are relative, so the working folder
 * must be the scratch one.
 */
#pragma once
// A scratch game folder with a Bg folder, the stage globals put back after each
// test, and small stage descriptions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/GrpManager.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/Stage.h"
#include "battle/StageDraw.h"
#include "formats/bglist_writer.h"
#include "formats/file_io.h"
#include "formats/stage_dat_writer.h"
#include "formats/tarnel_writer.h"
#include "support/cpu_texture_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace stagetest {

using testsupport::StageActionPlan;
using testsupport::StageConditionPlan;
using testsupport::StageDatPlan;
using testsupport::StageFramePlan;
using testsupport::StageLayerPlan;

// A sprite-cut file with images 0 and 1 of 32 x 32 whose top-left corner is the
// drawing's origin.
inline std::vector<uint8_t> SpriteCut() {
  testsupport::TarnelFilePlan plan;
  for (int i = 0; i < 2; ++i) {
    testsupport::TarnelImagePlan image;
    image.slot = i;
    image.name = "bg";
    image.pixelType = 1;
    // Right and bottom are inclusive, hence 31 for a width of 32. With the corner at 128, 224 a
    // frame's x is also the sprite's left edge, before the 320 of the screen's middle is added.
    image.left = 128;
    image.top = 224;
    image.right = 128 + 31;
    image.bottom = 224 + 31;
    testsupport::TarnelCellPlan cell;
    cell.width = 32;
    cell.height = 32;
    cell.pageX = 32 * i;
    image.cells.push_back(cell);
    plan.images.push_back(image);
  }
  return testsupport::WriteTarnelFile(plan);
}

// The default graphic draws from the sprite-cut images; small numbers such as 0 and 1 pick sets of
// the parts block.
inline StageFramePlan Frame(uint16_t duration, uint8_t endMode, int16_t graphic = 10000) {
  StageFramePlan f;
  f.duration = duration;
  f.endMode = endMode;
  f.graphic = graphic;
  return f;
}

inline StageLayerPlan Layer(std::vector<StageFramePlan> frames, int32_t slot = 100) {
  StageLayerPlan l;
  l.frames = std::move(frames);
  l.drawSlot = slot;
  return l;
}

// Falling petals from a sheet in .\bg, and generated rain.
inline testsupport::StageInfoPlan Petals(int patterns = 4, int frames = 3, int wait = 6) {
  testsupport::StageInfoPlan info;
  info.dropObj = 1;
  info.dropType = 0;
  info.dropFile = "petal";
  info.patterns = patterns;
  info.frames = frames;
  info.wait = wait;
  info.width = 16;
  info.height = 8;
  return info;
}
inline testsupport::StageInfoPlan Rain(int max = 100, int wait = 12) {
  testsupport::StageInfoPlan info;
  info.dropObj = 1;
  info.dropType = 1;
  info.max = max;
  info.alpha = 90;
  info.height = 40;
  info.wait = wait;
  return info;
}

class StageTest : public ::testing::Test {
 protected:
  StageTest() : working_(dir_.path()) {}
  void SetUp() override {
    ASSERT_TRUE(working_.entered());
    std::filesystem::create_directories(dir_ / "Bg");
    InitCellTextureCache();
    FreeStage();
    FreeStageList();
    SeedRandomStreams();
    Paused = 0;
    Freeze = 0;
    StageFreezeTimer = 0;
    SlowMotion = 0;
    CameraX = CameraY = 0;
    CameraZoom = 1.0f;
    StageSceneMode = 0;
    StageFadeMode = StageFadeLevel = 0;
    for (StopRecord& r : StopRecords) r = StopRecord{};
    if (DefaultDrawList.table) ClearDrawList(&DefaultDrawList);
  }
  void TearDown() override {
    FreeStage();
    FreeStageList();
    FreeCellTextureCache();
    if (DefaultDrawList.table) ClearDrawList(&DefaultDrawList);
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    testsupport::WriteFile(dir_ / ("Bg/" + name), bytes);
  }
  void Put(const std::string& name, const std::string& text) {
    testsupport::WriteFile(dir_ / ("Bg/" + name), text);
  }
  // A list of one stage (number 1) of the given data and info, built.
  void Build(const StageDatPlan& plan, const testsupport::StageInfoPlan& info = {}, int giant = 0) {
    testsupport::BgListEntryPlan e;
    e.dataFile = "st";
    e.giant = giant;
    e.colourValue = 0.75f;
    Put("BgList.ini", testsupport::WriteBgList({e}));
    Put("st.dat", testsupport::WriteStageDat(plan));
    Put("stInfo.txt", testsupport::WriteStageInfo(info));
    LoadStageList();
    // The force bit matters when a test builds twice: the path is the same st.dat, and without it
    // the stage already built would be kept. A failed assertion here returns from Build, not from
    // the calling test.
    ASSERT_EQ(SelectStage(1, 1), 1);
    ASSERT_EQ(BuildStage(), 1);
  }
  // One frame of the layer passes in the battle's order.
  static void Step() {
    AdvanceStageLayers();
    MoveStageLayers();
    RunStageLayerActions();
    CheckStageLayerConditions();
  }

  testsupport::CpuTextureGraphics graphics_;
  testsupport::TempDir dir_;
  // The constructor needs dir_ built first, and members are built in the order declared here; in
  // reverse, working_ is destroyed while dir_ still exists.
  testsupport::WorkingDir working_;
};

}  // namespace stagetest
