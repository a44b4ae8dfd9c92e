#pragma once
// The sample cast: six articulated fighters (bones carrying shaded shapes) and the
// character-list entries that wear them. The fighter data, the select previews and
// the screens' portraits all draw the figures through this header, so a character
// looks the same everywhere.
#include <cstdint>
#include <string>
#include <vector>

#include "SampleOutput.h"

namespace sampledata {

// Poses a figure can be drawn in. `phase` (0 to 1) moves through a cyclic or
// one-shot pose (a walk cycle, the swing of an attack).
enum class FigurePose {
  Stand,
  Walk,
  Crouch,
  Jump,
  Attack,   // a standing punch or kick, striking limb stretched at phase 0.5
  Low,      // a crouching attack
  Hit,      // recoiling from a hit
  Down,     // lying on the ground
  Win,      // the victory pose
  Guard,
  Throw,
  Cast,     // throwing a projectile / charging power
  Portrait  // head and shoulders, facing right, for pictures and plates
};

// One character-list entry.
struct CastEntry {
  int number = 0;    // the character number of the list ("CharaNo_%03d")
  std::string name;  // its Name key (unique)
  int fighter = 0;   // which body (0 to FighterCount() - 1) it wears
};

// A colour material of a figure (skin, cloth, metal...): its ramp runs from
// dark to light around the base colour.
struct FigureMaterial {
  std::string name;
  uint8_t r = 0, g = 0, b = 0;
};

struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top-down, 4 bytes a pixel (red, green, blue, alpha)
};

class FigureCast {
 public:
  // The colours of palettes 1 to 35 are drawn from `root` (the generator's root
  // stream, which WriteScreenData also receives), so every part of one tree sees
  // the same cast; palette 0 is each fighter's own look and never changes.
  explicit FigureCast(SampleRandom root);

  static int FighterCount();     // 6
  static int PaletteCount();     // 36
  // Every character number the character list offers (grid, hidden, boss and the
  // others), in rising order.
  static const std::vector<CastEntry>& Entries();
  // The data-file stem and the display name of a body.
  static std::string FighterStem(int fighter);
  static std::string FighterName(int fighter);

  // The materials of a fighter in a palette (0 to 35).
  std::vector<FigureMaterial> Materials(int fighter, int palette) const;
  // The 256-entry palette ({red, green, blue, 0} entries, 1024 bytes) of a fighter
  // in a palette: index 0 clear, 1 the outline, then one shaded ramp per material.
  std::vector<uint8_t> Palette(int fighter, int palette) const;

  // The figure in a pose, fitted into a width x height picture: feet on the bottom
  // edge, centred, facing right, transparent background (Portrait: head and
  // shoulders filling the picture).
  RgbaPicture Render(int fighter, FigurePose pose, int palette, int width, int height, float phase = 0.0f) const;

 private:
  SampleRandom random_;
};

}  // namespace sampledata
