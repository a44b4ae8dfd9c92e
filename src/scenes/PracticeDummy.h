#pragma once
// The practice dummy's recording.
// STAND-IN: replaced by the dummy control, recording and playback; holds nothing.

void FreeDummyRecording();
