/*
 * Brings the arcade board's libraries up and down around an ArcadeContext. InitArcadeContext must
 * come first, since it marks the libraries as not started and sets the defaults that ArcadeInit
 * relies on. ArcadeInit then starts them in turn, storing a result for each and carrying on after
 * a failure; ArcadeExit closes those whose result is 0, and DestroyArcadeContext frees the JVS
 * nodes. Failures go to LogFirstError, which keeps just the first message, while RaiseArcadeError
 * sets the numbered error that ArcadeExit hands to the master library as text.
 */
#include "arcade/ArcadeLink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "arcade/Backup.h"
#include "arcade/Credits.h"
#include "board/am_backup.h"
#include "board/am_credit.h"
#include "board/am_dipsw.h"
#include "board/am_eeprom.h"
#include "board/am_hm.h"
#include "board/am_install.h"
#include "board/am_jvs.h"
#include "board/am_master.h"
#include "board/am_sram.h"
#include "board/am_sysdata.h"
#include "host/files.h"
#include "host/trace.h"

ArcadeContext* Arcade = nullptr;

namespace {
char FirstError[500];
bool FirstErrorStored = false;

// The bits that differ between two readings become the edges: going from 0011 to 0110 gives on
// 0100 and off 0001. The old value must be saved before the current one is overwritten.
void SetEdges(uint8_t* sw, uint8_t value) {
  uint8_t old = sw[kSwCurrent];
  sw[kSwPrevious] = old;
  sw[kSwCurrent] = value;
  sw[kSwOn] = static_cast<uint8_t>(value & ~old);
  sw[kSwOff] = static_cast<uint8_t>(old & ~value);
}

// Used when a reading fails: the level is kept and the edges are cleared, so an earlier press is
// not reported again.
void HoldEdges(uint8_t* sw) {
  sw[kSwPrevious] = sw[kSwCurrent];
  sw[kSwOn] = 0;
  sw[kSwOff] = 0;
}

// Runs the bus set-up to its end; a set-up that is still running after the bound
// counts as failed, so a board that never finishes cannot hang the start-up.
int SetupJvsBus() {
  AmiTimerTime start;
  amiTimerGet(&start);
  for (int calls = 1;; ++calls) {
    int r = amJvsSetupDevice();
    if (r != kAmJvsRunning) return r;
    if (calls >= kJvsSetupMaxCalls) return kAmJvsErrTimeout;
    // The clock is read on every 1024th call only, so the time limit can be overrun by up to 1023
    // calls; the call limit is checked each time.
    if ((calls & 1023) == 0) {
      AmiTimerTime now;
      amiTimerGet(&now);
      if (amiTimerDiffUs(&now, &start) > kJvsSetupMaxMicroseconds) return kAmJvsErrTimeout;
    }
  }
}

void DiscoverJvsNodes(ArcadeContext* c) {
  int count = amJvsGetNodeCount();
  if (count < 0) count = 0;
  // Addresses are single bytes. With 256 nodes the first one's address wraps to 0 and is rejected
  // below, and the rest get 255 down to 1.
  if (count > 256) count = 256;
  c->nodeCount = 0;
  if (count == 0) return;
  c->nodes = new (std::nothrow) JvsNode*[count]();
  if (!c->nodes) {
    LogFirstError("ArcadeInit: Faild to GetInfo JVSNode.\n");
    return;
  }
  for (int i = 0; i < count; ++i) {
    JvsNode* node = new (std::nothrow) JvsNode;
    if (!node) {
      LogFirstError("Faild to get JVSNodeInfo[%d]\n", i);
      break;
    }
    InitJvsNode(node);
    c->nodes[i] = node;
    // The count grows with each node stored, so DestroyArcadeContext frees exactly the nodes made
    // even when the loop ends early.
    c->nodeCount = i + 1;
    // Addresses run downwards: of three nodes, index 0 has address 3 and index 2 has address 1.
    node->address = static_cast<uint8_t>(count - i);
    if (node->address == 0) {
      LogFirstError("ArcadeInit: Faild to GetInfo JVSNode. Invalid JVS address detected.)\n");
      LogFirstError("Faild to get JVSNodeInfo[%d]\n", i);
      continue;
    }
    if (amJvsGetNodeInfo(node->address, node->info) != 0) {
      LogFirstError("ArcadeInit: Faild to GetInfo JVSNode.\n");
      LogFirstError("Faild to get JVSNodeInfo[%d]\n", i);
      continue;
    }
    // The first two nodes that gave their information serve the players. These pointers are
    // borrowed from c->nodes; a node that failed stays in the list but is never chosen.
    if (!c->playerNode[0]) c->playerNode[0] = node;
    else if (!c->playerNode[1]) c->playerNode[1] = node;
  }
}
}  // namespace

