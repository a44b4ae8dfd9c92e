/*
 * Simulates a JVS bus in memory: helpers build an escaped request frame in the caller's buffer,
 * amJvsUpdate runs it against a simulated node, and the Ack readers pick values from the decoded
 * status. Progress of an exchange lives in the request buffer, while nodes and set-up state live
 * in the global g. The library must be started and amJvsSetupDevice repeated until it returns 0
 * before any exchange. Then each exchange goes start, add commands, finish, and update until the
 * state is no longer 1. A completed request must be started again before reuse.
 */
#include "board/am_jvs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_internal.h"
#include "board/control_panel.h"

namespace {
// Request buffer layout (private to this library).
constexpr int kReqFlags = 0;
constexpr int kReqAddress = 1;
constexpr int kReqCmdLength = 2;
constexpr int kReqCallsLeft = 3;
// Chosen once when the request is sent, then acted on by the later calls that poll the same
// buffer.
constexpr int kReqOutcome = 4;
constexpr int kReqTimeoutLeft = 5;
// Stored low byte first in bytes 6 and 7, because an escaped packet can be longer than 255 bytes.
constexpr int kReqPacketLength = 6;  // 16-bit
constexpr int kReqCommands = 8;
constexpr int kReqCommandsMax = 240;
// The packet area starts at 248 and leaves 522 bytes. The longest frame is 240 + 3 = 243 bytes,
// which takes at most 1 + 2 * 243 = 487 once escaped.
constexpr int kReqPacket = kReqCommands + kReqCommandsMax;
// The flags are added in this order and none is removed until amJvspRequestStart clears the
// buffer: commands may be added only between started and finished, and an update needs finished
// without done.
constexpr uint8_t kFlagStarted = 0x01, kFlagFinished = 0x02, kFlagSent = 0x04, kFlagDone = 0x08;
constexpr uint8_t kOutcomeReply = 0, kOutcomeSilent = 1, kOutcomeBadSum = 2;
constexpr uint8_t kForever = 0xFF;

// Status buffer layout: decoded reply.
constexpr int kStValid = 0;
constexpr int kStPacketStatus = 1;
constexpr int kStCount = 2;
// Thirty entries of 8 bytes end at 4 + 240 = 244, below the payload area at 256.
constexpr int kStEntries = 4;
constexpr int kStEntrySize = 8;
constexpr int kStMaxEntries = 30;
constexpr int kStPayload = 256;
constexpr int kStPayloadMax = kAmJvsStatusSize - kStPayload;

constexpr uint8_t kSync = 0xE0, kEscape = 0xD0;
constexpr uint8_t kCmdSwitches = 0x20, kCmdCoins = 0x21, kCmdAnalog = 0x22, kCmdCoinDecrease = 0x30;
constexpr uint8_t kReportNormal = 1, kReportParamError = 2;

struct IoNode {
  int address = 0;
  int players = 2, switches = 13, coins = 2, analog = 0;
  bool answers = true;
  int latency = 0, loseAfter = -1, lostFor = 0, timeoutCalls = 3, failEvery = 0;
  int exchanges = 0;
  uint16_t coinCounter[8] = {};
};

// Everything the library remembers between calls. The nodes outlive amJvsExit and amJvsInitEx;
// only board::ResetJvs discards them.
struct JvsState {
  bool started = false;
  bool setupDone = false;
  int setupCalls = 0;
  long long setupCallsLimit = 3;
  int setupResult = 0;
  bool nodesBuilt = false;
  int nodeCount = 0;         // as reported (may exceed 255)
  std::vector<IoNode> nodes;  // index = address - 1
};
JvsState g;

// Looks a key up in the node's own section, with the shared [JvsNode] value as its default, which
// in turn falls back to `def`.
int NodeInt(int address, const char* key, int def) {
  std::string own = "JvsNode" + std::to_string(address);
  long long shared = board::IniInt("JvsNode", key, def);
  return static_cast<int>(board::IniInt(own.c_str(), key, shared));
}

// Runs once until ResetJvs, so later changes to the node settings have no effect and the coin
// counters are not lost. Callers may invoke it freely before touching g.nodes.
void BuildNodes() {
  if (g.nodesBuilt) return;
  g.nodesBuilt = true;
  long long n = board::IniInt("Jvs", "Nodes", 1);
  if (n < 0) n = 0;
  if (n > 100000) n = 100000;
  g.nodeCount = static_cast<int>(n);
  // An address is one byte and 0 belongs to the main board, so at most 255 nodes get an object
  // even when nodeCount is larger.
  int onBus = g.nodeCount < 255 ? g.nodeCount : 255;
  g.nodes.assign(static_cast<size_t>(onBus), IoNode{});
  for (int a = 1; a <= onBus; ++a) {
    IoNode& node = g.nodes[static_cast<size_t>(a - 1)];
    node.address = a;
    // These values are later cast to single bytes for the node record or the request buffer;
    // clamping keeps 300 from turning into 44.
    auto clampByte = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    node.players = clampByte(NodeInt(a, "Players", 2));
    node.switches = clampByte(NodeInt(a, "Switches", 13));
    node.coins = clampByte(NodeInt(a, "Coins", 2));
    node.analog = clampByte(NodeInt(a, "Analog", 0));
    node.answers = NodeInt(a, "Answers", 1) != 0;
    node.latency = clampByte(NodeInt(a, "Latency", 0));
    node.loseAfter = NodeInt(a, "LoseAfter", -1);
    node.lostFor = NodeInt(a, "LostFor", 0);
    node.timeoutCalls = clampByte(NodeInt(a, "TimeoutCalls", 3));
    node.failEvery = NodeInt(a, "FailEvery", 0);
  }
}

IoNode* FindNode(int address) {
  BuildNodes();
  if (address < 1 || address > static_cast<int>(g.nodes.size())) return nullptr;
  return &g.nodes[static_cast<size_t>(address - 1)];
}

// Which panel player (0, 1) is wired to a node's player; -1 for none.
int WiredPanelPlayer(int address, int nodePlayer) {
  BuildNodes();
  int top = static_cast<int>(g.nodes.size());
  if (top == 0) return -1;
  // With three nodes, player 0 of node 3 is panel player 0 and player 0 of node 2 is panel player
  // 1; every other combination gives -1.
  if (address == top && nodePlayer == 0) return 0;
  if (top >= 2 && address == top - 1 && nodePlayer == 0) return 1;
  if (top == 1 && address == top && nodePlayer == 1) return 1;
  return -1;
}

// Keeps the topmost bits, since switches fill the word from bit 15 down: 13 switches give 0xFFFF
// << 3, cut to 0xFFF8. The early returns keep the shift count between 1 and 15.
uint16_t SwitchMask(int switches) {
  if (switches >= 16) return 0xFFFF;
  if (switches <= 0) return 0;
  return static_cast<uint16_t>(0xFFFFu << (16 - switches));
}

int Logged(const char* name, int r) {
  board::LogCall(name, r);
  return r;
}

// Writes a bare sync byte, then the frame with each sync or escape value replaced by the escape
// byte and the value minus one: 0xE0 becomes D0 DF and 0xD0 becomes D0 CF. Returns the escaped
// length, or -1 when `out` is too small, in which case part of it has been written.
int Escape(const uint8_t* raw, int n, uint8_t* out, int cap) {
  int k = 0;
  if (k >= cap) return -1;
  out[k++] = kSync;
  for (int i = 0; i < n; ++i) {
    if (raw[i] == kSync || raw[i] == kEscape) {
      if (k + 2 > cap) return -1;
      out[k++] = kEscape;
      out[k++] = static_cast<uint8_t>(raw[i] - 1);
    } else {
      if (k + 1 > cap) return -1;
      out[k++] = raw[i];
    }
  }
  return k;
}

// Unescapes a packet (after its sync byte) into `raw`; the length of `raw`, or -1.
int Unescape(const uint8_t* packet, int n, uint8_t* raw, int cap) {
  if (n < 1 || packet[0] != kSync) return -1;
  int k = 0;
  for (int i = 1; i < n; ++i) {
    uint8_t b = packet[i];
    if (b == kEscape) {
      // An escape byte must be followed by the byte it modifies; a packet that ends on one is
      // rejected.
      if (++i >= n) return -1;
      b = static_cast<uint8_t>(packet[i] + 1);
    }
    if (k >= cap) return -1;
    raw[k++] = b;
  }
  return k;
}

// Checks address, length and sum of an unescaped frame; the data and its length.
bool OpenFrame(const uint8_t* raw, int n, int* address, const uint8_t** data, int* dataLength) {
  if (n < 3) return false;
  int len = raw[1];
  // The length byte counts the data and the sum but not the address or itself. For 01 04 20 02 02
  // 29, len is 4, n is 6, and the data is the three bytes 20 02 02.
  if (len < 1 || 2 + len != n) return false;
  uint8_t sum = 0;
  // The sum covers address, length and data modulo 256, leaving out only the last byte, which it
  // is compared with.
  for (int i = 0; i < n - 1; ++i) sum = static_cast<uint8_t>(sum + raw[i]);
  if (sum != raw[n - 1]) return false;
  *address = raw[0];
  *data = raw + 2;
  *dataLength = len - 1;
  return true;
}

// Length of the arguments following a command code; -1 for an unknown command.
int ArgumentLength(uint8_t cmd) {
  switch (cmd) {
    case kCmdSwitches: return 2;
    case kCmdCoins: return 1;
    case kCmdAnalog: return 1;
    case kCmdCoinDecrease: return 3;
    default: return -1;
  }
}

// The I/O board answers a request: the reply payload (status byte, then per
// command its report byte and data).
std::vector<uint8_t> Execute(IoNode& node, const uint8_t* cmds, int n) {
  std::vector<uint8_t> out;
  out.push_back(1);  // packet status: normal
  const board::PanelState& panel = board::CurrentPanel();
  int i = 0;
  while (i < n) {
    uint8_t cmd = cmds[i];
    int argc = ArgumentLength(cmd);
    // Also catches a known command whose arguments run past the end, so the reads through `arg`
    // below stay inside the request. Replies already gathered for earlier commands stay in the
    // payload.
    if (argc < 0 || i + 1 + argc > n) {
      out[0] = 2;  // unknown command: the rest is not executed
      break;
    }
    const uint8_t* arg = cmds + i + 1;
    i += 1 + argc;
    switch (cmd) {
      case kCmdSwitches: {
        int players = arg[0], bytes = arg[1];
        // Thirteen switches round up to (13 + 7) / 8 = 2 bytes per player. Asking for more than
        // the node has fails this command alone; the loop goes on with the next one.
        if (players > node.players || bytes > (node.switches + 7) / 8) {
          out.push_back(kReportParamError);
          break;
        }
        out.push_back(kReportNormal);
        // The test switch shows only on the node wired to panel player 0, so with several nodes
        // just the highest address reports it.
        bool ioTest = panel.ioTest && WiredPanelPlayer(node.address, 0) == 0;
        out.push_back(ioTest ? 0x80 : 0x00);
        for (int p = 0; p < players; ++p) {
          int wired = WiredPanelPlayer(node.address, p);
          uint16_t word = wired >= 0 ? static_cast<uint16_t>(panel.word[wired] & SwitchMask(node.switches)) : 0;
          // The high byte goes out first, and a node player with no panel behind it reads as all
          // zero.
          for (int b = 0; b < bytes; ++b) out.push_back(static_cast<uint8_t>(b == 0 ? word >> 8 : b == 1 ? word & 0xFF : 0));
        }
        break;
      }
      case kCmdCoins: {
        int slots = arg[0];
        if (slots > node.coins || slots > 8) {
          out.push_back(kReportParamError);
          break;
        }
        out.push_back(kReportNormal);
        for (int s = 0; s < slots; ++s) {
          // Only 14 bits of the counter are sent; the top two bits of the first byte are left 0.
          out.push_back(static_cast<uint8_t>((node.coinCounter[s] >> 8) & 0x3F));
          out.push_back(static_cast<uint8_t>(node.coinCounter[s] & 0xFF));
        }
        break;
      }
      case kCmdAnalog: {
        int channels = arg[0];
        if (channels > node.analog) {
          out.push_back(kReportParamError);
          break;
        }
        out.push_back(kReportNormal);
        for (int c = 0; c < channels; ++c) {
          out.push_back(0);
          out.push_back(0);
        }
        break;
      }
      case kCmdCoinDecrease: {
        int slot = arg[0], amount = (arg[1] << 8) | arg[2];
        if (slot < 1 || slot > node.coins || slot > 8) {
          out.push_back(kReportParamError);
          break;
        }
        uint16_t& c = node.coinCounter[slot - 1];
        // The counter stops at 0 instead of wrapping: taking 5 from 3 leaves 0.
        c = static_cast<uint16_t>(amount >= c ? 0 : c - amount);
        out.push_back(kReportNormal);
        break;
      }
    }
  }
  return out;
}

// Decodes a reply packet against its request into the status buffer.
int DecodeReply(const uint8_t* reply, int replyLength, const uint8_t* request, uint8_t* status) {
  // Cleared first so that kStValid stays 0 on every early return, and the Ack readers then refuse
  // the buffer.
  std::memset(status, 0, kAmJvsStatusSize);
  uint8_t raw[300];
  int n = Unescape(reply, replyLength, raw, sizeof raw);
  int address = 0, payloadLength = 0;
  const uint8_t* payload = nullptr;
  if (n < 0 || !OpenFrame(raw, n, &address, &payload, &payloadLength) || address != 0 ||
      payloadLength < 1 || payloadLength - 1 > kStPayloadMax)
    return kAmJvsErrChecksum;
  // Stored before the check, so the caller can see the packet status even though the entries stay
  // invalid.
  status[kStPacketStatus] = payload[0];
  if (payload[0] != 1) return kAmJvsErrReport;
  std::memcpy(status + kStPayload, payload + 1, static_cast<size_t>(payloadLength - 1));
  const uint8_t* cmds = request + kReqCommands;
  int cmdLength = request[kReqCmdLength];
  int i = 0, at = 0, count = 0;
  const uint8_t* data = payload + 1;
  int dataLength = payloadLength - 1;
  // Walks the request and the reply side by side, because the reply does not name its commands:
  // only the request tells how long each answer is. Commands past the thirtieth get no entry.
  while (i < cmdLength && count < kStMaxEntries) {
    uint8_t cmd = cmds[i];
    int argc = ArgumentLength(cmd);
    if (argc < 0 || at >= dataLength) return kAmJvsErrReport;
    uint8_t* e = status + kStEntries + count * kStEntrySize;
    e[0] = cmd;
    e[1] = data[at];
    int len = 0;
    if (data[at] == kReportNormal) {
      // One system byte plus players times bytes. For 20 02 02 followed by 21 02, the switch
      // report is at 0 with 5 bytes from offset 1, and the coin report is at 6 with 4 bytes from
      // offset 7. A command that was not reported normal has no data, so len stays 0.
      if (cmd == kCmdSwitches) len = 1 + cmds[i + 1] * cmds[i + 2];
      else if (cmd == kCmdCoins) len = 2 * cmds[i + 1];
      else if (cmd == kCmdAnalog) len = 2 * cmds[i + 1];
    }
    if (at + 1 + len > dataLength) return kAmJvsErrReport;
    int offset = at + 1;
    e[2] = static_cast<uint8_t>(offset & 0xFF);
    e[3] = static_cast<uint8_t>(offset >> 8);
    e[4] = static_cast<uint8_t>(len & 0xFF);
    e[5] = static_cast<uint8_t>(len >> 8);
    // The request's arguments are copied in, so the Ack readers can work out player positions from
    // the status alone.
    e[6] = argc > 0 ? cmds[i + 1] : 0;
    e[7] = argc > 1 ? cmds[i + 2] : 0;
    at = offset + len;
    i += 1 + argc;
    ++count;
  }
  status[kStCount] = static_cast<uint8_t>(count);
  status[kStValid] = 1;
  return kAmJvsOk;
}

// The decoded entry of a command, or null.
const uint8_t* FindEntry(const uint8_t* status, uint8_t cmd) {
  // Returns the first match, so when a request repeats a command only its first answer can be read
  // through the Ack functions.
  if (!status || status[kStValid] != 1) return nullptr;
  int count = status[kStCount] < kStMaxEntries ? status[kStCount] : kStMaxEntries;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = status + kStEntries + i * kStEntrySize;
    if (e[0] == cmd) return e;
  }
  return nullptr;
}

