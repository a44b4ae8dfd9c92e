#pragma once
// The battle scene: one frame of scene 1, and what is freed when it is left.
#include <cstddef>
#include <cstdint>

// One battle frame -> 0.
int RunBattleScene();
// Frees what the battle scene loaded; run once by the scene manager the frame after
// the battle was left.
void ReleaseBattle();

extern int32_t SceneFrames;   // frames since the battle scene was entered
extern float EntryTime;
extern int32_t PhaseCounter;  // steps of a wipe, 0-16
extern int32_t PauseOwner;
extern uint8_t PauseKind;     // 0 pause menu, 1 practice menu
extern uint32_t FadeColour;   // ARGB drawn over the battle while its alpha is set
extern int32_t ViewOverride;  // non-zero: the camera is not updated
extern int32_t FighterVisible[4];

// The four fighters' battle sounds stop.
void StopFighterSounds();
// The demo's end in an attract battle.
void DrawAttractOverlay();
// The opening: the captured last screen in 48-pixel tiles shrinking by IntroFade.
void DrawIntroTiles();
// The battle phases: intro, round call, wipes and the fight.
void RunBattlePhase();
// The battle's trace line of this frame: clocks, phase, judge, each fighter's pattern,
// frame, position, life, meter and hit-stop, the pools in use, the sounds requested,
// the random draws and the last value.
int FormatBattleTrace(char* out, size_t size);
// The line of the last battle frame (also written to the trace file).
extern char BattleTraceLine[512];
// The pause, a challenger joining an arcade game, and the attract battle's end on a
// coin or a start.
void CheckBattlePause();
// 1 when the other player joined a one-player arcade game with a credit this frame
// (paid, its continue counted, the play time booked, the player playing).
int CheckNewChallenger();
// Versus with the joined challenger: the character select follows.
void EnterVersusSelect();
// The challenger check the screens call (CheckNewChallenger; tests replace it).
extern int (*NewChallengerCheck)();

#include <cstdint>
// The circuit spark's freeze (16) and flag (0), and the throw-made flag a caught
// throw sets; the button actions write them.
extern int32_t SparkFreeze;
extern int32_t SparkFlag;
extern int32_t ThrowMade;

// Set by the battle timer step when the objects advance in this frame.
extern uint8_t BattleFrameAdvanced;
// Frames the objects advanced (slow motion counts every third); the circuit gauge reads it.
extern int32_t BattleLogicFrames;
// The view edge the last horizontal clamp reached: 0 none, 1 left, 2 right.
extern uint8_t CameraEdgeReached;

// The per-frame battle timers: freeze, stops, effect timers, finish hold, slow
// motion and the round and match clocks.
void TickBattleTimers();
// Ends the battle scene by EndReason and the game mode; whether the scene changed.
int ExitBattleScene();

struct BattleObject;
// Frees a fighter an effect holds once nothing holds it and its holder stands free;
// puts a fighter stuck in an airborne reaction without motion back into a fall.
void RecoverStuckState(BattleObject* fighter);

// Camera operations.
// Zoom 1, the camera point, target and quake cleared, every fighter in focus.
void ResetCameraEffects();
// Step 0 or 1: zoom 1 or the widest view, jumping there; 0. Other steps: a jump
// without automatic zoom in the next update; step - 1.
int32_t SetCameraZoomStep(int32_t step);
// The horizontal target, kept inside the stage at the current zoom.
void ClampCameraX(int32_t x);
// The vertical target, bounded by the zoom's top limit and by the ground; the target.
int32_t ClampCameraY(int32_t y);

// Difficulty, damage, rounds to win and time speed of the coming battle, from the
// operator's settings and the game mode.
void SetMatchRules();
// The start of a battle (every round): pools, globals, the fighters at their start
// positions in their first patterns, the round clock.
void StartBattle();
// Six silent update passes that let the fighters' first frames take effect.
void SettleBattle();
// The arcade battle's talk before round 0: whether one follows, and its script path
// (false without a talk or when the path does not fit).
constexpr size_t kStoryTalkPathChars = 128;
bool HasStoryTalk();
bool BuildStoryTalkPath(char* buffer, size_t size);
// Clears the story event of the round; a battle against the story character zooms.
void ResetRoundStoryEvent();
// A fighter slot's round start position.
void SetStartPosition(int slot);
// The frames of one round clock second by TimeSpeed; the clock starts at 99 of them.
int32_t RoundClockStart();

// The object passes of a battle frame.
void RunControlPass();
void RunCollisionPass();
void RunHitPass();
void RunConditionPassFighters3();
void RunConditionPassDrawOrder0();
void RunFighterFrameEffects();
// Every active fighter that is shown, and its afterimages.
void RunDrawPass();

// The recovery choices the computer player takes in an airborne reaction (0-2 one
// kind, 3 random, 4 random half of the time, others none): 4 for every battle the
// loading scene and the attract demo set up, 0 in practice until the practice
// mode's dummy settings copy its AIR and DOWN RECOVERY rows in.
extern int32_t AirRecoveryMode;
extern int32_t DownRecoveryMode;
