/*
 * Checks how SamplePads merges the arcade panel's switch words and the pad records into
 * InputRecords once a frame, and how the menu and battle readers take those records apart. A
 * direction byte holds a keypad digit in its low bits, plus 0x80 on the frame it changes; a button
 * byte is 3 when pressed, 1 while held, 4 on release and 0 otherwise. Edges come from comparison
 * with the frame before, so the order of Frame calls matters. Tests of the readers alone fill the
 * records by hand.
 */
#include "app/PlayerInput.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "arcade/ArcadeLink.h"
#include "battle/GameMode.h"
#include "scenes/PlayerSetup.h"

namespace {

// JVS switch-word bits.
constexpr uint16_t S = 1u << 15, SV = 1u << 14, U = 1u << 13, D = 1u << 12, L = 1u << 11, R = 1u << 10;
constexpr uint16_t B1 = 1u << 9, B2 = 1u << 8, B3 = 1u << 7, B4 = 1u << 6, B5 = 1u << 5;

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global Arcade points at the fixture's own context during a test and must be put back in
    // TearDown, since context_ dies with the fixture. The records are cleared because leftovers
    // would count as the previous frame and create false edges.
    saved_ = Arcade;
    Arcade = &context_;
    std::memset(InputRecords, 0, sizeof InputRecords);
    ClearPadRecords();
    GameMode = 0;
    HumanSide = 0;
    for (PlayerSetup& p : PlayerSetups) p = PlayerSetup();
  }
  void TearDown() override {
    Arcade = saved_;
    std::memset(InputRecords, 0, sizeof InputRecords);
    ClearPadRecords();
    GameMode = 0;
    HumanSide = 0;
  }

  // Sets which panel switches are down now and samples once, which makes one frame. A panel left
  // out counts as all switches up, so Frame(0) lets go of whatever the call before held on it.
  void Frame(uint16_t p1, uint16_t p2 = 0) {
    context_.panel[0].current = p1;
    context_.panel[1].current = p2;
    SamplePads();
  }

  ArcadeContext context_{};
  ArcadeContext* saved_ = nullptr;
  JvsNode nodes_[2]{};
};

TEST_F(Records, PanelWordsGiveDirectionsButtonsAndStart) {
  // The steps build on each other. From R with B1 to R with B1 and B3, the direction loses its
  // 0x80, button 0 falls from 3 to 1 and button 2 starts at 3. Letting go of R is an event too and
  // gives 0x80 with digit 0, whereas the first step gives 0x00 because the cleared record was
  // already neutral.
  const struct {
    uint16_t word;
    uint8_t direction, menu;
    uint8_t buttons[5];
    uint8_t start;
  } steps[] = {
      {0, 0x00, 0x00, {0, 0, 0, 0, 0}, 0},
      {U, 0x88, 0x88, {0, 0, 0, 0, 0}, 0},
      {U, 0x08, 0x08, {0, 0, 0, 0, 0}, 0},
      {U | L, 0x87, 0x87, {0, 0, 0, 0, 0}, 0},
      {U | D, 0x88, 0x88, {0, 0, 0, 0, 0}, 0},  // up wins over down
      {U | D | L | R, 0x87, 0x87, {0, 0, 0, 0, 0}, 0},
      {L | R, 0x84, 0x84, {0, 0, 0, 0, 0}, 0},  // left wins over right
      {U | R, 0x89, 0x89, {0, 0, 0, 0, 0}, 0},
      {D | R, 0x83, 0x83, {0, 0, 0, 0, 0}, 0},
      {D | L | R, 0x81, 0x81, {0, 0, 0, 0, 0}, 0},
      {D, 0x82, 0x82, {0, 0, 0, 0, 0}, 0},
      {R | B1, 0x86, 0x86, {3, 0, 0, 0, 0}, 0},
      {R | B1 | B3, 0x06, 0x06, {1, 0, 3, 0, 0}, 0},
      {B3 | B5 | S, 0x80, 0x80, {4, 0, 1, 0, 3}, 3},
      {B2 | B4 | S, 0x00, 0x00, {0, 3, 4, 3, 4}, 1},
      {SV, 0x00, 0x00, {0, 4, 0, 4, 0}, 4},  // service is no button
      {0, 0x00, 0x00, {0, 0, 0, 0, 0}, 0},
  };
  int n = 0;
  for (const auto& s : steps) {
    Frame(s.word);
    const InputRecord& r = InputRecords[0];
    EXPECT_EQ(r.direction, s.direction) << "step " << n;
    EXPECT_EQ(r.menuDirection, s.menu) << "step " << n;
    for (int b = 0; b < 5; ++b) EXPECT_EQ(r.buttons[b], s.buttons[b]) << "step " << n << " button " << b;
    // The panel has five buttons; the bytes from 5 on are lit by a pad.
    for (int b = 5; b < kInputButtons; ++b) EXPECT_EQ(r.buttons[b], 0) << "step " << n;
    EXPECT_EQ(r.start, s.start) << "step " << n;
    // Player 2's panel is its own; players 3 and 4 have none.
    EXPECT_EQ(InputRecords[1].direction, 0);
    EXPECT_EQ(InputRecords[2].direction | InputRecords[3].direction, 0);
    ++n;
  }
  Frame(0, U | B5 | S);
  EXPECT_EQ(InputRecords[1].direction, 0x88);
  EXPECT_EQ(InputRecords[1].buttons[4], 3);
  EXPECT_EQ(InputRecords[1].start, 3);
  EXPECT_EQ(InputRecords[0].direction, 0);
}