// Later messages are dropped until ClearArcadeFirstError, so the text names the first failure
// rather than its consequences. Text beyond 499 characters is cut.
void LogFirstError(const char* format, ...) {
  if (FirstErrorStored) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(FirstError, sizeof FirstError, format, args);
  va_end(args);
  FirstErrorStored = true;
}

const char* ArcadeFirstError() { return FirstErrorStored ? FirstError : ""; }

void ClearArcadeFirstError() {
  FirstError[0] = '\0';
  FirstErrorStored = false;
}

// The result points into the records themselves, so writes through it change them. Number 8 gives
// the second of the 512-byte records; 6 and numbers outside 0 to 10 give null and size 0.
uint8_t* PlatformRecord(PlatformRecords* records, int number, int* size) {
  uint8_t* bytes = nullptr;
  int n = 0;
  if (number >= 0 && number <= 3) {
    bytes = records->records0to3[number];
    n = 32;
  } else if (number == 4 || number == 5) {
    bytes = records->records4to5[number - 4];
    n = 16;
  } else if (number >= 7 && number <= 10) {
    bytes = records->records7to10[number - 7];
    n = 512;
  }
  if (size) *size = n;
  return bytes;
}

ArcadeContext* InitArcadeContext(ArcadeContext* c) {
  // Clearing the bytes frees nothing, so a context that already holds nodes must go through
  // DestroyArcadeContext first.
  std::memset(c, 0, sizeof *c);
  std::memcpy(c->gameId, "KTQW", 5);
  c->switches.result = -5;
  c->screenWidth = 640;
  c->screenHeight = 480;
  // ArcadeExit closes a library only when its result is 0, so -1 keeps it away from those never
  // started.
  c->masterResult = c->installResult = c->dipswResult = c->monitorResult = -1;
  c->eepromResult = c->sramResult = c->jvsResult = c->creditResult = -1;
  c->backupResult = kBackupNotStartedResult;
  c->temperatureUpper = 75;
  c->temperatureLower = 70;
  return c;
}

void ReadModuleDirectory(ArcadeContext* c) {
  const std::string path = host::ProgramFilePath();
  c->programDirectoryValid = 0;
  c->programDirectory[0] = '\0';
  const size_t i = path.find_last_of("/\\");
  // A path with no directory part, one directly under the root, or one too long for the field with
  // its terminator leaves the directory empty and marked invalid. For "/game/run" the separator is
  // at 5 and "/game" is kept.
  if (i == std::string::npos || i == 0 || i >= sizeof c->programDirectory) return;
  std::memcpy(c->programDirectory, path.data(), i);
  c->programDirectory[i] = '\0';
  c->programDirectoryValid = 1;
}

void ReadDipSwitches(int result, SwitchState* sw) {
  sw->result = result;
  if (result == 0) {
    uint8_t v = 0;
    if (amDipswGetData(&v) == 0) SetEdges(sw->dip, v);
    else HoldEdges(sw->dip);
    v = 0;
    if (amDipswGetPushsw(&v) == 0) SetEdges(sw->push, v);
    else HoldEdges(sw->push);
    // The start values are copies that later edge updates leave alone; ArcadeInit picks the screen
    // size from startDip.
    sw->startDip = sw->dip[kSwCurrent];
    sw->startPush = sw->push[kSwCurrent];
  }
  // The output value is recorded even when the library did not start; only the board call depends
  // on it.
  sw->output = 10;
  if (result == 0) amDipswSetOutput(10);
}

