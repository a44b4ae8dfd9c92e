/*
 * Follows the two select cursors and keeps each side's portrait, name plate and preview figure
 * moving and drawn. UpdatePortraitSlots feeds the cursor's character and colour to
 * SetPreviewTarget, whose flags choose the path: a new colour alone is applied on the spot by
 * ApplyPreviewPalettes, while a new character frees the resources and hands the slot over by
 * clearing `shown`. The slot comes back once `loadState` reads 2. Until then its textures and sets
 * must not be touched here, so the drawing code skips it. Preview figures step and draw only while
 * `ready` is 255 and `running` is nonzero.
 */
#include "scenes/CharaSelectPortraits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CharacterDataSet.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/Kvt6Draw.h"
#include "Dxtools/TarnelFiles.h"
#include "app/SpriteTask.h"
#include "battle/CharaList.h"
#include "scenes/CharaSelectLayers.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SelectCursor.h"

PortraitSlot* PortraitSlots = nullptr;
TextureHandle NamePlateSheets[2][2] = {};

namespace {

constexpr int kPlateCount = 101;
constexpr int kPortraitLayer = 306;
constexpr int kFlashLayer = 307;
constexpr int kPlateLayer = 456;
constexpr int kPreviewLayer = 190 + 256;
constexpr int kPreviewY = 448;

// Built at compile time. Characters without a plate stay at -1, and two characters may share one:
// 1 and 51 both give plate 1, 16 and 34 both give plate 29.
struct PlateTable {
  int8_t index[kPlateCount];
  constexpr PlateTable() : index() {
    for (int i = 0; i < kPlateCount; ++i) index[i] = -1;
    for (int i = 0; i <= 15; ++i) index[i] = static_cast<int8_t>(i);
    index[16] = 29;
    for (int i = 17; i <= 20; ++i) index[i] = static_cast<int8_t>(i - 1);
    index[22] = 20;
    index[23] = 21;
    index[25] = 22;
    index[28] = 23;
    for (int i = 29; i <= 35; ++i) index[i] = static_cast<int8_t>(i - 5);
    index[51] = 1;
  }
};
constexpr PlateTable kPlates;

uint32_t Grey(int value) {
  uint32_t v = static_cast<uint32_t>(std::clamp(value, 0, 255));
  return (v << 16) | (v << 8) | v;
}

// Clamps before the conversion, since turning a negative float into an unsigned integer is
// undefined in C++. The result fills only the top byte, ready to be joined with an RGB value.
uint32_t Alpha(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f)) << 24; }

// Null when no project data is loaded for the set, which lets callers skip a character that has
// only one figure.
PreviewSet* SetWithData(PreviewBlock* block, int k) {
  PreviewSet& set = block->sets[k];
  return set.data.data ? &set : nullptr;
}

// Reads the set's data without checking it, so callers test SetWithData first. The graphic falls
// back to 0 when pattern 0 has no frame 0.
void PutCursorOnStart(PreviewBlock* block, int k) {
  PreviewCursor& c = block->cursors[k];
  c.pattern = 0;
  c.frame = 0;
  c.timer = 0;
  const Kvt6Frame* f = GetKvt6Frame(block->sets[k].data.data, 0, 0);
  c.graphic = f ? f->AFGP_number : 0;
}

void DrawPreviewSet(PreviewBlock* block, int k, int x, int side, int layer) {
  PreviewSet* set = SetWithData(block, k);
  if (!set) return;
  const PreviewCursor& pc = block->cursors[k];
  FrameCursor cursor{};
  cursor.pattern = pc.pattern;
  cursor.frame = pc.frame;
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyScaling(&m, side == 1 ? -2.0f : 2.0f, 2.0f, 1.0f);
  MultiplyTranslation(&m, static_cast<float>(x), static_cast<float>(kPreviewY), 0.0f);
  CharaFrameDraw d{};
  d.layer = layer;
  d.cursor = &cursor;
  d.mirror = side == 1;
  d.matrix = &m;
  d.data = set->data.data;
  d.sprites = set->data.sprites;
  d.parts = set->data.parts;
  d.shaderMode = PlayerSetups[side & 1].charaFilter;
  int colour = block->shownColour;
  if (colour == -1) {
    // Without a chosen colour (-1) the figure rises by 8 a frame and stops at half alpha after 16
    // frames; with a colour it reaches full alpha after 8.
    d.modulate = Alpha(std::min(8.0f * block->framesSinceChange, 128.0f)) | 0xFFFFFFu;
    d.secondColour = 0xC8C8C8u;
  } else {
    d.modulate = Alpha(std::min(255.0f / 8.0f * block->framesSinceChange, 255.0f)) | 0xFFFFFFu;
  }
  // A fading figure needs alpha blending whatever its frames ask for.
  if ((d.modulate >> 24) < 255) d.blendOverride = 1;
  // Set 1 adds 0x40 so that its keys stay apart from those of set 0, whose colours lie below 36.
  // Character 5 in colour 3 gives 0x03050000 for set 0 and 0x43050000 for set 1. The arithmetic is
  // unsigned so that colour -1 wraps in a defined way.
  uint32_t colourByte = static_cast<uint32_t>(colour) + (k == 1 ? 0x40u : 0u);
  d.cacheKeyBase = static_cast<int>((static_cast<uint32_t>(block->shownCharacter) + 256u * colourByte) * 65536u);
  DrawCharaFrame(&d);
}

}  // namespace