TEST_F(Records, ReadPanelSwitchesOnlyKnowsTwoPlayers) {
  context_.panel[0].current = U | L | B1 | B5 | S;
  PanelInput in;
  ReadPanelSwitches(0, &in);
  EXPECT_EQ(in.direction, 7);
  // The mask counts buttons from 0 instead of using the switch-word bits: B1 becomes bit 0 and B5
  // bit 4, hence 0x11.
  EXPECT_EQ(in.buttons, 0x11);
  EXPECT_EQ(in.start, 1);
  // The struct still holds player 0's switches here, so the zeros show that it is overwritten for
  // a player without a panel.
  for (int p : {2, 3, -1}) {
    ReadPanelSwitches(p, &in);
    EXPECT_EQ(in.direction | in.buttons | in.start, 0) << p;
  }
  Arcade = nullptr;
  ReadPanelSwitches(0, &in);
  EXPECT_EQ(in.direction | in.buttons | in.start, 0);
}

TEST_F(Records, AHeldDirectionRepeatsInTheMenuCopyFromFrame24EveryFourth) {
  for (uint16_t word : {uint16_t(U), uint16_t(0)}) {  // neutral repeats too
    for (int k = 0; k < 70; ++k) {
      Frame(word);
      const InputRecord& r = InputRecords[0];
      // Frame 0 is the change itself; then nothing happens until frame 24, followed by 28, 32 and
      // so on. Only menuDirection repeats, while direction keeps its single event, so a hold can
      // step through a menu without looking like new taps elsewhere.
      bool repeat = k == 0 || (k >= 24 && k % 4 == 0);
      EXPECT_EQ((r.menuDirection & 0x80) != 0, repeat) << "word " << word << " frame " << k;
      EXPECT_EQ((r.direction & 0x80) != 0, k == 0) << "word " << word << " frame " << k;
      EXPECT_EQ(r.menuDirection & 0x0F, word ? 8 : 0);
      // The count includes the frame of the change, and starts again at 1 when the word goes from
      // U to 0.
      EXPECT_EQ(r.directionFrames, k + 1);
    }
  }
}

TEST_F(Records, AVeryLongHoldKeepsRepeatingWithoutOverflow) {
  Frame(U);
  InputRecords[0].directionFrames = INT_MAX - 3;  // INT_MAX - 3 - 20 is a multiple of 4
  // Four plain increments from INT_MAX - 3 would overflow a signed int, and twelve frames are run.
  // The count has to stay above 20 and keep its step of four, or the repeat would stop or stumble.
  for (int k = 0; k < 12; ++k) {
    Frame(U);
    EXPECT_EQ((InputRecords[0].menuDirection & 0x80) != 0, k % 4 == 0) << k;
    EXPECT_GT(InputRecords[0].directionFrames, 20);
  }
}

