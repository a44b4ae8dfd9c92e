#pragma once
// The screens' records the battle reads and writes: each side's arcade run with
// ArcadeProgress.h, the practice records with Practice.h, the HUD's hit messages and
// life flash with ComboDisplay.h, the winner banner's figures with Banners.h, the
// story view shake with StoryPlayer.h.
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/ComboDisplay.h"
#include "scenes/Practice.h"
