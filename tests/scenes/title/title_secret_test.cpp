// The title's hidden sequence: each step matched once per press, a wrong input back
// to the start, the idle credit from the fourth step, and the unlock written to the
// board's memory and read back on the next start.
#include <gtest/gtest.h>

#include <cstring>

#include "app/PlayerInput.h"
#include "scenes/TitleSecretSequence.h"
#include "title_fixture.h"

namespace {

// The input records for one merged code: a direction event or a button press.
void SetInput(int32_t code, bool event) {
  std::memset(InputRecords, 0, sizeof InputRecords);
  int digit = code >> 16;
  if (digit) {
    InputRecords[1].direction = static_cast<uint8_t>(digit);
    InputRecords[1].menuDirection = static_cast<uint8_t>(digit | (event ? kInputChanged : 0));
  }
  for (int i = 0; i < 5; ++i) {
    if (code & (1 << i)) InputRecords[0].buttons[i] = static_cast<uint8_t>(kInputHeld | (event ? kInputPressed : 0));
  }
}
void Feed(int32_t code) {
  SetInput(code, true);
  CheckTitleSecret();
}
// Two frames without input: the first ends the wait for release, the second opens
// the latch.
void Release() {
  std::memset(InputRecords, 0, sizeof InputRecords);
  CheckTitleSecret();
  CheckTitleSecret();
}

// The panel word of a step.
uint16_t PanelOf(int32_t code) {
  switch (code >> 16) {
    case 2: return kPanelDown;
    case 4: return kPanelLeft;
    case 6: return kPanelRight;
    case 8: return kPanelUp;
    default: break;
  }
  const uint16_t buttons[5] = {kPanelA, kPanelB, kPanelC, kPanelD, kPanelE};
  for (int i = 0; i < 5; ++i)
    if (code & (1 << i)) return buttons[i];
  return 0;
}

class TitleSecret : public TitleFixture {
 protected:
  void TearDown() override {
    std::memset(InputRecords, 0, sizeof InputRecords);
    TitleFixture::TearDown();
  }
};

TEST(TitleSecretForm, SeventeenStepsOfOneDirectionOrOneButtonThenTheEnd) {
  for (int k = 0; k < kSecretSteps; ++k) {
    int32_t c = TitleSecretSequence[k];
    int digit = c >> 16, mask = c & 0xFFFF;
    bool direction = (digit == 2 || digit == 4 || digit == 6 || digit == 8) && mask == 0;
    bool button = digit == 0 && (mask == 1 || mask == 2 || mask == 4 || mask == 8 || mask == 16);
    EXPECT_TRUE(direction != button) << k;
  }
  EXPECT_EQ(TitleSecretSequence[kSecretSteps], kSecretEnd);
}

TEST_F(TitleSecret, EachMatchFromTheFourthStepTakes120FramesOffTheIdleCount) {
  ResetTitleState();
  for (int k = 0; k < kSecretSteps; ++k) {
    SCOPED_TRACE(k);
    TitleIdleFrames = k == 9 ? 50 : 1000;
    Feed(TitleSecretSequence[k]);
    if (k < kSecretSteps - 1) {
      EXPECT_EQ(TitleSecretState, 1);
      EXPECT_EQ(TitleSecretIndex, k + 1);
    }
    EXPECT_EQ(TitleIdleFrames, k < 3 ? 1000 : k == 9 ? 0 : 880);
    Release();
    if (k < kSecretSteps - 1) {
      EXPECT_EQ(TitleSecretState, 0);
    }
  }
  EXPECT_EQ(TitleSecretState, 255) << "the animation runs";
  EXPECT_EQ(TitleSecretIndex, 0);
}

TEST_F(TitleSecret, AWrongInputStartsOverAndAHeldInputCountsOnce) {
  ResetTitleState();
  for (int k = 0; k < 5; ++k) {
    Feed(TitleSecretSequence[k]);
    Release();
  }
  ASSERT_EQ(TitleSecretIndex, 5);
  const int32_t wrong = TitleSecretSequence[5] == kSecretE ? kSecretA : kSecretE;
  Feed(wrong);
  EXPECT_EQ(TitleSecretIndex, 0);
  EXPECT_EQ(TitleSecretState, 0);
  Release();
  Feed(TitleSecretSequence[0]);
  EXPECT_EQ(TitleSecretIndex, 1) << "the first step again";
  // Held, with the direction's repeat events, for a second: still one step.
  for (int f = 0; f < 60; ++f) {
    SetInput(TitleSecretSequence[0], f % 4 == 0);
    CheckTitleSecret();
    EXPECT_EQ(TitleSecretState, 1) << f;
  }
  EXPECT_EQ(TitleSecretIndex, 1);
  Release();
  EXPECT_EQ(TitleSecretState, 0);
  // A held button after a mismatch is not compared again while held.
  Feed(wrong);
  EXPECT_EQ(TitleSecretIndex, 0);
  SetInput(wrong, false);
  CheckTitleSecret();
  EXPECT_EQ(TitleSecretLatch, 0) << "no event: the latch opens";
}

TEST_F(TitleSecret, TheUnlockAfterFiveSecondsIsStoredOnTheBoard) {
  ASSERT_TRUE(LoadedSettings);
  ASSERT_EQ(LoadedSettings->HiddenChara, 0);
  Tick();
  for (int k = 0; k < kSecretSteps; ++k) {
    ASSERT_EQ(Press(PanelOf(TitleSecretSequence[k])), 1) << k;
    Tick();
  }
  ASSERT_EQ(TitleSecretState, 255);
  int frames = 2;  // the two frames after the last step ran the animation
  while (TitleSecretState == 255 && frames < 1000) {
    EXPECT_EQ(Tick(), 1);
    if (TitleSecretState == 255) {
      EXPECT_EQ(TitleIdleFrames, 0) << "held at 0 while it runs";
    }
    ++frames;
  }
  EXPECT_EQ(TitleSecretState, -1);
  EXPECT_EQ(frames, 301) << "more than 5 s of the animation";
  EXPECT_EQ(LoadedSettings->HiddenChara, 1);

  // Afterwards nothing is compared.
  Feed(TitleSecretSequence[0]);
  EXPECT_EQ(TitleSecretIndex, 0);
  EXPECT_EQ(TitleSecretState, -1);

  // The next start reads it back from the board's memory.
  Restart();
  StartGame();
  ASSERT_TRUE(LoadedSettings);
  EXPECT_EQ(LoadedSettings->HiddenChara, 1);
  EXPECT_EQ(TitleSecretState, 0);
  Tick();
  EXPECT_EQ(TitleSecretState, -1) << "the title's entry sees the setting";
}

}  // namespace