TEST_F(Records, StickDigitsNeedSixtyFour) {
  // An axis counts only from 64 on, and the two are judged separately: at (63, -127) the x part is
  // dropped and the digit is 8, not 9. Positive y points down, so (0, 64) is 2.
  const struct {
    int32_t x, y;
    int digit;
  } cases[] = {
      {0, 0, 0},     {63, 0, 0},    {64, 0, 6},     {-63, 0, 0},  {-64, 0, 4},    {0, 63, 0},
      {0, 64, 2},    {0, -64, 8},   {0, -63, 0},    {64, 64, 3},  {64, -64, 9},   {-64, 64, 1},
      {-64, -64, 7}, {127, -127, 9}, {63, -127, 8}, {-127, 63, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StickDigit(c.x, c.y), c.digit) << c.x << "," << c.y;
    PadRecord pad{};
    // Only the right stick is set, so stick 1 must give the digit and stick 0, the left one, must
    // stay at 0.
    pad.stickRX = c.x;
    pad.stickRY = c.y;
    EXPECT_EQ(StickToDirection(1, &pad), c.digit);
    EXPECT_EQ(StickToDirection(0, &pad), 0);
  }
}

TEST_F(Records, PadsFeedDirectionSticksAndButtons) {
  PadRecord& pad = PadRecords[2];
  // Panel over pad direction over left stick.
  pad.stickLX = 100;
  Frame(0);
  EXPECT_EQ(InputRecords[2].direction, 0x86);
  EXPECT_EQ(InputRecords[2].stickDirection[0], 0x86);
  EXPECT_EQ(InputRecords[2].stickDirection[1], 0);
  // The pad's direction takes over the main direction, while stickDirection[0] goes on following
  // the stick and shows 6 without a new event.
  pad.direction = 8;
  Frame(0);
  EXPECT_EQ(InputRecords[2].direction, 0x88);
  EXPECT_EQ(InputRecords[2].stickDirection[0], 0x06);
  pad.stickRY = 64;
  Frame(0);
  EXPECT_EQ(InputRecords[2].stickDirection[1], 0x82);
  Frame(0);
  EXPECT_EQ(InputRecords[2].stickDirection[1], 0x02);
  // The panel's left meets the pad's down. The result is 4 and not the diagonal 1, because one
  // source is chosen and the directions are not mixed.
  PadRecords[0].direction = 2;
  Frame(L);
  EXPECT_EQ(InputRecords[0].direction, 0x84);

  // Which logical pad button lights which button byte.
  const struct {
    // In the byte column -2 stands for no byte at all: L3 and R3 light neither a button nor start.
    uint32_t held;
    int byte;  // -1: start
  } buttons[] = {
      {1u << kPadSquare, 0}, {1u << kPadTriangle, 1}, {1u << kPadCircle, 2}, {1u << kPadCross, 3},
      {1u << kPadR1, 4},     {1u << kPadL1, 5},       {1u << kPadR2, 6},     {1u << kPadL2, 7},
      {1u << kPadSelect, 9}, {1u << kPadStart, -1},   {1u << kPadL3, -2},    {1u << kPadR3, -2},
  };
  for (const auto& c : buttons) {
    // The frame with nothing held takes up the 4 of the previous case's release, so the frame that
    // is checked holds one fresh press and nothing else.
    pad.held = 0;
    Frame(0);
    pad.held = c.held;
    Frame(0);
    const InputRecord& r = InputRecords[2];
    for (int b = 0; b < kInputButtons; ++b)
      EXPECT_EQ(r.buttons[b], b == c.byte ? 3 : 0) << "pad " << c.held << " byte " << b;
    EXPECT_EQ(r.start, c.byte == -1 ? 3 : 0) << "pad " << c.held;
  }
}