// Rebuilds the offset and length stored low byte first by DecodeReply and sets `data` to the
// entry's bytes. Returns the length, or -1 when the entry would reach past the status buffer.
int EntryData(const uint8_t* status, const uint8_t* e, const uint8_t** data) {
  int offset = e[2] | (e[3] << 8), len = e[4] | (e[5] << 8);
  if (offset + len > kStPayloadMax) return -1;
  *data = status + kStPayload + offset;
  return len;
}

// Appends one encoded command to a request that is started but not finished. On overflow the
// request is left unchanged, so it can still be finished with the commands it already holds.
int AddCommand(uint8_t* request, const uint8_t* bytes, int n) {
  if (!request || !(request[kReqFlags] & kFlagStarted) || (request[kReqFlags] & kFlagFinished))
    return kAmJvsErrParam;
  int len = request[kReqCmdLength];
  if (len + n > kReqCommandsMax) return kAmJvsErrOverflow;
  std::memcpy(request + kReqCommands + len, bytes, static_cast<size_t>(n));
  request[kReqCmdLength] = static_cast<uint8_t>(len + n);
  return kAmJvsOk;
}
}  // namespace

namespace board {
void InsertCoin(int player) {
  BuildNodes();
  int top = static_cast<int>(g.nodes.size());
  if (top == 0 || player < 0 || player > 1) return;
  // Follows the same wiring as WiredPanelPlayer: the top node's first slot for player 0, and the
  // next node's first slot, or a lone node's second slot, for player 1.
  int address = top, slot = 0;
  if (player == 1) {
    if (top >= 2) address = top - 1;
    else slot = 1;
  }
  IoNode& node = g.nodes[static_cast<size_t>(address - 1)];
  // A coin for a slot the node lacks is dropped. The counter wraps from 0x3FFF to 0, matching the
  // 14 bits a reply carries.
  if (slot < node.coins && slot < 8) node.coinCounter[slot] = static_cast<uint16_t>((node.coinCounter[slot] + 1) & 0x3FFF);
}

int JvsCoinCounter(int address, int slot) {
  IoNode* node = FindNode(address);
  return node && slot >= 1 && slot <= 8 ? node->coinCounter[slot - 1] : -1;
}

int JvsExchanges(int address) {
  IoNode* node = FindNode(address);
  return node ? node->exchanges : -1;
}

// Forgets the nodes and their coins too, so the next BuildNodes reads the configuration afresh.
void ResetJvs() { g = JvsState{}; }
}  // namespace board

