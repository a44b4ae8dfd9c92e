// A match's fighters loaded on a thread from generated fighters on disk: the
// progress word, the slots, the palettes in the pages, the sounds, missing files
// and the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/CharacterDataSet.h"
#include "Dxtools/Kvt6Files.h"
#include "Dxtools/TarnelFiles.h"
#include "_SrcOld/soundproc.h"
#include "audio/audio.h"
#include "battle/BattlePools.h"
#include "battle/CharaList.h"
#include "battle/MatchLoader.h"
#include "formats/battle_tables_writer.h"
#include "scenes/PlayerSetup.h"
#include "support/cpu_texture_graphics.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

using testsupport::CharaSelectEntryPlan;
using testsupport::TestFighterPlan;

constexpr int kSound(int slot, int number) { return kBattleSoundBase + kBattleSoundsPerSlot * slot + number; }

class MatchLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline_ = LiveBlockCount;
    keepPixels_ = KeepPixels;
    KeepPixels = 1;
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    ASSERT_EQ(InitSound(), 1);
    InitCellTextureCache();
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    std::memset(SideRecords, 0, sizeof SideRecords);
    std::memset(&EffectOwnerSlot, 0, sizeof EffectOwnerSlot);
    std::memset(PlayerSetups, 0, sizeof PlayerSetups);
    PlayerSetups[0].sizePercent = 160;
    PlayerSetups[1].sizePercent = 40;
    PlayerSetups[1].style = 3;
    LoadProgress = 0;

    TestFighterPlan kestrel;
    kestrel.sounds = {{"0", "hit"}, {"249", "last"}, {"250", "over"}, {"300", "far"},
                      {"abc", "word"}, {"-1", "minus"}};
    testsupport::WriteTestFighter(dir_.path(), kestrel);
    TestFighterPlan heron;
    heron.stem = "heron";
    heron.dataNumber = 2;
    heron.palettes = {{10, 20, 200}};
    heron.sounds = {{"5", "swing"}};
    testsupport::WriteTestFighter(dir_.path(), heron);
    // The second style has data files but no project, palette or sound list.
    TestFighterPlan heronB;
    heronB.stem = "heron_b";
    heronB.dataNumber = 2;
    heronB.project = false;
    heronB.palettes = {};
    testsupport::WriteTestFighter(dir_.path(), heronB);
    testsupport::WriteTestEffectData(dir_.path());

    testsupport::CharaSelectPlan list;
    CharaSelectEntryPlan heronEntry = CharaSelectEntryPlan::Of(4, "Heron", "heron");
    heronEntry.file2 = "heron_b";
    list.entries = {CharaSelectEntryPlan::Of(1, "Kestrel", "kestrel"), heronEntry};
    LoadCharaList(WriteCharaSelectText(list).c_str());
  }
  void TearDown() override {
    ReleaseFighters();
    for (int s = 0; s < kFighterSlots; ++s) ReleasePlayerSounds(s);
    FreeCharaList();
    FreeCellTextureCache();
    FreeAllSounds();
    DestroySoundDevice(ActiveSoundDevice);
    audio::SetDeviceOptions({});
    KeepPixels = keepPixels_;
    EXPECT_EQ(LiveBlockCount, baseline_) << "counted blocks left";
  }

  // Runs the load on its own thread; the main thread polls the progress word as a
  // loading screen would and keeps every value it saw.
  std::vector<uint32_t> LoadOnThread(const MatchSlotSetup setups[4]) {
    std::vector<uint32_t> seen{LoadProgress.load()};
    std::atomic<bool> done{false};
    std::thread loader([&] {
      LoadMatchFighters(setups);
      done = true;
    });
    while (!done) {
      uint32_t now = LoadProgress.load();
      if (now != seen.back()) seen.push_back(now);
      std::this_thread::yield();
    }
    loader.join();
    if (LoadProgress.load() != seen.back()) seen.push_back(LoadProgress.load());
    return seen;
  }

  // Page pixel (0, 0) of a fighter's page as ARGB with 5 bits a channel.
  static uint32_t PagePixel(int slot, int page) {
    std::vector<uint32_t> px = testsupport::TextureArgb(GetTarnelPage(FighterDataSets[slot].sprites, page));
    return px.empty() ? 0 : px[0] & 0xFFF8F8F8u;
  }

  testsupport::CpuTextureGraphics graphics_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir here_{dir_.path()};
  int baseline_ = 0;
  int keepPixels_ = 0;
};