TEST_F(Records, PanelAndPadHoldingTheSameButtonGiveTheEdgesOfBoth) {
  // Panel and pad are merged first and the edges taken from the result. Taken separately, the pad
  // joining in would give a second press and the panel letting go a false release; merged, both
  // frames read 1, and 4 comes only when neither holds the button.
  PadRecord& pad = PadRecords[0];
  Frame(B1);
  EXPECT_EQ(InputRecords[0].buttons[0], 3);
  pad.held = 1u << kPadSquare;
  Frame(B1);
  EXPECT_EQ(InputRecords[0].buttons[0], 1);
  Frame(0);
  EXPECT_EQ(InputRecords[0].buttons[0], 1);
  pad.held = 0;
  Frame(0);
  EXPECT_EQ(InputRecords[0].buttons[0], 4);
  // Start from the panel and from the pad.
  pad.held = 1u << kPadStart;
  Frame(S);
  EXPECT_EQ(InputRecords[0].start, 3);
  Frame(0);
  EXPECT_EQ(InputRecords[0].start, 1);
  // Start has a byte of its own; index 8, between L2 at 7 and Select at 9, stays clear.
  EXPECT_EQ(InputRecords[0].buttons[8], 0);
}

// Records with a given menu direction byte and button bytes.
InputRecord Rec(uint8_t menu, std::vector<std::pair<int, uint8_t>> buttons = {}) {
  InputRecord r{};
  r.menuDirection = menu;
  r.direction = menu;
  for (auto [b, v] : buttons) r.buttons[b] = v;
  return r;
}

TEST_F(Records, ReadMenuInputKeepsOrDropsANeutralEvent) {
  // A direction is stored only if the byte has its 0x80 event and the output is still 0: 0x82
  // turns 0 into 2 but leaves 6 alone, and 0x02 does nothing. A neutral event, 0x80, resets the
  // output to 0 unless keepNeutral is set.
  const struct {
    uint8_t menu, before;
    int keepNeutral;
    uint8_t after;
  } cases[] = {
      {0x80, 6, 0, 0}, {0x80, 6, 1, 6}, {0x82, 0, 0, 2}, {0x82, 6, 0, 6}, {0x82, 6, 1, 6},
      {0x02, 0, 0, 0}, {0x00, 6, 0, 6}, {0x89, 0, 1, 9},
  };
  for (const auto& c : cases) {
    InputRecord r = Rec(c.menu);
    uint8_t d = c.before;
    ReadMenuInput(&r, &d, nullptr, nullptr, c.keepNeutral);
    EXPECT_EQ(d, c.after) << "menu " << int(c.menu) << " before " << int(c.before) << " keep " << c.keepNeutral;
  }
  InputRecord r = Rec(0, {{0, 3}, {3, 1}, {11, 2}, {12, 3}, {9, 4}});
  // Starts with a bit set to show that presses are added to the mask, not written over it. Byte 11
  // is the last one read, so the press in byte 12 leaves no bit, and the release in byte 9 counts
  // as neither pressed nor held.
  uint32_t pressed = 0x100, held = 0;
  ReadMenuInput(&r, nullptr, &pressed, &held, 0);
  EXPECT_EQ(pressed, 0x100u | 0x1 | 0x800);
  EXPECT_EQ(held, 0x1u | 0x8);
  held = 0;
  ReadMenuInput(&r, nullptr, nullptr, &held, 0);
  EXPECT_EQ(held, 0u);  // no pressed output, no held mask
}

