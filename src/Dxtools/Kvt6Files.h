#pragma once
// Character data and project files.
// STAND-IN: only the keep-pixels setting; the real loaders replace it.

extern int KeepPixels;
