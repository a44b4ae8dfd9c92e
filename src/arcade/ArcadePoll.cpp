// The platform link's two per-frame calls: ArcadePoll at the start of a frame and
// ArcadeUpdate after each presented frame.
#include <cstring>

#include "arcade/ArcadeLink.h"
#include "arcade/Backup.h"
#include "arcade/Credits.h"
#include "board/am_credit.h"
#include "board/am_dipsw.h"
#include "board/am_hm.h"
#include "board/am_jvs.h"
#include "board/board_sim.h"

namespace {
// Example: going from 0x01 to 0x03 gives on 0x02 and off 0x00; a bit that stays set shows in
// neither, so each press is reported once.
void SetEdges8(uint8_t* sw, uint8_t value) {
  uint8_t old = sw[kSwCurrent];
  sw[kSwPrevious] = old;
  sw[kSwCurrent] = value;
  sw[kSwOn] = static_cast<uint8_t>(value & ~old);
  sw[kSwOff] = static_cast<uint8_t>(old & ~value);
}

// Used when no new value arrived: the level stays, but the edges are cleared so that the last
// press or release is not seen again.
void HoldEdges8(uint8_t* sw) {
  sw[kSwPrevious] = sw[kSwCurrent];
  sw[kSwOn] = 0;
  sw[kSwOff] = 0;
}

void SetEdges16(PanelWords* w, uint16_t value) {
  uint16_t old = w->current;
  w->previous = old;
  w->current = value;
  w->on = static_cast<uint16_t>(value & ~old);
  w->off = static_cast<uint16_t>(old & ~value);
}

void HoldEdges16(PanelWords* w) {
  w->previous = w->current;
  w->on = 0;
  w->off = 0;
}

// Compared with "greater than", so a node drops out on the 17th update in a row without a complete
// reply; updates that find the exchange still running count too.
constexpr int kLostAfterFailures = 16;
}  // namespace

JvsNode* InitJvsNode(JvsNode* node) {
  std::memset(node, 0, sizeof *node);
  return node;
}

// Appends to the packet that amJvspRequestStart opened. pending is set only after every part was
// added; on an early return the library's code goes back and pending stays as it was.
int RequestJvsInputs(JvsNode* node) {
  if (node->sent) return -1;
  int players = JvsNodePlayers(node);
  int bytes = JvsBytesPerPlayer(node);
  int r;
  if (players && bytes && (r = amJvspAddSwInput(node->request, players, bytes)) != 0) return r;
  if (JvsNodeAnalogChannels(node) &&
      (r = amJvspAddAnalogInput(node->request, JvsNodeAnalogChannels(node))) != 0)
    return r;
  if (JvsNodeCoinSlots(node) && (r = amJvspAddCoinInput(node->request, JvsNodeCoinSlots(node))) != 0)
    return r;
  // The flag is dropped once the decrease is in the packet, which keeps it out of the next request
  // and lets UpdateNodeCredits take another event.
  if (node->decrementPending) {
    if ((r = amJvspAddCoinDecrease(node->request, node->decrementSlot, node->decrementAmount)) != 0) return r;
    node->decrementPending = 0;
  }
  node->pending = 1;
  return 0;
}

int UpdateJvsNode(JvsNode* node) {
  if (!node->pending) return -1;
  // Preset to a failure, so a call that leaves state untouched ends the exchange below and the
  // next poll can build a new request.
  int state = kAmJvsErrGeneric;
  if (amJvsUpdate(node->reply, node->status, node->request, &state) == 0) {
    amiTimerGet(&node->sentTime);
    node->sent = 1;
  }
  if (state != kAmJvsRunning) {
    node->pending = 0;
    node->sent = 0;
  }
  node->lastResult = state;
  if (state != 0) {
    ++node->failures;
    node->lastFailure = state;
  }
  return state;
}