TEST_F(Records, ReadMenuPressedAndReadPadState) {
  // ReadMenuPressed treats a neutral event as ReadMenuInput does with keepNeutral set, so the 6
  // survives.
  InputRecord neutral = Rec(0x80, {{1, 3}});
  uint8_t d = 6;
  uint32_t pressed = 0;
  ReadMenuPressed(&d, &pressed, &neutral);
  EXPECT_EQ(d, 6);
  EXPECT_EQ(pressed, 0x2u);
  InputRecord down = Rec(0x82);
  d = 0;
  ReadMenuPressed(&d, nullptr, &down);
  EXPECT_EQ(d, 2);
  d = 4;
  ReadMenuPressed(&d, nullptr, &down);
  EXPECT_EQ(d, 4);
  ReadMenuPressed(nullptr, nullptr, &down);

  // The held direction reads on every frame, no event needed.
  InputRecord held = Rec(0x03, {{2, 1}, {4, 3}});
  // The output has to be 0 for the digit to be taken; with 7 already in it, the later call leaves
  // it alone. Button 2 is only held and button 4 newly pressed, so held is 0x14 and pressed 0x10.
  d = 0;
  uint32_t heldMask = 0;
  pressed = 0;
  ReadPadState(&d, &held, &heldMask, &pressed);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(heldMask, 0x14u);
  EXPECT_EQ(pressed, 0x10u);
  d = 7;
  ReadPadState(&d, &held, nullptr, nullptr);
  EXPECT_EQ(d, 7);
}

TEST_F(Records, ReadAnyMenuInputMergesAllFourPlayers) {
  InputRecords[0] = Rec(0x80, {{0, 3}});
  InputRecords[1] = Rec(0x84, {{1, 1}});
  InputRecords[2] = Rec(0x86, {{2, 3}});
  InputRecords[3] = Rec(0x00, {{9, 3}});
  // The outputs start with rubbish because this function clears them before merging, unlike
  // ReadMenuInput, which adds to what is there.
  uint32_t held = 0xFFFF, pressed = 0xFFFF;
  uint8_t d = 9;
  ReadAnyMenuInput(&held, &d, &pressed);
  EXPECT_EQ(d, 4);  // the first event; the neutral one of player 1 is kept out
  EXPECT_EQ(pressed, 0x1u | 0x4 | 0x200);
  EXPECT_EQ(held, 0x1u | 0x2 | 0x4 | 0x200);
  ReadAnyMenuInput(nullptr, &d, nullptr);
  EXPECT_EQ(d, 4);
}

TEST_F(Records, ReadAllowedMenuInputFollowsTheGameMode) {
  // Player i gets a direction of its own and presses button i alone, so the pressed mask tells
  // directly which slots were read.
  const uint8_t directions[4] = {0x88, 0x82, 0x84, 0x86};
  for (int i = 0; i < 4; ++i) InputRecords[i] = Rec(directions[i], {{i, 3}});
  // In this table the versus and tag modes read slots 0 and 1, the one-player modes read only
  // HumanSide, and the rest read all four. A computer's slot is then taken out: mode 0 with the
  // computer in slot 3 leaves 0x7, and Arcade with it on the human side leaves nothing.
  const struct {
    uint32_t mode;
    uint8_t human;
    int computerSlot;  // -1: none
    uint32_t slots;    // bit i: slot i was read
  } cases[] = {
      {GameMode::VsPlayer, 0, -1, 0x3},       {GameMode::TagBattle, 1, -1, 0x3},
      {GameMode::Arcade, 1, -1, 0x2},         {GameMode::VsCpu, 0, -1, 0x1},
      {GameMode::OneRoundArcade, 1, -1, 0x2}, {GameMode::Practice, 0, -1, 0x1},
      {GameMode::Practice, 1, -1, 0x2},       {GameMode::TeamBattle, 0, -1, 0xF},
      {0, 0, -1, 0xF},                        {0, 0, 3, 0x7},
      {GameMode::VsPlayer, 0, 1, 0x1},        {GameMode::Arcade, 0, 0, 0x0},
  };
  for (const auto& c : cases) {
    GameMode = c.mode;
    HumanSide = c.human;
    for (int i = 0; i < 4; ++i) PlayerSetups[i].controller = i == c.computerSlot ? 1 : 0;
    uint8_t d = 0xEE;
    uint32_t pressed = 0xEE, held = 0xEE;
    ReadAllowedMenuInput(&d, &pressed, &held);
    EXPECT_EQ(pressed, c.slots) << "mode " << c.mode << " human " << int(c.human);
    EXPECT_EQ(held, c.slots) << "mode " << c.mode;
    // Later slots overwrite earlier ones here, the reverse of ReadAnyMenuInput: slots 0xF end with
    // player 3's 6, and slots 0x3 with player 1's 2. With no slot allowed the direction must be 0,
    // not the preset 0xEE.
    uint8_t last = 0;
    for (int i = 0; i < 4; ++i) {
      if (c.slots & (1u << i)) last = directions[i] & 0x0F;
    }
    EXPECT_EQ(d, last) << "mode " << c.mode;  // the last allowed slot with an event wins
    ReadAllowedMenuInput(&d, &pressed, nullptr);
    EXPECT_EQ(pressed, c.slots);
  }
  // A neutral event of a later slot does not undo an earlier slot's direction.
  GameMode = 0;
  for (PlayerSetup& p : PlayerSetups) p.controller = 0;
  InputRecords[3] = Rec(0x80);
  uint8_t d = 0;
  uint32_t pressed = 0;
  ReadAllowedMenuInput(&d, &pressed, nullptr);
  EXPECT_EQ(d, 4);
}

