#include "scenes/CharaSelectLayers.h"

void LoadCselBackground(int simple) {}
void TickCselBackground() {}
void DrawCselBackground() {}
void FreeCselBackground() {}
void LoadChains() {}
void TickChains() {}
void DrawChains() {}
void FreeChains() {}
