#pragma once
// The character select screen's loader thread: it fills the portrait slots the
// main thread hands over (portrait, colour swatches, preview projects and palettes),
// reading pictures in 64 KiB chunks with 20 ms pauses so the main loop keeps running.
#include <atomic>
#include <cstdint>

struct PortraitSlot;

// 1 while the thread may run; passes the thread has made.
extern std::atomic<int32_t> CharaSelectLoaderRun;
extern std::atomic<int32_t> CharaSelectLoaderPasses;

// Allocates and clears both slots, loads the name plates and starts the thread
// (stopping one that still runs first).
void StartCharaSelectLoader();
// Stops and joins the thread and frees the slots and everything they hold.
void StopCharaSelectLoader();
// Clears the run flag and waits for the thread (the slots stay).
void JoinCharaSelectLoader();
// 1 while a loader thread exists.
int CharaSelectLoaderRunning();
// The thread body; returns 0.
int CharaSelectLoader();
// The thread's work on one handed-over slot of a side.
void LoadPortraitSlot(PortraitSlot* slot, int side);