TEST_F(Records, ButtonEventsOfTheBattleWithChords) {
  const uint32_t L1 = 1u << kPadL1, R2 = 1u << kPadR2, L2 = 1u << kPadL2;
  // The low bits of hold mark buttons that went down this frame, and the same buttons 12 bits
  // higher those that are down: 0x1001 is A just pressed, 0x1000 A still held. A chord button sets
  // several at once, so L2 gives 0x7007. If B1 is down when L2 comes up, only B and C are
  // released, 0x6.
  const struct {
    uint16_t panel;
    uint32_t pad;
    uint32_t hold, released;
  } steps[] = {
      {B1, 0, 0x1001, 0},        // A goes down
      {B1, 0, 0x1000, 0},        // and stays
      {0, 0, 0, 0x1},            // and comes up
      {0, 0, 0, 0},
      {0, R2, 0x3003, 0},        // button 6: A and B together
      {0, R2, 0x3000, 0},
      {0, 0, 0, 0x3},
      {0, L2, 0x7007, 0},        // button 7: A, B and C
      {B1, L2, 0x7000, 0},       // A already down through the chord
      {B1, 0, 0x1000, 0x6},      // A stays down, so it is not released
      {B1, L1, 0x9008, 0},       // button 5: D goes down, A continues
      {0, 0, 0, 0x9},
      {B2 | B5, 0, 0x12002 | 0x0010, 0},
      {B5, 0, 0x10000, 0x2},
  };
  // Must be kept from frame to frame: releases are found by comparing with the held bits of the
  // last call.
  ButtonHoldState hold = 0;
  int n = 0;
  for (const auto& s : steps) {
    PadRecords[1].held = s.pad;
    Frame(0, s.panel);
    uint32_t released = 0xFFFF;
    GetButtonMask(&released, 1, &hold);
    EXPECT_EQ(hold, s.hold) << "step " << n;
    EXPECT_EQ(released, s.released) << "step " << n;
    ++n;
  }
}

TEST_F(Records, FighterDirectionsMirrorAndInvert) {
  // Facing 1 swaps left and right, and invert turns the digit into its opposite, 10 minus the
  // digit, with 0 left alone. Both together apply in turn: 7 becomes 9 and then 1. Facing 2 does
  // not mirror, so 3 stays 3.
  const struct {
    uint8_t digit;
    int facing, invert;
    uint8_t out;
  } cases[] = {
      {7, 0, 0, 7}, {7, 1, 0, 9}, {7, 0, 1, 3}, {7, 1, 1, 1}, {6, 1, 0, 4}, {2, 1, 0, 2},
      {2, 0, 1, 8}, {0, 1, 1, 0}, {9, 0, 1, 1}, {4, 1, 1, 4}, {6, 0, 1, 4}, {3, 2, 0, 3}, {1, 1, 0, 3},
  };
  for (const auto& c : cases) {
    // The 0x80 event bit is set on purpose; the output has to be the bare digit.
    InputRecords[3].direction = static_cast<uint8_t>(0x80 | c.digit);
    InputRecords[3].stickDirection[1] = static_cast<uint8_t>(0x80 | c.digit);
    uint8_t d = 0xEE;
    ButtonHoldState hold = 0;
    uint32_t released = 0;
    GetInputDirection(&d, 3, &hold, &released, c.facing, c.invert);
    EXPECT_EQ(d, c.out) << int(c.digit) << " facing " << c.facing << " invert " << c.invert;
    d = 0xEE;
    GetStickInputDirection(3, &d, c.facing, c.invert);
    EXPECT_EQ(d, c.out);
  }
  // The button events come with the direction.
  InputRecords[3].buttons[2] = 3;
  uint8_t d = 0;
  ButtonHoldState hold = 0;
  uint32_t released = 0;
  GetInputDirection(&d, 3, &hold, &released, 0, 0);
  EXPECT_EQ(hold, 0x4004u);
}

