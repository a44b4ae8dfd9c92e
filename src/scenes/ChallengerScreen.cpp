#include "scenes/ChallengerScreen.h"

void LoadChallengerScreen() {}
void FreeChallengerScreen() {}
void LoadContinueScreen() {}
void FreeContinueScreen() {}
