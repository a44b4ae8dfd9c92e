/*
 * Turns the text of the hit-reaction file into lookup tables and answers queries on them. The text
 * is walked twice, once to find the largest ids and once to fill tables of just that size. Parsing
 * works on a scratch copy that replaces the loaded tables only when the whole text is good. The
 * lookups read the loaded tables and give zeros or false for ids outside them.
 */
#include "battle/VectorTable.h"

#include <cstring>
#include <string>

#include "Dxtools/AppUtil.h"
#include "app/FileAccess.h"
#include "battle/BattleTables.h"
#include "battle/BattleText.h"

VectorTables LoadedVectorTables = {};
// Second copy of the hit-stop frames held in LoadedVectorTables; loading and freeing change both
// together.
uint8_t HitStopTable[kHitStopLevels] = {};

namespace {

constexpr const char* kVectorPath = ".\\data\\vector.txt";
constexpr const char* kOldVectorPath = ".\\data\\old\\vector.txt";

bool ValidId(int64_t id) { return id >= 0 && id < kVectorIdLimit; }

// Flag bit k for a non-zero k-th decimal digit from the right (k = 0 to 7).
bool ReadMask(LineCursor& line, uint32_t* flags) {
  // The word is read from its last character: "10010" has non-zero digits at k = 1 and k = 4,
  // giving 2 + 16 = 18. Digits past the eighth set no bit, but a character that is not a digit
  // still fails the word.
  std::string word;
  if (!line.Word(&word) || word.empty()) return false;
  uint32_t bits = 0;
  int k = 0;
  for (auto it = word.rbegin(); it != word.rend(); ++it, ++k) {
    if (*it < '0' || *it > '9') return false;
    if (k < 8 && *it != '0') bits |= 1u << k;
  }
  *flags = bits;
  return true;
}

// One walk over the text: the first pass (fill false) only finds the largest ids,
// the second fills the sized tables.
bool Walk(const char* text, VectorTables* tables, bool fill, int64_t* maxVector, int64_t* maxReaction) {
  LineCursor line(text);
  // Vector section.
  for (;;) {
    if (!line.NextLine()) return false;
    if (line.LineStartsWith("END")) break;
    int64_t id = 0;
    int32_t values[4];
    if (!line.Int(&id)) return false;
    for (int32_t& v : values) {
      if (!line.Int32(&v)) return false;
    }
    // The id is tested after the numbers are read, so a line with an id out of range is skipped
    // but must still be well formed. A repeated id overwrites the earlier record.
    if (!ValidId(id)) continue;
    if (id > *maxVector) *maxVector = id;
    if (fill) std::memcpy(tables->vectors[id].values, values, sizeof values);
  }
  // Reaction section.
  for (;;) {
    if (!line.NextLine()) return false;
    if (line.LineStartsWith("END")) break;
    int64_t id = 0;
    std::string name;
    int32_t count = 0;
    int32_t head[4];
    if (!line.Int(&id) || !line.Word(&name) || !line.Int32(&count)) return false;
    for (int32_t& h : head) {
      if (!line.Int32(&h)) return false;
    }
    ReactionRow row = {};
    std::strncpy(row.name, name.c_str(), kReactionNameChars);
    row.stepCount = count;
    row.defaultTime = head[0];
    row.priority = head[1];
    row.downgrade = head[2];
    row.noKo = head[3];
    for (int32_t s = 0; s < count; ++s) {
      ReactionStep step = {};
      if (!line.NextLine() || line.LineStartsWith("END")) return false;
      if (!line.Int32(&step.vector) || !line.Int32(&step.pattern) || !line.Int32(&step.guardPattern) ||
          !line.Int32(&step.time) || !line.Int32(&step.param) || !ReadMask(line, &step.flags)) {
        return false;
      }
      // Steps past the fifth are parsed and dropped, which keeps the cursor in place for the next
      // reaction header.
      if (s < kReactionSteps) row.steps[s] = step;
    }
    if (!ValidId(id)) continue;
    if (id > *maxReaction) *maxReaction = id;
    if (fill) tables->reactions[id] = row;
  }
  // Hit-stop frames and the two push-back distances.
  if (!line.NextLine()) return false;
  for (uint8_t& frames : tables->hitStop) {
    int32_t v = 0;
    if (!line.Int32(&v)) return false;
    frames = static_cast<uint8_t>(v);
  }
  if (!line.NextLine() || !line.Int32(&tables->airPushBack)) return false;
  if (!line.NextLine() || !line.Int32(&tables->pushBack98)) return false;
  return true;
}

}  // namespace

bool ParseVectorTables(const char* text, VectorTables* tables) {
  if (!text || !tables) return false;
  VectorTables scratch = {};
  int64_t maxVector = -1, maxReaction = -1;
  if (!Walk(text, &scratch, false, &maxVector, &maxReaction)) return false;
  // Sizes are the largest id plus one, so ids 0, 3 and 7 give eight records with zeros in the
  // gaps. With no valid id the maximum stays -1 and the table is empty.
  scratch.vectors.assign(static_cast<size_t>(maxVector + 1), VectorRecord{});
  scratch.reactions.assign(static_cast<size_t>(maxReaction + 1), ReactionRow{});
  if (!Walk(text, &scratch, true, &maxVector, &maxReaction)) return false;
  *tables = std::move(scratch);
  return true;
}

int LoadVectorTable() {
  uint8_t* text = LoadWholeFile(UseOldCharaData() ? kOldVectorPath : kVectorPath);
  if (!text) return 1;
  VectorTables tables;
  bool parsed = ParseVectorTables(reinterpret_cast<const char*>(text), &tables);
  // The tables hold their own copies, so the text can go before the result is looked at.
  HeapFreeCounted(text);
  if (!parsed) return 0;
  LoadedVectorTables = std::move(tables);
  std::memcpy(HitStopTable, LoadedVectorTables.hitStop, sizeof HitStopTable);
  return 1;
}

void FreeVectorTable() {
  LoadedVectorTables = VectorTables{};
  std::memset(HitStopTable, 0, sizeof HitStopTable);
}

// The reference points into the loaded table, so it must not be kept across a load or a free.
const VectorRecord& GetVectorRecord(int id) {
  static const VectorRecord kZero = {};
  const auto& v = LoadedVectorTables.vectors;
  return id >= 0 && static_cast<size_t>(id) < v.size() ? v[id] : kZero;
}

const ReactionRow& GetReactionRow(int id) {
  static const ReactionRow kZero = {};
  const auto& r = LoadedVectorTables.reactions;
  return id >= 0 && static_cast<size_t>(id) < r.size() ? r[id] : kZero;
}

bool HasVectorFlag(int row, int step, uint32_t mask) {
  if (step < 0 || step >= kReactionSteps) return false;
  const auto& r = LoadedVectorTables.reactions;
  if (row < 0 || static_cast<size_t>(row) >= r.size()) return false;
  return (r[row].steps[step].flags & mask) != 0;
}