TEST_F(Records, TestAndServiceSwitches) {
  enum Source { kNone, kNode0, kNode1, kNode1Only, kPush, kPad, kPanel0, kPanel1 };
  for (Source s : {kNone, kNode0, kNode1, kNode1Only, kPush, kPad, kPanel0, kPanel1}) {
    std::memset(nodes_, 0, sizeof nodes_);
    // With the first node missing, the test switch must still be found on the second.
    context_.playerNode[0] = s == kNode1Only ? nullptr : &nodes_[0];
    context_.playerNode[1] = &nodes_[1];
    context_.switches.push[kSwCurrent] = 0;
    context_.panel[0].current = context_.panel[1].current = 0;
    PadRecords[0] = PadRecord();
    switch (s) {
      case kNode0: nodes_[0].system[kSwCurrent] = 0x80; break;
      case kNode1:
      case kNode1Only: nodes_[1].system[kSwCurrent] = 0x80; break;
      case kPush: context_.switches.push[kSwCurrent] = 0x3; break;
      // L3 on player 0's pad stands in for the test switch and R3 for the service switch; pressing
      // both turns both on.
      case kPad: PadRecords[0].pressed = (1u << kPadL3) | (1u << kPadR3); break;
      case kPanel0: context_.panel[0].current = SV; break;
      case kPanel1: context_.panel[1].current = SV; break;
      default: break;
    }
    // Either node's system byte turns on test but never service, and SV on either panel does the
    // opposite. The push byte serves both, bit 0 for test and bit 1 for service.
    bool test = s == kNode0 || s == kNode1 || s == kNode1Only || s == kPush || s == kPad;
    bool service = s == kPush || s == kPad || s == kPanel0 || s == kPanel1;
    EXPECT_EQ(IsTestSwitchOn(), test ? 1 : 0) << s;
    EXPECT_EQ(IsServiceSwitchOn(), service ? 1 : 0) << s;
  }
  // Only the current state counts: previous, on and off bytes do not.
  context_.playerNode[0] = &nodes_[0];
  nodes_[0].system[kSwPrevious] = nodes_[0].system[kSwOn] = 0x80;
  context_.switches.push[kSwOn] = 0x3;
  context_.panel[0].on = SV;
  context_.panel[1].current = 0;
  PadRecords[0] = PadRecord();
  PadRecords[0].held = (1u << kPadL3) | (1u << kPadR3);  // held, not pressed
  EXPECT_EQ(IsTestSwitchOn(), 0);
  EXPECT_EQ(IsServiceSwitchOn(), 0);
  // Separate bits.
  context_.switches.push[kSwCurrent] = 0x1;
  EXPECT_EQ(IsTestSwitchOn(), 1);
  EXPECT_EQ(IsServiceSwitchOn(), 0);
  context_.switches.push[kSwCurrent] = 0x2;
  EXPECT_EQ(IsTestSwitchOn(), 0);
  EXPECT_EQ(IsServiceSwitchOn(), 1);
  // Without the arcade context only the pad is left.
  Arcade = nullptr;
  PadRecords[0].pressed = 1u << kPadL3;
  EXPECT_EQ(IsTestSwitchOn(), 1);
  EXPECT_EQ(IsServiceSwitchOn(), 0);
}

}  // namespace
