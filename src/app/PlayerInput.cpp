/*
 * SamplePads merges the panel switches and pad records into InputRecords once per frame and finds
 * presses, releases and changes by comparing with the record it replaces. It therefore has to run
 * after the pad records are rebuilt and before the frame's readers, and a second run in the same
 * frame would wipe out the events. The menu readers and direction getters take their data from
 * these records, while GetButtonMask also keeps a memory in the caller's hold state. The test and
 * service switches bypass the records.
 */
#include "app/PlayerInput.h"

#include "arcade/ArcadeLink.h"
#include "battle/GameMode.h"
#include "scenes/PlayerSetup.h"

InputRecord InputRecords[4] = {};
// Swaps left and right within each numpad row: 1 with 3, 4 with 6, 7 with 9.
const uint8_t FacingMirrorTable[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
// Gives the opposite direction, 10 - d, with 0 staying 0.
const uint8_t PointInvertTable[10] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
// Which held bits of the pad record feed each button byte: Square, Triangle,
// Circle, Cross, R1, L1, R2, L2, Start, Select; L3 and R3 none.
const uint32_t PadButtonMasks[kMenuButtons] = {0x10, 0x20, 0x8, 0x4, 0x80, 0x40, 0x200, 0x100, 0x1, 0x2, 0, 0};
// Button byte 6, for example, stands for panel buttons 0 and 1 together. Target places beyond
// targetCount are ignored.
const ButtonChordRow ButtonChordTable[4] = {
    {5, 2, {0, 3, 0}},
    {6, 2, {0, 1, 0}},
    {7, 3, {0, 1, 2}},
    {0xFF, 0, {0, 0, 0}},
};

namespace {
// JVS switch word bits.
constexpr uint16_t kSwStart = 1u << 15;
constexpr uint16_t kSwService = 1u << 14;
constexpr uint16_t kSwUp = 1u << 13;
constexpr uint16_t kSwDown = 1u << 12;
constexpr uint16_t kSwLeft = 1u << 11;
constexpr uint16_t kSwRight = 1u << 10;
constexpr int kSwButton1Bit = 9;  // buttons 1 to 5: bits 9 down to 5

constexpr uint8_t kJvsTestBit = 0x80;
constexpr uint8_t kPushTest = 0x01;
constexpr uint8_t kPushService = 0x02;
constexpr uint32_t kPadTestBit = 1u << kPadL3;
constexpr uint32_t kPadServiceBit = 1u << kPadR3;

constexpr int kStartButtonByte = 8;
constexpr int kRepeatDelay = 20;
constexpr int kRepeatPeriod = 4;
// The frame count is kept below this by whole repeat periods.
constexpr int32_t kFrameCountWrap = 1 << 30;

// When opposites are held together, up beats down and left beats right: up, down and right give 9.
int Digit(bool up, bool down, bool left, bool right) {
  if (up) return left ? 7 : right ? 9 : 8;
  if (down) return left ? 1 : right ? 3 : 2;
  return left ? 4 : right ? 6 : 0;
}

// Values above 9 pass unchanged, which keeps the lookups inside the ten-entry tables. With both
// options set, 1 is inverted to 9 and then mirrored to 7.
uint8_t Translate(uint8_t d, int facing, int invert) {
  if (d > 9) return d;
  if (invert) d = PointInvertTable[d];
  if (facing == 1) d = FacingMirrorTable[d];
  return d;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < 4; }

// May this player slot drive menus in the current game mode?
bool MenuSlotAllowed(int slot) {
  // Such a slot is shut out in every mode, before the mode is looked at.
  if (PlayerSetups[slot].controller == 1) return false;
  switch (GameMode) {
    case GameMode::VsPlayer:
    case GameMode::TagBattle:
      return slot < 2;
    case GameMode::Arcade:
    case GameMode::VsCpu:
    case GameMode::OneRoundArcade:
    case GameMode::Practice:
      return slot == HumanSide;
    default:
      return true;
  }
}
}  // namespace

void ReadPanelSwitches(int player, PanelInput* out) {
  if (!out) return;
  *out = PanelInput();
  if (player < 0 || player > 1 || !Arcade) return;
  uint16_t w = Arcade->panel[player].current;
  out->direction = Digit(w & kSwUp, w & kSwDown, w & kSwLeft, w & kSwRight);
  for (int b = 0; b < 5; ++b) {
    // Button 0 is read from bit 9 and button 4 from bit 5.
    if (w & (1u << (kSwButton1Bit - b))) out->buttons |= 1 << b;
  }
  out->start = (w & kSwStart) ? 1 : 0;
}

// The threshold itself counts: (-64, 64) is down and left, so 1.
int StickDigit(int32_t x, int32_t y) { return Digit(y <= -64, y >= 64, x <= -64, x >= 64); }

int StickToDirection(int stick, const PadRecord* pad) {
  if (!pad) return 0;
  return stick == 0 ? StickDigit(pad->stickLX, pad->stickLY) : StickDigit(pad->stickRX, pad->stickRY);
}

void SamplePads() {
  for (int i = 0; i < 4; ++i) {
    InputRecord& r = InputRecords[i];
    const PadRecord& pad = PadRecords[i];
    // Kept before the fields are overwritten, since every edge below is measured against it.
    // directionFrames is not cleared with the rest and carries on from the last frame.
    const InputRecord previous = r;

    PanelInput panel;
    ReadPanelSwitches(i, &panel);
    for (uint8_t& b : r.buttons) b = 0;
    r.start = 0;
    r.direction = static_cast<uint8_t>(panel.direction);
    for (int b = 0; b < 5; ++b) {
      if (panel.buttons & (1 << b)) r.buttons[b] = kInputHeld;
    }
    if (panel.start) r.start = kInputHeld;

    // The panel comes first, then the pad's direction, then the left stick; a later source counts
    // only while the earlier ones are neutral.
    if (r.direction == 0) r.direction = static_cast<uint8_t>(pad.direction);
    if (r.direction == 0) r.direction = static_cast<uint8_t>(StickToDirection(0, &pad));
    r.stickDirection[0] = static_cast<uint8_t>(StickToDirection(0, &pad));
    r.stickDirection[1] = static_cast<uint8_t>(StickToDirection(1, &pad));

    for (int b = 0; b < kMenuButtons; ++b) {
      if (pad.held & PadButtonMasks[b]) r.buttons[b] = kInputHeld;
    }
    // Start moves into its own byte before the edges are taken, so its press and release appear
    // there and bit 8 of the menu masks stays 0.
    if (r.buttons[kStartButtonByte]) {
      r.start = kInputHeld;
      r.buttons[kStartButtonByte] = 0;
    }

    auto edges = [](uint8_t& now, uint8_t before) {
      if ((now & kInputHeld) && !(before & kInputHeld)) now |= kInputPressed;
      if (!(now & kInputHeld) && (before & kInputHeld)) now |= kInputReleased;
    };
    for (int b = 0; b < kInputButtons; ++b) edges(r.buttons[b], previous.buttons[b]);
    edges(r.start, previous.start);

    // Only the digits are compared, because the previous byte may still carry its change bit.
    if ((r.direction & kDirectionDigit) != (previous.direction & kDirectionDigit)) {
      r.direction |= kInputChanged;
      r.directionFrames = 0;
    }
    for (int s = 0; s < 2; ++s) {
      if ((r.stickDirection[s] & kDirectionDigit) != (previous.stickDirection[s] & kDirectionDigit))
        r.stickDirection[s] |= kInputChanged;
    }

    // A direction held for a very long time keeps its repeat phase instead of overflowing.
    if (r.directionFrames >= kFrameCountWrap) r.directionFrames -= kFrameCountWrap / 2;
    r.menuDirection = r.direction;
    // The count is 0 on the frame of the change, so repeats fall on counts 24, 28, 32 and so on.
    // Neutral repeats in the same way.
    if (r.directionFrames > kRepeatDelay && (r.directionFrames - kRepeatDelay) % kRepeatPeriod == 0)
      r.menuDirection |= kInputChanged;
    r.directionFrames += 1;
  }
}

// Acts on direction events only, and a digit already in the output is kept, so the first record
// read wins. A change to neutral clears the output only when keepNeutral is 0. Held bits are
// gathered inside the pressed loop, so a null `pressed` leaves `held` untouched.
void ReadMenuInput(const InputRecord* record, uint8_t* direction, uint32_t* pressed, uint32_t* held,
                   int keepNeutral) {
  if (!record) return;
  if (direction && (record->menuDirection & kInputChanged)) {
    uint8_t digit = record->menuDirection & kDirectionDigit;
    if (digit == 0 && keepNeutral == 0) *direction = 0;
    else if (*direction == 0) *direction = digit;
  }
  if (pressed) {
    for (int i = 0; i < kMenuButtons; ++i) {
      if (record->buttons[i] & kInputPressed) *pressed |= 1u << i;
      if (held && (record->buttons[i] & kInputHeld)) *held |= 1u << i;
    }
  }
}

void ReadMenuPressed(uint8_t* direction, uint32_t* pressed, const InputRecord* record) {
  if (!record) return;
  if (direction && (record->menuDirection & kInputChanged) && *direction == 0)
    *direction = record->menuDirection & kDirectionDigit;
  ReadMenuInput(record, nullptr, pressed, nullptr, 1);
}

void ReadAnyMenuInput(uint32_t* held, uint8_t* direction, uint32_t* pressed) {
  if (held) *held = 0;
  if (direction) *direction = 0;
  if (pressed) *pressed = 0;
  // Records are read in slot order, so the lowest slot with a direction event supplies the digit.
  for (const InputRecord& r : InputRecords) ReadMenuInput(&r, direction, pressed, held, 1);
}

void ReadPadState(uint8_t* direction, const InputRecord* record, uint32_t* held, uint32_t* pressed) {
  if (!record) return;
  // Takes the digit on every frame it is held, without asking for the change bit.
  if (direction && *direction == 0) *direction = record->menuDirection & kDirectionDigit;
  ReadMenuInput(record, nullptr, pressed, held, 1);
}

void ReadAllowedMenuInput(uint8_t* direction, uint32_t* pressed, uint32_t* held) {
  if (direction) *direction = 0;
  if (pressed) *pressed = 0;
  if (held) *held = 0;
  for (int i = 0; i < 4; ++i) {
    if (!MenuSlotAllowed(i)) continue;
    uint8_t d = 0;
    uint32_t p = 0, h = 0;
    ReadMenuInput(&InputRecords[i], &d, &p, &h, 0);
    // Here a later allowed slot replaces an earlier one's digit, unlike in ReadAnyMenuInput.
    if (d != 0 && direction) *direction = d;
    if (pressed) *pressed |= p;
    if (held) *held |= h;
  }
}

// The hold state is both last frame's memory and this frame's result, so each fighter needs its
// own and one call per frame. A target counts as down while its own button or any chord containing
// it is held. Button byte 6 alone gives hold 0x3003 on the first frame and 0x3000 while it stays
// down; letting go gives released 3 and hold 0.
void GetButtonMask(uint32_t* released, int slot, ButtonHoldState* hold) {
  if (!released || !hold) return;
  const ButtonHoldState old = *hold;
  *released = 0;
  *hold = 0;
  if (!ValidSlot(slot)) return;
  const InputRecord& r = InputRecords[slot];
  for (int k = 0; k < 5; ++k) {
    const uint32_t p = 1u << k, h = 0x1000u << k;
    bool continuing = false;
    if (r.buttons[k] & kInputHeld) {
      *hold |= h;
      // The old bit may come from a chord, so pressing the button itself during that chord is no
      // new press.
      if (old & h) continuing = true;
      else *hold |= p;
    } else if (old & h) {
      *released |= p;
    }
    for (const ButtonChordRow* row = ButtonChordTable; row->source != 0xFF; ++row) {
      bool target = false;
      for (int t = 0; t < row->targetCount; ++t) target |= row->targets[t] == k;
      if (!target) continue;
      const uint8_t s = r.buttons[row->source];
      if (s & kInputHeld) {
        *hold |= h;
        if (s & kInputPressed) *hold |= p;
        else continuing = true;
      }
      if (s & kInputReleased) *released |= p;
    }
    // Something still holds the target, so a release of one of its sources is dropped, and a press
    // counts only if nothing was holding it before.
    if (*hold & h) {
      *released &= ~p;
      if (continuing) *hold &= ~p;
    } else {
      *hold &= ~p;
    }
  }
}

void GetInputDirection(uint8_t* direction, int slot, ButtonHoldState* hold, uint32_t* released, int facing,
                       int invert) {
  // The direction is optional and independent of the button events, which are still worked out
  // when it is null.
  if (direction) {
    uint8_t d = ValidSlot(slot) ? InputRecords[slot].direction & kDirectionDigit : 0;
    *direction = Translate(d, facing, invert);
  }
  GetButtonMask(released, slot, hold);
}

void GetStickInputDirection(int slot, uint8_t* direction, int facing, int invert) {
  if (!direction) return;
  uint8_t d = ValidSlot(slot) ? InputRecords[slot].stickDirection[1] & kDirectionDigit : 0;
  *direction = Translate(d, facing, invert);
}

int IsTestSwitchOn() {
  if (Arcade) {
    for (JvsNode* node : Arcade->playerNode) {
      if (node && (node->system[kSwCurrent] & kJvsTestBit)) return 1;
    }
    if (Arcade->switches.push[kSwCurrent] & kPushTest) return 1;
  }
  // The panel and board switches report for as long as they are on; the pad's L3 reports only on
  // the frame it goes down.
  return (PadRecords[0].pressed & kPadTestBit) ? 1 : 0;
}

int IsServiceSwitchOn() {
  if (Arcade) {
    for (const PanelWords& w : Arcade->panel) {
      if (w.current & kSwService) return 1;
    }
    if (Arcade->switches.push[kSwCurrent] & kPushService) return 1;
  }
  // R3 on pad 0 likewise counts only on the frame of the press.
  return (PadRecords[0].pressed & kPadServiceBit) ? 1 : 0;
}