int StartHardwareMonitor(HardwareMonitorState* hm, int upper, int lower) {
  int caution = 0;
  // A failed query leaves the caution flag as it was.
  if (amHmGetCautionFlag(&caution) == 0) hm->caution = caution;
  // The board's latch is cleared; the game's copy stays set and raises 90.
  if (hm->caution) amHmResetCautionFlag();
  int r = amHmSetThreshold(upper, lower);
  if (r != 0) {
    LogFirstError("Failed to set threshold.\n");
    return r;
  }
  r = amHmSetEnable();
  if (r != 0) {
    LogFirstError("Failed to enable hardware monitor.\n");
    return r;
  }
  // Set only after the board accepted both the limits and the enabling, because
  // DisableHardwareMonitor goes by this flag. The fan reading that follows cannot fail the start.
  hm->enabled = 1;
  amHmGetFanSpeed(hm->fanReading);
  return 0;
}

// The flag is cleared whatever the board answers, so the second call, from DestroyArcadeContext
// after ArcadeExit, returns at once and does not touch the closed library.
void DisableHardwareMonitor(HardwareMonitorState* hm) {
  if (!hm->enabled) return;
  int enabled = 0;
  if (amHmIsEnable(&enabled) == 0 && enabled) amHmSetDisable();
  hm->enabled = 0;
}

// Returns 1 even when libraries fail; callers have to look at the separate results in the context.
int ArcadeInit(ArcadeContext* c) {
  amiTimerGet(&c->startTime);
  ReadModuleDirectory(c);

  c->masterResult = amMasterInit();
  if (c->masterResult != 0) {
    LogFirstError("Init: Faild to init MasterLib. (amMasterInit() Faild)\n");
    // A library that is already linked counts as started, though its message stays as the first
    // error if none came before.
    if (c->masterResult == kAmMasterAlreadyLinked) c->masterResult = 0;
  }
  if (c->masterResult == 0) {
    amMasterGetFirstApplicationStart(&c->startCount, 0);
    c->firstStart = c->startCount < 2 ? 1 : 0;
  }

  c->installResult = amInstallInit();
  if (c->installResult != 0) LogFirstError("Init: Faild to init InstallLib. (amInstallInit() Faild)\n");

  c->dipswResult = amDipswInit();
  if (c->dipswResult != 0) LogFirstError("Init: Faild to init DipswLib. (amDipswInit() Faild)\n");
  ReadDipSwitches(c->dipswResult, &c->switches);
  if (c->switches.result == 0) {
    int w = 0, h = 0;
    // Bits 4 to 6 of the start-up switches choose the resolution: 0x35 gives 3. If the query
    // fails, the 640 x 480 from InitArcadeContext stays.
    if (amSysDataGetResolution((c->switches.startDip >> 4) & 7, &w, &h) == 0) {
      c->screenWidth = w;
      c->screenHeight = h;
    }
  }

  c->eepromResult = amEepromInit();
  if (c->eepromResult != 0) LogFirstError("Init: Faild to init EEPROMLib. (amEepromInit() Faild)\n");

  c->sramResult = amSramInit();
  if (c->sramResult != 0) LogFirstError("Init: Failed to init SramLib. (amSramInit() Faild)\n");

  c->jvsResult = amJvsInitEx(2);
  if (c->jvsResult != 0) {
    LogFirstError("Init: Faild to init JVSLib. (amJvsInit() Faild)\n");
    LogFirstError("Init: Failed to init JVSLib. (amJvsSetupDevice() Faild)\n");
  } else {
    // From here the result stands for the bus set-up as well, and nodes are looked for only when
    // both steps worked.
    c->jvsResult = SetupJvsBus();
    if (c->jvsResult != 0) LogFirstError("Init: Failed to init JVSLib. (amJvsSetupDevice() Faild)\n");
    else DiscoverJvsNodes(c);
  }

  c->backupResult = amBackupInit();
  if (c->backupResult != 0) LogFirstError("Init: Faild to init BackupLib. (amBackupInit() Faild)\n");
  else LoadNonVolatileData(c);

  c->monitorResult = amHmInit();
  if (c->monitorResult != 0) {
    LogFirstError("Init: Faild to init HardwareMonitorLib. (amHmInit() Faild)\n");
  } else {
    c->hardwareMonitor.state = 0;
    amiTimerGet(&c->hardwareMonitor.lastFanRead);
    // The outcome is not stored in monitorResult: when only the start fails, the library still
    // counts as open and ArcadeExit closes it.
    StartHardwareMonitor(&c->hardwareMonitor, c->temperatureUpper, c->temperatureLower);
  }

  c->creditResult = StartCredit(c);
  return 1;
}