int amJvsInitEx(int mode) {
  int r = static_cast<int>(board::IniInt("Jvs", "InitResult", 0));
  // Saved before g is replaced, because the assignment below would destroy the nodes and their
  // counters.
  bool built = g.nodesBuilt;
  std::vector<IoNode> nodes = g.nodes;
  int count = g.nodeCount;
  g = JvsState{};
  // The I/O boards keep their coin counters while the library restarts.
  g.nodesBuilt = built;
  g.nodes = std::move(nodes);
  g.nodeCount = count;
  g.started = r == 0;
  g.setupCallsLimit = board::IniInt("Jvs", "SetupCalls", 3);
  g.setupResult = static_cast<int>(board::IniInt("Jvs", "SetupResult", 0));
  return Logged("amJvsInitEx", r);
}

// Set-up has to be run again after the next init, but the nodes and their coin counters stay.
int amJvsExit() {
  int r = g.started ? static_cast<int>(board::IniInt("Jvs", "ExitResult", 0)) : kAmJvsErrNotInit;
  g.started = false;
  g.setupDone = false;
  g.setupCalls = 0;
  return Logged("amJvsExit", r);
}

int amJvsSetupDevice() {
  if (!g.started) return Logged("amJvsSetupDevice", kAmJvsErrNotInit);
  if (g.setupDone) return Logged("amJvsSetupDevice", kAmJvsOk);
  // Counted before the comparison, so a limit of 3 gives running on calls one to three and the
  // outcome on the fourth.
  ++g.setupCalls;
  // Only the outcome is logged: a set-up that never finishes would fill the log.
  if (g.setupCallsLimit < 0 || g.setupCalls <= g.setupCallsLimit) return kAmJvsRunning;
  int r = g.setupResult;
  // A configured result of 1 means running to the caller, so it neither finishes the set-up nor
  // gets logged.
  if (r == kAmJvsRunning) return kAmJvsRunning;
  if (r == kAmJvsOk) {
    g.setupDone = true;
    BuildNodes();
  }
  return Logged("amJvsSetupDevice", r);
}