int GetNamePlateIndex(int character) {
  return character >= 0 && character < kPlateCount ? kPlates.index[character] : -1;
}

int HasPreviewFile(const CharaListEntry* entry, int k) {
  if (!entry) return 0;
  const char* name = k == 1 ? entry->File2 : entry->File1;
  return name[0] != '\0' && name[0] != '0' && name[0] != '1';
}

int FormatPreviewProjectPath(char* out, int capacity, const char* stem) {
  int n = std::snprintf(out, capacity, ".\\data\\_csel\\csel_%s.txt", stem);
  // snprintf returns the length the whole text needs, so a result of `capacity` or more means the
  // path was cut short.
  return n >= 0 && n < capacity;
}

int FormatPreviewPalettePath(char* out, int capacity, const char* stem) {
  int n = std::snprintf(out, capacity, ".\\data\\_csel\\%s.pal", stem);
  return n >= 0 && n < capacity;
}

// Overwrites the pointers without freeing them, so a slot that still holds resources must go
// through FreePreviewSets first. The shown character of -1 makes the next target count as the
// first one.
void InitPortraitSlot(PortraitSlot* slot, int side) {
  slot->cell = -1;
  slot->character.store(-1, std::memory_order_relaxed);
  slot->portraitsLoaded = 0;
  slot->loadState.store(0, std::memory_order_relaxed);
  slot->loadCount = 0;
  slot->slide = slot->shadow = slot->flash = 0.0f;
  std::memset(&slot->colourGrid, 0, sizeof slot->colourGrid);
  std::memset(&slot->preview, 0, sizeof slot->preview);
  slot->preview.shownCharacter = -1;
  slot->preview.shownColour = -1;
  slot->preview.ready = kPreviewReady;
  for (PreviewSet& set : slot->preview.sets) set.side = side;
  slot->portrait = nullptr;
  slot->swatches = nullptr;
  // Stored last and with release, so a thread that reads `shown` with acquire also sees the
  // relaxed stores above.
  slot->shown.store(1, std::memory_order_release);
}

// Returns what changed as flags; 0 means either no change or a block that is not ready. A change
// clears `running`, which halts and hides the figures until ApplyPreviewPalettes sets it again.
int SetPreviewTarget(int character, PreviewBlock* block, int colour) {
  if (block->ready != kPreviewReady) return 0;
  int flags = 0;
  if (character != block->shownCharacter) {
    flags = block->shownCharacter < 0 ? kPreviewCharacterChanged | kPreviewFirstCharacter : kPreviewCharacterChanged;
    block->shownCharacter = character;
    for (PreviewCursor& c : block->cursors) {
      c.pattern = 0;
      c.frame = 0;
    }
    block->framesSinceChange = 0;
  }
  if (colour != block->shownColour) {
    flags |= kPreviewColourChanged;
    block->shownColour = colour;
  }
  if (flags) {
    block->running = 0;
    block->frameCounter = 0;
  }
  return flags;
}

// A frame that does not exist leaves the cursor untouched. `force` restarts the timer even when
// the target is the current frame, which a one-frame loop needs.
void SetPreviewAnimation(int k, PreviewBlock* block, int pattern, int frame, int force) {
  if (k < 0 || k > 1 || block->ready != kPreviewReady || !SetWithData(block, k)) return;
  PreviewCursor& c = block->cursors[k];
  if (c.pattern == pattern && c.frame == frame && !force) return;
  const Kvt6Frame* f = GetKvt6Frame(block->sets[k].data.data, pattern, frame);
  if (!f) return;
  c.pattern = pattern;
  c.frame = frame;
  c.graphic = f->AFGP_number;
  c.timer = 0;
}

