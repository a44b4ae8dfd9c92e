#pragma once
// The editor's character data file, the "Kelvot4" container: a header, the
// non-empty patterns packed into blocks, the parts file and the sprite-cut file
// byte for byte, then the 256 pattern names. The data-only variant (".dof")
// leaves the graphics out and has a graphics name list ("_list.txt") beside it.
// The editor also keeps automatic copies of the character in the current folder.
#include <cstddef>
#include <cstdint>

#include "editor/CharacterStore.h"
#include "editor/EditorUi.h"
#include "editor/Kvt4Records.h"

namespace editor {

constexpr char kKvt4Signature[8] = "Kelvot4";
constexpr uint32_t kKvt4Version = 1;
constexpr uint32_t kKvt4NoBlock = 0xFFFFFFFF;  // pattern offset / pool offset: none
constexpr uint16_t kKvt4NoIndex = 0xFFFF;      // pool index: none
constexpr uint32_t kKvt4NameBlockSize = kPatternCount * kPatternNameSize;  // 16,384
constexpr int kKvt4StoredBoxCount = 33;        // slots 0-24 and 40-47

struct Kvt4FileHeader {
  char signature[8];  // "Kelvot4" and a NUL
  uint8_t zero8[8];
  uint32_t version;   // 1
  uint32_t partsOffset;  // = end of the last pattern block
  uint32_t partsSize;    // 0 without a parts file
  uint32_t cgOffset;     // = partsOffset + partsSize
  uint32_t cgSize;       // 0 without a sprite-cut file
  uint8_t zero36[32];
  uint32_t patternOffsets[kPatternCount];  // absolute, or kKvt4NoBlock
};

struct Kvt4BlockHead {
  uint32_t frameCount;     // 1-100
  uint32_t moveClass;
  uint32_t moveLevel;
  uint32_t boxPool;        // from the block start, or kKvt4NoBlock when empty
  uint32_t attackPool;
  uint32_t conditionPool;
  uint32_t effectPool;
  uint8_t reserved[40];
};

struct Kvt4FrameRecord {
  Kvt4Anim anim;
  Kvt4Status status;
  uint16_t attack;                        // attack pool index or kKvt4NoIndex
  uint8_t reserved102[14];
  uint16_t conditions[kConditionSlots];   // condition pool indices
  uint16_t effects[kEffectSlots];         // effect pool indices
  uint16_t boxes[kKvt4StoredBoxCount];    // box pool indices, slots kKvt4StoredBoxSlots
  uint8_t reserved214[2];
};

static_assert(sizeof(Kvt4FileHeader) == 1092);
static_assert(offsetof(Kvt4FileHeader, version) == 16);
static_assert(offsetof(Kvt4FileHeader, partsOffset) == 20);
static_assert(offsetof(Kvt4FileHeader, partsSize) == 24);
static_assert(offsetof(Kvt4FileHeader, cgOffset) == 28);
static_assert(offsetof(Kvt4FileHeader, cgSize) == 32);
static_assert(offsetof(Kvt4FileHeader, patternOffsets) == 68);
static_assert(sizeof(Kvt4BlockHead) == 68);
static_assert(offsetof(Kvt4BlockHead, boxPool) == 12);
static_assert(offsetof(Kvt4BlockHead, effectPool) == 24);
static_assert(sizeof(Kvt4FrameRecord) == 216);
static_assert(offsetof(Kvt4FrameRecord, status) == 44);
static_assert(offsetof(Kvt4FrameRecord, attack) == 100);
static_assert(offsetof(Kvt4FrameRecord, conditions) == 116);
static_assert(offsetof(Kvt4FrameRecord, effects) == 132);
static_assert(offsetof(Kvt4FrameRecord, boxes) == 148);
static_assert(offsetof(Kvt4FrameRecord, reserved214) == 214);

// The box slots a frame record stores, in pool order: 0, 1-8, 9-24, 40-47.
extern const int kKvt4StoredBoxSlots[kKvt4StoredBoxCount];

// SaveCharacterFile modes.
constexpr int kSaveWithDialog = 0;      // SAVE DATA / SAVE NOCG
constexpr int kSaveToCurrentPath = -1;  // the bulk data-only tool
constexpr int kSaveLastData = 1;        // "lastdata.dat", when the editor closes
constexpr int kSaveLastSave = 2;        // "lastsave.dat", before a save through the dialog
constexpr int kSaveLastLoad = 3;        // "lastload.dat", before a data file is loaded

// The automatic copy of a mode (1-3) and the name its older version moves to.
const char* AutomaticCopyName(int mode);
const char* AutomaticCopyOlderName(int mode);

// The whole file image of the store: header, blocks, the graphics unless
// `dataOnly`, and the name block (all zero when `releaseForm`, which also leaves
// out the patterns marked ExcludeFromRelease). False when memory cannot be had.
bool BuildCharacterImage(const CharacterStore& store, bool releaseForm, bool dataOnly,
                         HeapBlock* image);

// Writes the store. Returns 1 when written, 0 when not (after a message where the
// editor gives one). The automatic copies (modes 1-3) are always full copies,
// whatever ReleaseMode says.
int SaveCharacterFile(CharacterStore& store, UiWindow owner, int mode, bool dataOnly);

// The version of a data file's header, or -1 after a message.
int CheckCharacterHeader(const char* path, UiWindow owner);

// True when the image is a container whose header, blocks, frame records and
// referenced pool entries all lie inside it (signature "Kelvot4", version 1,
// 1-100 frames a block). Nothing is read outside [image, image + size).
bool CheckPatternBlocks(const uint8_t* image, size_t size);
// Decodes the pattern blocks into 256 records (zeroed first). False, and the
// target untouched, when CheckPatternBlocks refuses the image.
bool DecodePatternBlocks(const uint8_t* image, size_t size, Kvt4Pattern* target);

// Where a full file keeps its graphics and names; each flag tells whether that
// section lies wholly inside the image (a data-only file names graphics it does
// not hold).
struct CharacterSections {
  uint32_t partsOffset = 0, partsSize = 0;
  uint32_t cgOffset = 0, cgSize = 0;
  uint64_t namesOffset = 0;
  bool partsInside = false, cgInside = false, namesInside = false;
};
bool LocateCharacterSections(const uint8_t* image, size_t size, CharacterSections* sections);

// Loads a data file into the store. A full load also takes the graphics and
// names, sets CurrentDataPath and the window title; a data-only load replaces
// only the patterns. A file that cannot be read gives 0 quietly; a file that is
// not a well-formed container is refused with "データファイルじゃない" and nothing changes.
int LoadCharacterFile(CharacterStore& store, UiWindow owner, const char* path, bool dataOnly);
// The same over a file image already in memory (taken over by the call).
int LoadCharacterImage(CharacterStore& store, UiWindow owner, HeapBlock&& file, const char* path,
                       bool dataOnly);
// LOAD DATA (0) and LOAD DOF (1): the open dialog, the header check, the load.
int LoadCharacterWithDialog(CharacterStore& store, UiWindow owner, bool dataOnly);

// Writes the graphics name list: "PartsData" and "CgData" keys "No%04d" with the
// set and image names (image names upper-cased in place in the loaded sprite-cut
// data). Keys are added or updated; nothing in an existing list is removed.
bool WriteGraphicsList(CharacterStore& store, const char* path);

// The graphics upload run after a full load (the preview's textures). Until one
// is installed a load uploads nothing.
using UploadGraphicsFn = int (*)(CharacterStore& store);
void SetUploadGraphics(UploadGraphicsFn fn);
// Runs the installed upload (nothing without one).
void RunUploadGraphics(CharacterStore& store);

}  // namespace editor