int amJvsIsSetupFinished() { return g.started && g.setupDone ? 1 : 0; }

int amJvsGetNodeCount() {
  int r = g.started && g.setupDone ? g.nodeCount : 0;
  return Logged("amJvsGetNodeCount", r);
}

int amJvsGetNodeInfo(uint8_t address, uint8_t* info) {
  if (!g.started || !g.setupDone) return Logged("amJvsGetNodeInfo", kAmJvsErrNotInit);
  if (!info || address == 0) return Logged("amJvsGetNodeInfo", kAmJvsErrParam);
  IoNode* node = FindNode(address);
  if (!node || !node->answers) return Logged("amJvsGetNodeInfo", kAmJvsErrNoNode);
  // Zeroed first so that bytes not set below read as 0; the text is limited to 100 bytes and
  // cannot reach the counts from offset 256.
  std::memset(info, 0, kAmJvsNodeInfoSize);
  std::snprintf(reinterpret_cast<char*>(info), 100, "SIMULATED I/O BOARD;NODE %d;Ver1.00", address);
  info[kAmJvsInfoPlayers] = static_cast<uint8_t>(node->players);
  info[kAmJvsInfoSwitches] = static_cast<uint8_t>(node->switches);
  info[kAmJvsInfoCoins] = static_cast<uint8_t>(node->coins);
  info[kAmJvsInfoAnalog] = static_cast<uint8_t>(node->analog);
  return Logged("amJvsGetNodeInfo", kAmJvsOk);
}

