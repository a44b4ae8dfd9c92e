#pragma once
// Cell-texture cache.
// STAND-IN: an empty cache; the real cache replaces it.

void AgeCellTextures();