void StepPreviewAnimations(PreviewBlock* block) {
  ++block->frameCounter;
  if (block->ready == kPreviewReady && block->running) {
    ++block->running;
    for (int k = 0; k < 2; ++k) {
      PreviewSet* set = SetWithData(block, k);
      if (!set) continue;
      PreviewCursor& c = block->cursors[k];
      ++c.timer;
      const Kvt6Frame* f = GetKvt6Frame(set->data.data, c.pattern, c.frame);
      // The timer restarts at 0 with each new frame, so an AFDL of 3 holds the frame for three
      // steps.
      if (!f || c.timer < f->AFDL) continue;
      // AFFL picks the successor: 0 jumps to the start of pattern AFJP, 1 goes to the next frame,
      // 2 jumps to frame AFJP of the same pattern. Other values hold the frame.
      switch (f->AFFL) {
        case 0: SetPreviewAnimation(k, block, f->AFJP, 0, 1); break;
        case 1: SetPreviewAnimation(k, block, c.pattern, c.frame + 1, 1); break;
        case 2: SetPreviewAnimation(k, block, c.pattern, f->AFJP, 1); break;
        default: break;
      }
    }
  }
  ++block->framesSinceChange;
}

void ApplyPreviewPalettes(PortraitSlot* slot) {
  PreviewBlock& b = slot->preview;
  const CharaListEntry* entry = GetCharaListEntry(slot->character.load(std::memory_order_acquire));
  for (int k = 0; k < 2; ++k) {
    PreviewSet& set = b.sets[k];
    if (!HasPreviewFile(entry, k) || !set.palettes || !set.data.sprites) continue;
    // A colour the file has no palette for, -1 included, falls back to palette 0.
    int number = b.shownColour >= 0 && b.shownColour < set.paletteCount ? b.shownColour : 0;
    if (set.paletteCount <= 0) continue;
    // The palettes start 4 bytes into the file, so colour 2 is read from 4 + 2 * kPaletteBytes.
    BuildTarnelPages(set.palettes + 4 + kPaletteBytes * static_cast<size_t>(number), set.data.sprites, nullptr, 0, 1);
  }
  b.ready = kPreviewReady;
  // Only a new character rewinds the figures; a mere colour change lets the animation go on from
  // its current frame.
  if (b.changeFlags & kPreviewCharacterChanged) {
    for (int k = 0; k < 2; ++k) {
      if (SetWithData(&b, k)) PutCursorOnStart(&b, k);
    }
  }
  ++b.frameCounter;
  b.running = 1;
}

// Clears the pointers it has freed, so a second call does not free them again. With
// `keepPortraits` set, the portrait and swatch textures survive.
void FreePreviewSets(PortraitSlot* slot, int keepPortraits) {
  for (PreviewSet& set : slot->preview.sets) {
    FreeCharacterDataSet(&set.data);
    if (set.palettes) HeapFreeCounted(set.palettes);
    set.palettes = nullptr;
    set.paletteCount = 0;
  }
  if (keepPortraits) return;
  FreeTexture(slot->portrait);
  FreeTexture(slot->swatches);
  slot->portrait = nullptr;
  slot->swatches = nullptr;
}

void UpdatePortraitSlots() {
  if (!PortraitSlots || !GridVisible) return;
  for (int s = 0; s < kPortraitSlotCount; ++s) {
    PortraitSlot& slot = PortraitSlots[s];
    SelectCursor& cursor = SelectCursors[s];
    slot.flash = std::max(slot.flash - 1.0f / 30.0f, 0.0f);
    bool shown = slot.shown.load(std::memory_order_acquire) != 0;
    if (cursor.pad < 0) {
      // Written only while the slot is shown, because otherwise the loader may be working from
      // this number.
      if (shown) slot.character.store(-1, std::memory_order_release);
      continue;
    }
    if (shown) {
      // Clears the 2 left by the last load before the slot can be handed over again; a stale 2
      // would pass for a finished load.
      slot.loadState.store(0, std::memory_order_relaxed);
      // The slide takes 16 frames, and the shadow then needs 8 more, starting on the frame the
      // slide completes.
      slot.slide = std::min(slot.slide + 0.0625f, 1.0f);
      if (slot.slide >= 1.0f) slot.shadow = std::min(slot.shadow + 0.125f, 1.0f);
      StepPreviewAnimations(&slot.preview);
      int flags = SetPreviewTarget(cursor.shownCharacter, &slot.preview, cursor.colour);
      if (flags == 0) continue;
      slot.character.store(cursor.shownCharacter, std::memory_order_relaxed);
      slot.cell = cursor.cell;
      if (flags & kPreviewCharacterChanged) {
        // The first character keeps the colour and style already on the cursor; a later change
        // returns both to 0. The block still remembers the colour passed in above, so a differing
        // one shows up as a colour change after the load.
        if (!(flags & kPreviewFirstCharacter)) {
          cursor.colour = 0;
          cursor.style = 0;
        }
        ResetColourGrid(s);
        slot.slide = 0.0f;
        slot.shadow = 0.0f;
      }
      slot.preview.changeFlags = flags;
      slot.preview.framesSinceChange = 0;
      if (flags == kPreviewColourChanged) {
        ApplyPreviewPalettes(&slot);
      } else {
        // Everything is freed and reset before `shown` becomes 0, since the loader may start on
        // the slot at once. That release store also publishes the relaxed store of the character.
        FreePreviewSets(&slot, 0);
        slot.flash = 0.0f;
        slot.portraitsLoaded = 0;
        slot.shown.store(0, std::memory_order_release);
      }
    } else if (slot.loadState.load(std::memory_order_acquire) == 2) {
      ++slot.loadCount;
      slot.portraitsLoaded = 1;
      slot.shown.store(1, std::memory_order_release);
    }
  }
}