int amJvsUpdate(uint8_t* reply, uint8_t* status, uint8_t* request, int* state) {
  int dummy = 0;
  // Lets the rest of the function write the state without testing for null.
  if (!state) state = &dummy;
  if (!g.started || !g.setupDone) {
    *state = kAmJvsErrNotInit;
    return kAmJvsErrNotInit;
  }
  // Rejects a request that is not finished, and one whose exchange has already ended, so polling
  // once too often cannot run its commands again.
  if (!reply || !status || !request || (request[kReqFlags] & (kFlagFinished | kFlagDone)) != kFlagFinished) {
    *state = kAmJvsErrParam;
    return kAmJvsErrParam;
  }
  int sentNow = 1;
  // Only the first call for a request sends it: the outcome and both countdowns are fixed here and
  // stored in the buffer for the later calls.
  if (!(request[kReqFlags] & kFlagSent)) {
    sentNow = 0;
    request[kReqFlags] |= kFlagSent;
    int packetLength = request[kReqPacketLength] | (request[kReqPacketLength + 1] << 8);
    uint8_t raw[300];
    int n = Unescape(request + kReqPacket, packetLength, raw, sizeof raw);
    int address = 0, length = 0;
    const uint8_t* data = nullptr;
    IoNode* node = nullptr;
    if (n >= 0 && OpenFrame(raw, n, &address, &data, &length)) node = FindNode(address);
    // Stays in force when the frame does not open or no node has the address, so that exchange
    // times out after 3 calls.
    uint8_t outcome = kOutcomeSilent;
    uint8_t latency = 0, timeout = 3;
    if (node) {
      // k is the number of exchanges the node had seen before this one, so the first has k = 0.
      int k = node->exchanges++;
      // With loseAfter 2 and lostFor 3, exchanges k = 2, 3 and 4 get no answer and k = 5 is
      // answered again.
      bool silent = !node->answers ||
                    (node->loseAfter >= 0 && k >= node->loseAfter &&
                     (node->lostFor <= 0 || k < node->loseAfter + node->lostFor));
      // Silence wins over a checksum failure. With failEvery 3, the failing exchanges are k = 2,
      // 5, 8 and so on.
      if (silent) outcome = kOutcomeSilent;
      else if (node->failEvery > 0 && (k + 1) % node->failEvery == 0) outcome = kOutcomeBadSum;
      else outcome = kOutcomeReply;
      latency = static_cast<uint8_t>(node->latency);
      timeout = static_cast<uint8_t>(node->timeoutCalls);
    }
    request[kReqOutcome] = outcome;
    request[kReqCallsLeft] = latency;
    request[kReqTimeoutLeft] = timeout == 0 ? kForever : timeout;
  }

  // The sending call counts too: with 3 left, the first two calls report running and the third
  // times out. Reply and status are not touched on this path.
  if (request[kReqOutcome] == kOutcomeSilent) {
    uint8_t& left = request[kReqTimeoutLeft];
    if (left == kForever) {
      *state = kAmJvsRunning;
    } else if (left <= 1) {
      request[kReqFlags] |= kFlagDone;
      *state = kAmJvsErrTimeout;
    } else {
      --left;
      *state = kAmJvsRunning;
    }
    return sentNow;
  }
  // A latency of 2 gives two running calls and completes on the third; with 0 the exchange
  // completes on the call that sent it.
  if (request[kReqCallsLeft] > 0) {
    --request[kReqCallsLeft];
    *state = kAmJvsRunning;
    return sentNow;
  }
  // Set before the commands execute, so each request reaches Execute at most once and a coin
  // decrease is not applied twice.
  request[kReqFlags] |= kFlagDone;
  if (request[kReqOutcome] == kOutcomeBadSum) {
    // Wipes an older decoded reply from the buffer. The commands are not executed in this case, so
    // coin counters stay as they were.
    std::memset(status, 0, kAmJvsStatusSize);
    *state = kAmJvsErrChecksum;
    return sentNow;
  }
  IoNode* node = FindNode(request[kReqAddress]);
  if (!node) {
    *state = kAmJvsErrNoNode;
    return sentNow;
  }
  std::vector<uint8_t> payload = Execute(*node, request + kReqCommands, request[kReqCmdLength]);
  // The length byte also counts the sum, so 254 payload bytes is the limit. Such a frame has 257
  // bytes and takes at most 515 escaped, within the 770 of the reply buffer.
  if (payload.size() + 1 > 255) {
    *state = kAmJvsErrOverflow;  // more than one reply frame holds
    return sentNow;
  }
  std::vector<uint8_t> frame;
  frame.push_back(0);  // to the main board
  frame.push_back(static_cast<uint8_t>(payload.size() + 1));
  frame.insert(frame.end(), payload.begin(), payload.end());
  uint8_t sum = 0;
  for (uint8_t b : frame) sum = static_cast<uint8_t>(sum + b);
  frame.push_back(sum);
  std::memset(reply, 0, kAmJvsReplySize);
  int replyLength = Escape(frame.data(), static_cast<int>(frame.size()), reply, kAmJvsReplySize);
  *state = replyLength < 0 ? kAmJvsErrOverflow : DecodeReply(reply, replyLength, request, status);
  return sentNow;
}