// Every value the word takes: the shared data, then nine steps of each used slot.
std::vector<uint32_t> ExpectedProgress(const std::vector<int>& slots) {
  std::vector<uint32_t> values{0, kProgressSharedData};
  for (int s : slots) {
    for (int i = 0; i < kFighterLoadSteps; ++i) values.push_back(values.back() + (1u << (4 * s)));
  }
  return values;
}

bool IsSubsequence(const std::vector<uint32_t>& part, const std::vector<uint32_t>& whole) {
  size_t at = 0;
  for (uint32_t v : part) {
    while (at < whole.size() && whole[at] != v) ++at;
    if (at == whole.size()) return false;
  }
  return true;
}

TEST_F(MatchLoad, TwoFightersAndASecondMemberOnTheLoaderThread) {
  const MatchSlotSetup setups[4] = {{0, 1, 1, 0, 0, 0}, {1, 0, 4, 0, 1, 2}, {1, 0, 4, 1, 1, 2}, {0, 0, -1, 0, 0, 0}};
  std::vector<uint32_t> seen = LoadOnThread(setups);
  const std::vector<uint32_t> want = ExpectedProgress({0, 1, 2});
  EXPECT_TRUE(IsSubsequence(seen, want));
  EXPECT_EQ(LoadProgress.load(), want.back());
  EXPECT_EQ(want.back(), 0x10999u);

  struct SlotCase {
    int slot;
    uint8_t active, chara, controller, palette, side, facing;
    int32_t x;
    bool data;
  };
  const SlotCase slots[] = {{0, 1, 1, 0, 1, 0, 0, kProvisionalX[0], true},
                            {1, 1, 4, 1, 0, 1, 1, kProvisionalX[1], true},
                            {2, 1, 4, 1, 0, 1, 1, kProvisionalX[1], false},  // no project: empty, still placed
                            {3, 0, 0, 0, 0, 0, 0, 0, false}};
  for (const SlotCase& c : slots) {
    SCOPED_TRACE(c.slot);
    const PlayerSlot& slot = PlayerSlots[c.slot];
    const BattleObject& o = slot.object;
    EXPECT_EQ(slot.active, c.active);
    EXPECT_EQ((FighterDataSets[c.slot].data != nullptr), c.data);
    if (!c.active) continue;
    EXPECT_EQ(o.slot, c.slot);
    EXPECT_EQ(o.dataId, c.slot);
    EXPECT_EQ(o.chara, c.chara);
    EXPECT_EQ(o.controller, c.controller);
    EXPECT_EQ(o.palette, c.palette);
    EXPECT_EQ(o.side, c.side);
    EXPECT_EQ(o.facing, c.facing);
    EXPECT_EQ(o.x, c.x);
    EXPECT_EQ(o.type, c.side == 1 ? 3 : 0);
    EXPECT_EQ(o.charaData, &FighterDataSets[c.slot]);
    EXPECT_EQ(o.rootOwner, &o);
    EXPECT_EQ(slot.commandData, nullptr);
  }
  // The chosen palettes are in the pages; the pixels went with the building.
  EXPECT_EQ(PagePixel(0, 0), 0xFF28C828u);
  EXPECT_EQ(PagePixel(0, 1), 0xFF28C828u);
  EXPECT_EQ(PagePixel(1, 0), 0xFF0810C8u);
  EXPECT_EQ(FighterDataSets[0].sprites->pixelPool, nullptr);

  EXPECT_EQ(SideRecords[0].hasSecondMember, 0);
  EXPECT_EQ(SideRecords[1].hasSecondMember, 1);
  EXPECT_FLOAT_EQ(SideRecords[0].sizeScale, 1.5f);
  EXPECT_FLOAT_EQ(SideRecords[1].sizeScale, 0.5f);

  // Sounds 0-249 of a list go to the slot's bank; other numbers load nothing, so
  // nothing lands in the next fighter's bank.
  struct Sound {
    int index;
    bool loaded;
  };
  for (Sound s : {Sound{kSound(0, 0), true}, Sound{kSound(0, 249), true}, Sound{kSound(1, 0), false},
                  Sound{kSound(1, 50), false}, Sound{kSound(1, 5), true}, Sound{kSound(0, 1), false},
                  Sound{kSound(2, 5), false}, Sound{kSound(0, 0) - 1, false}}) {
    EXPECT_EQ(SeSlots[s.index] != nullptr, s.loaded) << s.index;
  }
  EXPECT_STREQ(SeSlotNames[kSound(0, 249)], "last");

  // The shared effect data and its owner.
  EXPECT_NE(SharedEffectData.data, nullptr);
  EXPECT_NE(GetTarnelPage(SharedEffectData.sprites, 0), nullptr);
  EXPECT_EQ(EffectOwnerSlot.active, 1);
  EXPECT_EQ(EffectOwnerSlot.object.side, 255);
  EXPECT_EQ(EffectOwnerSlot.object.dataId, kSharedEffectDataId);
  EXPECT_EQ(EffectOwnerSlot.object.charaData, &SharedEffectData);

  ReleaseFighters();
  for (int s = 0; s < kFighterSlots; ++s) {
    EXPECT_EQ(PlayerSlots[s].active, 0);
    EXPECT_EQ(PlayerSlots[s].object.charaData, nullptr);
    EXPECT_EQ(FighterDataSets[s].data, nullptr);
    EXPECT_EQ(FighterDataSets[s].sprites, nullptr);
  }
  EXPECT_EQ(SharedEffectData.data, nullptr);
  EXPECT_EQ(EffectOwnerSlot.active, 0);
  for (int s = 0; s < kFighterSlots; ++s) ReleasePlayerSounds(s);
  for (int i = kSound(0, 0); i < kSound(4, 0); ++i) ASSERT_EQ(SeSlots[i], nullptr) << i;
}