void ReadJvsInputs(JvsNode* node) {
  uint8_t bytes[2] = {0, 0};
  if (amJvspAckSwInput(node->reply, node->status, kAmJvsSystemSwitches, 2, bytes) == 0)
    SetEdges8(node->system, bytes[0]);
  else
    HoldEdges8(node->system);

  int players = JvsNodePlayers(node) < 2 ? JvsNodePlayers(node) : 2;
  // The switch count is one byte, so this is at most (255 + 7) / 8 = 32, the size of data below.
  int perPlayer = JvsBytesPerPlayer(node);
  for (int p = 0; p < players; ++p) {
    // Room for every byte the node may send a player; a word takes the first two,
    // and a node with a single byte leaves the low half zero.
    uint8_t data[32] = {};
    // The first byte is the high half: 0x82 and 0x40 make 0x8240, which is start, button 1 and
    // button 4.
    if (amJvspAckSwInput(node->reply, node->status, p, perPlayer, data) == 0)
      SetEdges16(&node->playerSwitches[p], static_cast<uint16_t>(data[0] << 8 | data[1]));
    else
      HoldEdges16(&node->playerSwitches[p]);
  }

  int channels = JvsNodeAnalogChannels(node) < 8 ? JvsNodeAnalogChannels(node) : 8;
  for (int ch = 0; ch < channels; ++ch) {
    AnalogWords& a = node->analog[ch];
    a.previous = a.current;
    uint16_t v = 0;
    if (amJvspAckAnalogInput(node->reply, node->status, ch, &v) == 0) {
      a.current = v;
      // The difference wraps at 16 bits: from 0x0010 to 0x0008 it is 0xFFF8, or -8 when read as
      // signed.
      a.change = static_cast<uint16_t>(a.current - a.previous);
    } else {
      a.change = 0;
    }
  }

  int slots = JvsNodeCoinSlots(node) < 2 ? JvsNodeCoinSlots(node) : 2;
  // The library numbers coin slots from 1, the coins array from 0. A slot that fails to decode
  // keeps its earlier counter.
  for (int s = 1; s <= slots; ++s) {
    uint16_t v = 0;
    if (amJvspAckCoinInput(node->reply, node->status, s, &v) == 0) {
      node->coins[s - 1] = v;
      node->coinsReceived = 1;
    }
  }
  node->failures = 0;
}

// Keeps all levels but drops the edges; with coinsReceived at 0, FeedNodeCoins passes nothing on
// until a reply brings counters again.
void ClearJvsEdges(JvsNode* node) {
  HoldEdges8(node->system);
  HoldEdges16(&node->playerSwitches[0]);
  HoldEdges16(&node->playerSwitches[1]);
  for (AnalogWords& a : node->analog) {
    a.previous = a.current;
    a.change = 0;
  }
  node->coinsReceived = 0;
}

// Runs one step of each player node's exchange, then builds the panel from the results. A node
// with address 0 counts as present but is not polled.
void PollJvsNodes(ArcadeContext* c) {
  int present = 0;
  int pendingError = 0;
  for (JvsNode* node : c->playerNode) {
    if (!node) continue;
    ++present;
    if (node->address == 0) continue;
    // Each node must offer two players, eight switches and a coin slot. One that falls short is
    // still polled, and the error is raised only outside test mode.
    if ((JvsNodePlayers(node) < 2 || JvsNodeSwitches(node) < 8 || JvsNodeCoinSlots(node) == 0) &&
        pendingError == 0)
      pendingError = kErrorJvsPlan;
    // A request in flight is left alone: it is only started and built anew when
    // none is out, so a slow exchange is never restarted or overwritten.
    if (!node->sent) {
      amJvspRequestStart(node->request, node->address);
      RequestJvsInputs(node);
      if (node->pending) amJvspRequestFinish(node->request);
    }
    int r = UpdateJvsNode(node);
    if (r == 0) {
      ReadJvsInputs(node);
    } else {
      if (node->failures > kLostAfterFailures) --present;
      ClearJvsEdges(node);
    }
  }
  // Having no node left outranks a plan error found in the loop.
  if (present == 0) pendingError = kErrorNoJvsNode;
  if (c->testMode == 0 && pendingError != 0) RaiseArcadeError(c, pendingError);

  JvsNode* first = c->playerNode[0];
  JvsNode* second = c->playerNode[1];
  if (!first) return;
  // With two nodes, each supplies its own first player and four analog channels; a single node
  // supplies both players and all eight.
  if (second) {
    c->panel[0] = first->playerSwitches[0];
    c->panel[1] = second->playerSwitches[0];
    for (int i = 0; i < 4; ++i) {
      c->analog[i] = first->analog[i];
      c->analog[4 + i] = second->analog[i];
    }
  } else {
    c->panel[0] = first->playerSwitches[0];
    c->panel[1] = first->playerSwitches[1];
    for (int i = 0; i < 8; ++i) c->analog[i] = first->analog[i];
  }
}

void UpdateHardwareMonitor(HardwareMonitorState* hm) {
  if (!hm->enabled) return;
  if (amHmUpdate(0) == kAmHmOverTemperature) {
    hm->overTemperature = 1;
    LogFirstError("Warning HwMonitor m_bOverErrorTemp \n");
    amHmResetCautionFlag();
  }
  AmiTimerTime now;
  amiTimerGet(&now);
  // The fan is read again only when more than 1500 microseconds have passed since the last
  // reading.
  if (amiTimerDiffUs(&now, &hm->lastFanRead) > 1500) {
    amHmGetFanSpeed(hm->fanReading);
    hm->lastFanRead = now;
  }
}