void DrawSelectPreview(int x, PreviewBlock* block, int side) {
  if (block->ready != kPreviewReady || !block->running) return;
  int tag = GetCharaTagType(block->shownCharacter);
  int dir = side == 1 ? -1 : 1;
  // A pair stands 24 pixels either side of x, mirrored for side 1. On side 0 with x = 64, tags 1
  // and 2 put set 0 at 88 and set 1 at 40; tag 3 swaps the places and lifts set 1 one layer.
  int x0 = x;
  if (tag == 1 || tag == 2) x0 = x + 24 * dir;
  else if (tag == 3) x0 = x - 24 * dir;
  DrawPreviewSet(block, 0, x0, side, kPreviewLayer);
  if (tag == 0) return;
  if (tag == 3) DrawPreviewSet(block, 1, x0 + 48 * dir, side, kPreviewLayer + 1);
  else DrawPreviewSet(block, 1, x0 - 48 * dir, side, kPreviewLayer);
}

void DrawPortraitPanels() {
  if (!PortraitSlots) return;
  for (int s = 0; s < kPortraitSlotCount; ++s) {
    PortraitSlot& slot = PortraitSlots[s];
    int character = slot.character.load(std::memory_order_acquire);
    if (character < 0) continue;
    bool shown = slot.shown.load(std::memory_order_acquire) != 0;
    // The loader owns a slot that is not shown: only a shown one is read here.
    if (!shown) continue;
    float e = CosineEase(slot.slide);
    if (slot.portraitsLoaded && slot.portrait) {
      int x = static_cast<int>(s == 0 ? -208.0f + 80.0f * e : 336.0f - 80.0f * e);
      // The negative source width starting at 512 flips the picture for side 1.
      int sx = s == 1 ? 512 : 0, sw = s == 1 ? -512 : 512;
      if (slot.shadow > 0.0f) {
        int shift = static_cast<int>(32.0f * slot.shadow) * (s == 0 ? -1 : 1);
        SubmitSprite(nullptr, slot.portrait, x + shift, -16, 512, 512, sx, 0, sw, 512, 0x80000000u, 0,
                     kPortraitLayer);
      }
      SubmitSprite(nullptr, slot.portrait, x, -16, 512, 512, sx, 0, sw, 512, Alpha(slot.slide * 255.0f) | 0xFFFFFFu,
                   Grey(static_cast<int>((1.0f - slot.slide) * 255.0f)), kPortraitLayer);
      if (slot.flash > 0.0f) {
        // The flash swells as it fades: at 0.5 it is 48 pixels larger, and moving it by half of
        // that keeps it centred on the portrait.
        int grow = static_cast<int>((1.0f - slot.flash) * 96.0f);
        SubmitSprite(nullptr, slot.portrait, x - grow / 2, -16 - grow / 2, 512 + grow, 512 + grow, sx, 0, sw, 512,
                     Alpha(slot.flash * 255.0f), 0xFFFFFFu, kFlashLayer);
      }
    }
    int p = GetNamePlateIndex(character);
    if (slot.portraitsLoaded && p >= 0) {
      // Slides from just outside the 640-pixel screen: -168 to 20 on side 0, 640 to 452 on side 1.
      int x = static_cast<int>(s == 0 ? slot.slide * 188.0f - 168.0f : 640.0f - slot.slide * 188.0f);
      // Plates run down the columns, 16 to a column here and 21 in the second sheet. Plate 29 is
      // at (168, 416) in this one and at (168, 192) in the other.
      if (TextureHandle sheet = NamePlateSheets[s][0])
        SubmitSprite(nullptr, sheet, x, 400, 168, 32, (p / 16) * 168, (p % 16) * 32, 168, 32, 0xFFFFFFFFu, 0,
                     kPlateLayer);
      if (TextureHandle sheet = NamePlateSheets[s][1])
        SubmitSprite(nullptr, sheet, x, 428, 168, 24, (p / 21) * 168, (p % 21) * 24, 168, 24, 0xFFFFFFFFu, 0,
                     kPlateLayer);
    }
    DrawSelectPreview(s == 0 ? 64 : 576, &slot.preview, s);
  }
}