int amJvspRequestStart(uint8_t* request, uint8_t address) {
  if (!request) return kAmJvsErrParam;
  // Clears the flags and countdowns of an earlier exchange, which is what makes a used buffer
  // ready again.
  std::memset(request, 0, kAmJvsRequestSize);
  request[kReqFlags] = kFlagStarted;
  request[kReqAddress] = address;
  return kAmJvsOk;
}

int amJvspAddSwInput(uint8_t* request, int players, int bytesPerPlayer) {
  // Both values travel as single bytes, so they are checked here before the casts; whether the
  // node has that many is decided when it executes the command.
  if (players < 0 || players > 255 || bytesPerPlayer < 0 || bytesPerPlayer > 255) return kAmJvsErrParam;
  uint8_t c[3] = {kCmdSwitches, static_cast<uint8_t>(players), static_cast<uint8_t>(bytesPerPlayer)};
  return AddCommand(request, c, 3);
}

int amJvspAddAnalogInput(uint8_t* request, int channels) {
  if (channels < 0 || channels > 255) return kAmJvsErrParam;
  uint8_t c[2] = {kCmdAnalog, static_cast<uint8_t>(channels)};
  return AddCommand(request, c, 2);
}

int amJvspAddCoinInput(uint8_t* request, int slots) {
  if (slots < 0 || slots > 255) return kAmJvsErrParam;
  uint8_t c[2] = {kCmdCoins, static_cast<uint8_t>(slots)};
  return AddCommand(request, c, 2);
}