TEST_F(MatchLoad, MissingFiles) {
  // No effect data, an unknown character, a palette number past the file's count,
  // and a style without a sound list.
  std::remove((dir_.path() + "/data/effect.txt").c_str());
  const MatchSlotSetup setups[4] = {{0, 7, 1, 0, 0, 0}, {0, 0, 150, 0, 1, 0}, {0, 0, 4, 1, 1, 2}, {0, 0, -1, 0, 0, 0}};
  std::vector<uint32_t> seen = LoadOnThread(setups);
  EXPECT_TRUE(IsSubsequence(seen, ExpectedProgress({0, 2})));
  EXPECT_EQ(LoadProgress.load(), ExpectedProgress({0, 2}).back());
  EXPECT_EQ(SharedEffectData.data, nullptr);
  EXPECT_EQ(EffectOwnerSlot.active, 0);
  EXPECT_EQ(PlayerSlots[1].active, 0);
  EXPECT_EQ(PlayerSlots[2].active, 1);
  // The sprite-cut file's own palette: entry 5 is (5, 10, 20); a small non-zero
  // channel stays visible.
  EXPECT_EQ(PagePixel(0, 0), 0xFF080810u);
  for (int n = 0; n < kBattleSoundsPerSlot; ++n) ASSERT_EQ(SeSlots[kSound(2, n)], nullptr) << n;
}

TEST_F(MatchLoad, ASoundListReloadReplacesTheSlotsSounds) {
  EXPECT_EQ(LoadSeList(1, 3, 0), 1);
  EXPECT_NE(SeSlots[kSound(3, 0)], nullptr);
  // The second style has no list: the slot's sounds are released and none load.
  EXPECT_EQ(LoadSeList(4, 3, 1), 1);
  EXPECT_EQ(SeSlots[kSound(3, 0)], nullptr);
  EXPECT_EQ(LoadSeList(4, 3, 0), 1);
  EXPECT_NE(SeSlots[kSound(3, 5)], nullptr);
  EXPECT_EQ(LoadSeList(-1, 3, 0), 1);
  EXPECT_EQ(SeSlots[kSound(3, 5)], nullptr);
  EXPECT_EQ(LoadSeList(1, 4, 0), 1);  // no such slot
  EXPECT_EQ(SeSlots[kSound(4, 0) - 1], nullptr);
}

}  // namespace
