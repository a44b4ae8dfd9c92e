#pragma once
// Character projects: an ini file naming a character's data files, its sprite-cut
// file and its parts-animation file (relative to the project file's folder), the
// CharacterDataSet they fill, and the page-usage map of the set's sprite-cut pages.
//
// Project file sections: [System] ProjectName (or [Project] File when that is
// missing or empty); [DataFile], [TarnelFile] and [PAniFile], each FileNum and
// File00, File01, ...; [DataFile] alone falls back to one File key when FileNum is
// missing or 0. All data files go into one pattern table, the last listed first;
// only the first sprite-cut file and the first parts-animation file are loaded.
#include <cstddef>
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"

struct TarnelImageSet;
struct PAniData;

// Sprite-cut and parts-animation sets are loaded with their pixels kept when this
// is 1 (set at start-up).
extern int KeepPixels;

constexpr int kProjectPathChars = 255;  // longest project path taken
constexpr int kProjectNameChars = 64;   // longest name and file name
constexpr int kPageUsageRoom = 2048;    // pages the page-usage map has room for

// One listed file name (NUL-terminated; empty for an entry that names no file).
struct ProjectFileName {
  char name[kProjectNameChars + 1];
};

// A parsed project file. The lists hold ProjectFileName by value (heap family), in
// key order. Entry 0 of a list is always held when FileNum asks for one (empty when
// File00 is missing, empty or too long); of the later entries only those that name
// a file are held, since an empty entry adds nothing to a load.
struct Kvt6Project {
  char path[kProjectPathChars + 1];
  char ProjectName[kProjectNameChars + 1];
  DynArray dataFiles;
  DynArray tarnelFiles;
  DynArray paniFiles;
};

// One loaded character project. The set owns its members (null when none).
struct CharacterDataSet {
  Kvt6Data* data;
  TarnelImageSet* sprites;
  PAniData* parts;
};

// A byte count and that many bytes (null for 0). The page-usage map is one: byte p
// is 1 when page p of the sprite-cut set is drawn by a frame.
struct SizedBuffer {
  int size;
  uint8_t* bytes;
};

// The texts LoadProjectData leaves when a listed kind cannot be loaded (Shift-JIS).
extern const char kProjectNoDataText[];
extern const char kProjectNoTarnelText[];
extern const char kProjectNoPAniText[];

// Reads and parses a project file; null when it cannot be read, has no name, its
// path is longer than kProjectPathChars, or a FileNum is negative.
Kvt6Project* LoadProjectFile(const char* path);
// A new project with the path and name and empty lists; null when a text is too
// long or memory runs out.
Kvt6Project* InitProjectFile(const char* path, const char* name);
// Frees the lists and the project; null is ignored.
void FreeProjectFile(Kvt6Project* project);

// Fills the set from the project: data files, then the sprite-cut file, then the
// parts-animation file, stopping at the first kind that cannot be loaded. 1 on
// success; 0 for a null project or one without a name (no text), or when a listed
// kind could not be loaded (its text left as the project error text). Members
// loaded before a failure stay in the set; a member loaded anew replaces (and
// frees) the one the set held.
int LoadProjectData(const Kvt6Project* project, CharacterDataSet* set);
// The steps of LoadProjectData, each 1 when its kind loaded or is not listed.
int LoadProjectDataFiles(const Kvt6Project* project, CharacterDataSet* set);
int LoadProjectTarnelFile(const Kvt6Project* project, CharacterDataSet* set);
int LoadProjectPAniFile(const Kvt6Project* project, CharacterDataSet* set);

// The text of the last failed load of project data (empty when none failed yet),
// copied into `buffer` (NUL-terminated, cut to fit). Safe from any thread.
void GetProjectErrorText(char* buffer, size_t capacity);
void ClearProjectErrorText();

// A new buffer of `size` zero bytes; null for a negative size or when memory runs out.
SizedBuffer* NewSizedBuffer(int size);
void FreeSizedBuffer(SizedBuffer* buffer);
// The page-usage map of the set's sprite-cut pages; its size is the set's page
// count, 0 without a data table or a sprite-cut set. Null only when memory runs out.
SizedBuffer* BuildPageUsage(const CharacterDataSet* set);
// Marks (in a map of kPageUsageRoom bytes) the pages of every image that a frame of
// kind 0 draws, over the patterns whose PFLG bit 0 is clear.
void CollectUsedPages(const Kvt6Data* data, TarnelImageSet* sprites, uint8_t* map);
// Marks the pages holding the cells of image `image` (nothing for an empty slot or
// a number outside the slots).
void MarkImagePages(TarnelImageSet* sprites, int image, uint8_t* map);
