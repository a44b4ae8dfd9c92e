#pragma once
// Each side's run through the arcade course: its story battle table, how far it has
// come, its last pick and the run's counters; and the start of a run's opening and
// ending story texts.
#include <cstddef>
#include <cstdint>

// One battle of a story battle table.
struct StoryBattleRow {
  int32_t opponent;     // character number of the computer opponent
  int32_t partners[3];  // 255 when empty; the first is the opponent's partner
  int32_t stage;        // 0: the opponent's default stage
  int32_t extra1;
  int32_t flags;        // bit 0 marked on the route map; bits 1, 2 read by the round judge
  int32_t talk;         // -1 no talk, 0 the talk file without suffix, n with "_n"
  int32_t extra2;
};
static_assert(sizeof(StoryBattleRow) == 36, "a story battle row is nine 32-bit values");

constexpr int kStoryBattleRows = 128;
constexpr int kMaxStoryBattles = 16;
constexpr int kQuoteUsageSlots = 100;
// The character whose runs play the Ex story about half of the time.
constexpr int kExStoryCharacter = 20;

struct ArcadeProgress {
  int32_t stageIndex;   // the side's current battle in battleTable
  int32_t battleCount;  // rows in use, 0-16
  int32_t exVariant;    // 1: the Ex table, start, ending and talk texts
  StoryBattleRow battleTable[kStoryBattleRows];
  int32_t challengerShown;
  int32_t specialFinishTotal;
  int32_t spare;
  int32_t judgeWins;    // the round judge's perfect count
  int32_t judgeOthers;  // the round judge's loss count
  int32_t battleTime;   // play frames of the run
  int32_t winStreak;    // versus wins in a row, up to 99
  int32_t pauseCycle;   // 0-7
  int32_t openingShown;
  int32_t storedCharacter;  // last committed pick, -1 none
  int32_t storedPalette;
  int32_t storedStyle;
  uint8_t QuoteUsageCounts[kQuoteUsageSlots];
};

// Side 0 and side 1.
extern ArcadeProgress SideArcadeProgress[2];

// The story text about to run.
constexpr int32_t kStoryNone = 0;
constexpr int32_t kStoryEnding = 1;
constexpr int32_t kStoryOpening = 255;
extern int32_t StoryKind;

// Clears the run: every counter and flag 0, storedCharacter -1; the table keeps its rows.
void ResetArcadeProgress(ArcadeProgress* record);
// Empties the battle table: every row zero with opponent and partners 255, no battles.
void ClearStoryBattleTable(ArcadeProgress* record);
// Both records as at program start: reset, tables cleared.
void InitArcadeProgress();
// 1 once the side's stage index has reached a non-zero battle count.
int ArcadeRunFinished(const ArcadeProgress& record);

// Starts a new run for a side: reset, the Ex choice, a random story table, the
// side's battle record cleared.
void ResetSideProgress(int side);

// ".\story\battle\<Name>[Ex]_start.txt" or "_ending.txt"; the name is cut at 32
// characters. 0 when it does not fit.
int BuildStoryTextPath(char* out, size_t capacity, const char* name, int ex, int ending);
// Loads and starts the story text of `name` (Ex form by the human side's record)
// -> 1 when it loaded.
int StartStoryText(const char* name, int ending);
// The human side's opening: Story (StoryKind 255) when its text loads, else the route
// map.
void StartStoryOpening();
// The human side's ending: Story (StoryKind 1) when its text loads, else nothing.
void StartStoryEnding();

// The battle-table menu of the character select screen (nothing opens it) -> 0, or
// 1 start message, 2 ending message, 3 a battle chosen.
int RunBattleTableMenu();