int amJvspAddCoinDecrease(uint8_t* request, int slot, int amount) {
  if (slot < 0 || slot > 255 || amount < 0 || amount > 0xFFFF) return kAmJvsErrParam;
  // The amount goes high byte first: 300 is 0x012C and is sent as 01 2C.
  uint8_t c[4] = {kCmdCoinDecrease, static_cast<uint8_t>(slot), static_cast<uint8_t>(amount >> 8),
                  static_cast<uint8_t>(amount & 0xFF)};
  return AddCommand(request, c, 4);
}

int amJvspRequestFinish(uint8_t* request) {
  if (!request || !(request[kReqFlags] & kFlagStarted) || (request[kReqFlags] & kFlagFinished))
    return kAmJvsErrParam;
  int len = request[kReqCmdLength];
  uint8_t frame[kReqCommandsMax + 3];
  frame[0] = request[kReqAddress];
  // One more than the command bytes, because the length includes the sum; with 240 command bytes
  // it is 241.
  frame[1] = static_cast<uint8_t>(len + 1);
  std::memcpy(frame + 2, request + kReqCommands, static_cast<size_t>(len));
  uint8_t sum = 0;
  for (int i = 0; i < len + 2; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  frame[len + 2] = sum;
  int n = Escape(frame, len + 3, request + kReqPacket, kAmJvsRequestSize - kReqPacket);
  if (n < 0) return kAmJvsErrOverflow;
  request[kReqPacketLength] = static_cast<uint8_t>(n & 0xFF);
  request[kReqPacketLength + 1] = static_cast<uint8_t>(n >> 8);
  // Set last, so a failed Escape leaves the request unfinished and amJvsUpdate refuses it.
  request[kReqFlags] |= kFlagFinished;
  return kAmJvsOk;
}

int amJvspAckSwInput(const uint8_t* reply, const uint8_t* status, int player, int bytes, uint8_t* out) {
  if (!out || bytes < 0) return kAmJvsErrParam;
  const uint8_t* e = FindEntry(status, kCmdSwitches);
  if (!e || e[1] != kReportNormal) return kAmJvsErrReport;
  const uint8_t* data = nullptr;
  int len = EntryData(status, e, &data);
  if (len < 1) return kAmJvsErrReport;
  int players = e[6], perPlayer = e[7];
  if (player == kAmJvsSystemSwitches) {
    // The system byte is the first byte of the data, so asking for more than one byte also copies
    // player bytes after it.
    int n = bytes < len ? bytes : len;
    std::memcpy(out, data, static_cast<size_t>(n));
    return kAmJvsOk;
  }
  if (player < 0 || player >= players) return kAmJvsErrParam;
  int n = bytes < perPlayer ? bytes : perPlayer;
  // The 1 skips the system byte: with two bytes per player, player 1 starts at data + 3.
  std::memcpy(out, data + 1 + player * perPlayer, static_cast<size_t>(n));
  return kAmJvsOk;
}

int amJvspAckCoinInput(const uint8_t* reply, const uint8_t* status, int slot, uint16_t* out) {
  if (!out) return kAmJvsErrParam;
  const uint8_t* e = FindEntry(status, kCmdCoins);
  if (!e || e[1] != kReportNormal) return kAmJvsErrReport;
  const uint8_t* data = nullptr;
  int len = EntryData(status, e, &data);
  // Slot 2 needs bytes 2 and 3, so len must be at least 4. A length of -1 from EntryData fails
  // here as well.
  if (slot < 1 || 2 * slot > len) return kAmJvsErrParam;
  *out = static_cast<uint16_t>((data[2 * (slot - 1)] << 8) | data[2 * (slot - 1) + 1]);
  return kAmJvsOk;
}

int amJvspAckAnalogInput(const uint8_t* reply, const uint8_t* status, int channel, uint16_t* out) {
  if (!out) return kAmJvsErrParam;
  const uint8_t* e = FindEntry(status, kCmdAnalog);
  if (!e || e[1] != kReportNormal) return kAmJvsErrReport;
  const uint8_t* data = nullptr;
  int len = EntryData(status, e, &data);
  // The same bound as for coins with channels counted from 0: channel 1 needs a length of at least
  // 4.
  if (channel < 0 || 2 * (channel + 1) > len) return kAmJvsErrParam;
  *out = static_cast<uint16_t>((data[2 * channel] << 8) | data[2 * channel + 1]);
  return kAmJvsOk;
}
