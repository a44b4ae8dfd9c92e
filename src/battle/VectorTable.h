#pragma once
// The hit-reaction vector file (".\data\vector.txt", or ".\data\old\vector.txt"):
// the vector records, the multi-step reaction rows, the hit-stop frames by attack
// level and the two air push-back distances. Read at start-up and when the options
// change the data set.
#include <cstdint>
#include <vector>

constexpr int kVectorIdLimit = 65536;  // ids 0-65535
constexpr int kReactionSteps = 5;
constexpr int kReactionNameChars = 31;
constexpr int kHitStopLevels = 7;

struct VectorRecord {
  int32_t values[4];
};

struct ReactionStep {
  int32_t vector;
  int32_t pattern;
  int32_t guardPattern;
  int32_t time;
  int32_t param;
  uint32_t flags;
};

struct ReactionRow {
  char name[32];
  int32_t stepCount;
  int32_t defaultTime;
  int32_t priority;
  int32_t downgrade;
  int32_t noKo;
  ReactionStep steps[kReactionSteps];
};

struct VectorTables {
  std::vector<VectorRecord> vectors;
  std::vector<ReactionRow> reactions;
  uint8_t hitStop[kHitStopLevels];
  int32_t airPushBack;
  int32_t pushBack98;  // 0: the general distance
};

// The loaded tables (empty before the first load).
extern VectorTables LoadedVectorTables;
extern uint8_t HitStopTable[kHitStopLevels];

// Parses a vector file's text; false (tables untouched) when it is malformed: a
// section without its END, a line short of its numbers or with a word for a number,
// a reaction header without a name, a missing hit-stop or push-back line.
bool ParseVectorTables(const char* text, VectorTables* tables);
// 1 when the tables hold the file (or the file is missing, leaving the previous
// ones); 0 when the file is refused, leaving the previous tables.
int LoadVectorTable();
void FreeVectorTable();

// Records of the loaded tables; zeros for an id outside them.
const VectorRecord& GetVectorRecord(int id);
const ReactionRow& GetReactionRow(int id);
// Step `step` (0-4) of reaction row `row` has any bit of `mask` in its flags; false
// for a step of 5 or more or a row outside the table.
bool HasVectorFlag(int row, int step, uint32_t mask);