int ArcadePoll(ArcadeContext* c) {
  if (!c) return 1;
  board::BeginFrame();
  if (amJvsIsSetupFinished()) PollJvsNodes(c);
  UpdateHardwareMonitor(&c->hardwareMonitor);
  if (c->hardwareMonitor.caution) RaiseArcadeError(c, kErrorHighTemperature);
  else if (c->hardwareMonitor.overTemperature) RaiseArcadeError(c, kErrorTooHighTemperature);
  return 1;
}

void PollPushSwitches(SwitchState* sw) {
  if (sw->result != 0) return;
  uint8_t v = 0;
  int r = amDipswResponseGetPushsw(&v, 0);
  if (r == 0) {
    SetEdges8(sw->push, v);
    return;
  }
  // The answer to a request is collected by a later call, so the switches hold their level until
  // it arrives.
  if (r == kAmDipswNoRequest) amDipswRequestGetPushsw();
  HoldEdges8(sw->push);
}

int FeedNodeCoins(int testMode, int nodeNumber, JvsNode* node) {
  if (!node || !node->coinsReceived) return -1;
  uint16_t counters[2];
  int service = 0;
  if (testMode) {
    // In test mode both counters are replaced by this fixed value and no service bits are passed,
    // so the node's real counts do not reach the credit library.
    counters[0] = counters[1] = 0x8000;
  } else {
    counters[0] = node->coins[0];
    counters[1] = node->coins[1];
    // 0x4000 is bit 14, the service switch in the panel layout.
    if (node->playerSwitches[0].current & 0x4000) service |= 0x10;
    if (node->playerSwitches[1].current & 0x4000) service |= 0x20;
  }
  amCreditSetNodeCoins(nodeNumber, 2, counters, service);
  return 0;
}

void UpdateNodeCredits(ArcadeContext* c) {
  JvsNode* first = c->playerNode[0];
  JvsNode* second = c->playerNode[1];
  FeedNodeCoins(c->testMode, 1, first);
  FeedNodeCoins(c->testMode, 2, second);
  // A node has room for one decrease, so no new event is fetched while either node's is still
  // waiting to go into a request.
  if ((first && first->decrementPending) || (second && second->decrementPending)) return;
  if (c->testMode == 0) amCreditSetServiceInput(c->switches.push[kSwCurrent] & kAmPushswService ? 16 : 0);
  const AmCreditDecrementEvent* e = amCreditGetDecrementEvent();
  if (!e || e->valid != 1) return;
  JvsNode* target = e->node == 1 ? first : e->node == 2 ? second : nullptr;
  if (!target) return;
  target->decrementPending = 1;
  target->decrementSlot = static_cast<uint8_t>(e->slot);
  target->decrementAmount = static_cast<uint16_t>(e->amount);
}

int CopyCreditBookkeeping(ArcadeContext* c) {
  if (!c) return 0;
  uint8_t* credit = PlatformRecord(&c->platformRecords, 7, nullptr);
  int changed = 0;
  if (amCreditIsStateChanged()) {
    amCreditCopyState(credit + kCreditRecordStateOffset);
    changed = 1;
  }
  if (amCreditIsCounterChanged()) {
    amCreditCopyCounters(credit + kCreditRecordCountersOffset);
    changed = 1;
  }
  return changed;
}

// The order matters: the push switches are read first because they decide test mode and the
// service input, and credits are updated before their bookkeeping is copied and flushed. Test mode
// is only ever switched on here.
void ArcadeUpdate(ArcadeContext* c) {
  if (!c) return;
  PollPushSwitches(&c->switches);
  if (c->testMode == 0 && (c->switches.push[kSwCurrent] & kAmPushswTest)) c->testMode = 1;
  if (c->testRequest && c->testMode == 0) {
    c->testMode = 1;
    c->testRequest = 0;
  }
  UpdateNodeCredits(c);
  if (CopyCreditBookkeeping(c)) c->platformRecords.creditRecordDirty = 1;
  // A failed write leaves creditRecordDirty set, so the record is tried again on the next call.
  if (c->sramResult == 0) FlushPlatformRecords(&c->platformRecords);
  UpdateCreditTexts(&c->creditTexts);
  // Clears the two coin event flags after the texts are updated; the text-changed flags 0x20 and
  // 0x10 remain.
  if (c->testMode) c->creditTexts.flags &= static_cast<uint8_t>(~0xC0);
}
