// The sample set's music and sounds, played through the game's own sound layer.
#include <cmath>
#include <cstdlib>
#include <set>

#include "Figures.h"
#include "Music.h"
#include "Synth.h"
#include "Sounds.h"
#include "media_fixture.h"

namespace {

using mediatest::MediaSoundTest;
using sampledata::media::kRate;

// The largest step between neighbouring frames of either side in [from, to).
int LargestStep(const std::vector<int16_t>& s, size_t from, size_t to) {
  int top = 0;
  for (size_t i = from + 1; i < to && 2 * i + 1 < s.size(); ++i)
    for (int c = 0; c < 2; ++c) top = std::max(top, std::abs(s[2 * i + c] - s[2 * (i - 1) + c]));
  return top;
}

int CountFullScale(const std::vector<int16_t>& s) {
  int n = 0;
  for (int16_t v : s) n += v >= 32767 || v <= -32767;
  return n;
}

size_t LastSounding(const std::vector<int16_t>& s) {
  size_t last = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0) last = i / 2 + 1;
  return last;
}

// Every music number the screens and the scripts start has its track in the table,
// with the loop the track was made with.
TEST_F(MediaSoundTest, MusicTableNamesATrackForEveryNumber) {
  std::set<int> wanted;
  for (int n = 1; n <= 58; ++n) wanted.insert(n);  // the stages
  for (int n : {81, 82, 83, 85, 86, 98, 99, sampledata::media::kStoryMusic, sampledata::media::kEndingMusic,
                sampledata::media::kStaffRollMusic})
    wanted.insert(n);
  for (int n : wanted) {
    SCOPED_TRACE(n);
    ASSERT_EQ(BgmTable[n].defined, 1);
    EXPECT_EQ(LoadBgm(n), 1);
  }
  for (const auto& t : sampledata::media::MusicTracks()) {
    for (int n : t.numbers) {
      EXPECT_STREQ(BgmTable[n].File, t.file.c_str());
      EXPECT_EQ(BgmTable[n].IsLoop, t.loop ? 1 : 0);
      if (t.loop) {
        EXPECT_NEAR(BgmTable[n].LoopPos, sampledata::media::LoopSeconds(t), 1e-4);
      }
    }
  }
}

// Each track streams through the game's Ogg source to its whole length without
// clipping; a looping one goes on at its loop point without a click.
TEST_F(MediaSoundTest, MusicStreamsAndLoopsWithoutAClick) {
  for (const auto& t : sampledata::media::MusicTracks()) {
    SCOPED_TRACE(t.file);
    const int n = t.numbers.front();
    ASSERT_EQ(LoadBgm(n), 1);
    ASSERT_TRUE(BgmStream);
    PlayBgm();
    auto* ogg = dynamic_cast<OggSource*>(BgmStream->Source());
    ASSERT_TRUE(ogg);
    const uint32_t length = ogg->pcmLength / 4;
    const uint32_t loopFrame = static_cast<uint32_t>(BgmTable[n].LoopPos * kRate);
    ASSERT_GT(length, static_cast<uint32_t>(4 * kRate));
    std::vector<int16_t> out;
    const uint32_t total = length + 2 * static_cast<uint32_t>(kRate);
    while (out.size() / 2 < total) {
      auto part = Pull(kRate / 2);
      out.insert(out.end(), part.begin(), part.end());
      ASSERT_EQ(BgmStream->SyncRefill(5000), 1);
    }
    EXPECT_EQ(CountFullScale(out), 0);
    if (t.loop) {
      // The seam from the end back to the loop point steps no more than the music
      // does on its own around it.
      const int seam = LargestStep(out, length - 2, length + 2);
      const int around = LargestStep(out, loopFrame, loopFrame + kRate / 10);
      EXPECT_LE(seam, std::max(around, 600)) << "seam " << seam;
      EXPECT_GT(LastSounding(out), static_cast<size_t>(length + kRate)) << "the loop goes on";
    } else {
      EXPECT_LE(LastSounding(out), static_cast<size_t>(length) + 1) << "a jingle stops at its end";
    }
    StopBgm();
  }
}