int ArcadeExit(ArcadeContext* c) {
  host::Trace("ArcadeExit");
  if (c->creditResult == 0 && amCreditExit() != 0) LogFirstError("Faild to amCreditExit()\n");
  if (c->backupResult == 0 && amBackupExit() != 0) LogFirstError("Faild to amBackupExit()\n\n");
  if (c->jvsResult == 0 && amJvsExit() != 0) LogFirstError("Faild to amJvsExit()\n");
  if (c->sramResult == 0 && amSramExit() != 0) LogFirstError("Faild to amSramExit()\n");
  if (c->eepromResult == 0 && amEepromExit() != 0) LogFirstError("Faild to amEepromExit()\n");
  if (c->monitorResult == 0) {
    // The monitor has to be switched off while its library is still open.
    DisableHardwareMonitor(&c->hardwareMonitor);
    if (amHmExit() != 0) LogFirstError("Faild to amHmExit()\n");
  }
  if (c->dipswResult == 0 && amDipswExit() != 0) LogFirstError("Faild to amDipswExit()\n");
  if (c->installResult == 0 && amInstallExit() != 0) LogFirstError("Failed to amInstallExit()\n");
  if (FirstErrorStored) {
    // Test runs see the kept message in the trace; nothing else shows it.
    std::string line = std::string("ArcadeFirstError ") + FirstError;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    host::Trace(line.c_str());
  }
  // The master library is closed last and receives the exit code, so without it there is nothing
  // to report to.
  if (c->masterResult != 0) return 0;
  int code = 1;
  const char* text = nullptr;
  char buffer[128];
  // A test request wins over a pending error: it exits with code 3 and no text, while an error
  // keeps code 1 and adds its text.
  if (c->testRequest) {
    code = 3;
  } else if (c->errorCode != 0) {
    std::snprintf(buffer, sizeof buffer, "%s", ErrorText(c));
    text = buffer;
  }
  if (amMasterExitA(code, text) != 0) LogFirstError("Faild to amMasterExit()\n");
  return 0;
}

void DestroyArcadeContext(ArcadeContext* c) {
  host::Trace("DestroyArcadeContext");
  if (c->nodes) {
    for (int i = 0; i < c->nodeCount; ++i) delete c->nodes[i];
    delete[] c->nodes;
  }
  c->nodes = nullptr;
  c->nodeCount = 0;
  // The player pointers referred to nodes just freed. With everything reset, a second call has
  // nothing left to free.
  c->playerNode[0] = c->playerNode[1] = nullptr;
  DisableHardwareMonitor(&c->hardwareMonitor);
}

// A later error replaces an earlier one, unlike the messages of LogFirstError.
void RaiseArcadeError(ArcadeContext* c, int code) {
  c->errorCode = code;
  c->errorFlag = 1;
}

// The text is a constant string that must not be freed. Codes 951 to 959 share one text without a
// number line, and a code not listed gives "reserved".
const char* ErrorText(const ArcadeContext* c) {
  int code = c->errorCode;
  if (code >= 951 && code <= 959) return "USB Device Not Found";
  switch (code) {
    case 0: return "ERROR 1000\nOK";
    case 90: return "ERROR 0090\nHigh CPU Temperature";
    case 91: return "ERROR 0091\nToo High CPU Temperature";
    case 901: return "ERROR 0901\nWrong Platform";
    case 902: return "ERROR 0902\nWrong System Platform";
    case 903: return "ERROR 0903\nWrong Region";
    case 904: return "ERROR 0904\n---------------------";
    case 905: return "ERROR 0905\nGraphic Function Not Found";
    case 906: return "ERROR 0906\nSound Function Not Found";
    case 907: return "ERROR 0907\nNot Enough System Memory";
    case 908: return "ERROR 0908\nNot Enough SRAM";
    case 909: return "ERROR 0909\nNot Enough Storage Device";
    case 910: return "ERROR 0910\nWrong Resolution Setting";
    case 911: return "ERROR 0911\nWrong Horizontal / Vertical Setting";
    case 950: return "ERROR 0950\nPCI Device Not Found";
    case 6401: return "ERROR 6401\nJVS I/O board is not connected to main board";
    case 6402: return "ERROR 6402\nJVS I/O board does not fulfill the game plan";
    default: return "reserved";
  }
}
