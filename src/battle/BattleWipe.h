#pragma once
// The wipes between the intros (or the talk) and the round: the picture of the
// moment the wipe began, pushed off to the right by a black panel, and the panel
// sliding off again over the new round.

// Asks the frame for a copy of this frame's picture (the freeze-frame target), which
// the wipe out from its next frame on draws.
void CaptureWipeScreen();
// The wipe after `step` steps of 64 pixels, layer 762. Out: the black panel covers
// [0, 64 x step) and the captured picture lies beside it, shifted right (black in its
// place when there is no freeze-frame target). In: the panel covers [64 x step, 640).
void DrawBattleWipe(int step, bool out);