// Every sound the screens, the battle and the fighters request is in the bank and
// plays through the mixer to its own length without clipping.
TEST_F(MediaSoundTest, SystemBankHoldsEveryRequestedSound) {
  EXPECT_EQ(LoadSeBank(), static_cast<int>(sampledata::media::SystemSoundNumbers().size()));
  for (int n : sampledata::media::SystemSoundNumbers()) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(SeSlots[n]);
    const uint32_t frames = SeSlots[n]->totalSize / 2;  // mono 16-bit
    RequestSound(n);
    FlushSoundRequests();
    auto out = Pull(frames + 4410);
    EXPECT_EQ(CountFullScale(out), 0);
    EXPECT_GT(LastSounding(out), static_cast<size_t>(frames) / 2);
    EXPECT_LE(LastSounding(out), static_cast<size_t>(frames) + 1);
    EXPECT_EQ(SeSlots[n]->IsPlaying(), 0);
  }
  EXPECT_GT(LoadSe(".\\se\\se_test", 400), 0);
}

// Every fighter's battle sounds load into its bank, and the voices differ from one
// fighter to the next.
TEST_F(MediaSoundTest, BattleSoundsLoadForEveryFighterAndDiffer) {
  std::vector<std::vector<int16_t>> ko;
  for (const std::string& stem : sampledata::media::BattleStems()) {
    SCOPED_TRACE(stem);
    for (const auto& b : sampledata::media::BattleSounds(stem)) {
      const int slot = 400 + b.number;
      ASSERT_GT(LoadSe((".\\se\\battle_se\\" + b.name).c_str(), slot), 0) << b.name;
      SeSlots[slot]->Play();
      const uint32_t frames = SeSlots[slot]->totalSize / 2;
      auto out = Pull(frames + 100);
      EXPECT_EQ(CountFullScale(out), 0);
      if (b.number == 99) ko.push_back(out);
    }
  }
  for (size_t a = 0; a < ko.size(); ++a)
    for (size_t b = a + 1; b < ko.size(); ++b) EXPECT_NE(ko[a], ko[b]);
}

// Every quote and story voice plays through the voice slot.
TEST_F(MediaSoundTest, VoicesPlayThroughTheVoiceSlot) {
  std::vector<std::string> names;
  for (const auto& e : sampledata::FigureCast::Entries()) {
    for (int k = 0; k < sampledata::media::kQuoteVoices; ++k)
      names.push_back(".\\se\\windemo_se\\" + sampledata::media::QuoteVoiceName(e.number, k));
    for (int k = 0; k < sampledata::media::kStoryVoices; ++k)
      names.push_back(".\\se\\story_se\\" + sampledata::media::StoryVoiceName(e.number, k));
  }
  for (const auto& s : sampledata::media::StorySoundNames()) names.push_back(".\\se\\story_se\\" + s);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(PlayVoice(name.c_str()), 1);
    ASSERT_TRUE(SeSlots[kVoiceSlot]);
    const uint32_t frames = SeSlots[kVoiceSlot]->totalSize / 2;
    auto out = Pull(frames + 100);
    EXPECT_EQ(CountFullScale(out), 0);
    EXPECT_GT(LastSounding(out), static_cast<size_t>(frames) / 3);
    StopVoice();
  }
}

// One seed gives the same track twice; another seed another one.
TEST(MediaMusic, OneSeedGivesOneTrack) {
  const auto& t = sampledata::media::MusicTracks()[8];  // the short game-over jingle
  auto a = sampledata::media::RenderTrack(t, sampledata::SampleRandom(5));
  auto b = sampledata::media::RenderTrack(t, sampledata::SampleRandom(5));
  auto c = sampledata::media::RenderTrack(t, sampledata::SampleRandom(6));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

}  // namespace
