#pragma once
// The practice dummy's recording.
// STAND-IN: replaced by the dummy control, recording and playback; holds nothing.

void FreeDummyRecording();
// Starts an empty recording of the dummy's input.
void CreateDummyRecording();
