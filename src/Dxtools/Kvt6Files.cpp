/*
 * Parses a character project's ini text into lists of file names, then loads the named files into
 * a CharacterDataSet. LoadProjectFile builds the Kvt6Project, and LoadProjectData takes it through
 * the data, sprite-cut and parts steps, stopping at the first that fails. A failing step leaves
 * its message in one process-wide buffer, which threads share under a lock. BuildPageUsage works
 * later on a loaded set: it follows frames to images, images to cells and cells to pages, and
 * returns one byte per page.
 */
#include "Dxtools/Kvt6Files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/IniFile.h"
#include "Dxtools/PAniFiles.h"
#include "Dxtools/TarnelFiles.h"
#include "app/FileAccess.h"
#include "host/sync.h"

int KeepPixels = 0;

// "ProjectFile内のKVT6DATAが見つかりません" and its two siblings.
const char kProjectNoDataText[] =
    "ProjectFile\x93\xe0\x82\xcc" "KVT6DATA\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
const char kProjectNoTarnelText[] =
    "ProjectFile\x93\xe0\x82\xcc" "TARNELDATA\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
const char kProjectNoPAniText[] =
    "ProjectFile\x93\xe0\x82\xcc" "PANIDATA\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

namespace {

// The project error text. Projects load on the battle loader thread and on the
// main thread, so the text is only touched under its lock.
host::CriticalSection ErrorTextLock;
char ProjectErrorText[256];

void SetProjectErrorText(const char* text) {
  host::Lock lock(ErrorTextLock);
  // The "%s" format keeps a percent sign in the text from being read as a conversion; a text over
  // 255 bytes is cut.
  std::snprintf(ProjectErrorText, sizeof ProjectErrorText, "%s", text);
}

// Refuses a text that does not fit instead of cutting it. The NUL needs a byte too: with a
// capacity of 65, 64 characters are taken and 65 are refused. A null source gives an empty text.
bool CopyText(char* dst, size_t capacity, const char* src) {
  size_t n = src ? std::strlen(src) : 0;
  if (n >= capacity) return false;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
  return true;
}

void InitNameList(DynArray* list) {
  *list = DynArray{};
  list->elemSize = sizeof(ProjectFileName);
}

bool PushName(DynArray* list, const char* value) {
  ProjectFileName entry{};
  // A name longer than the list holds is not cut: its first characters could name
  // another file. It stays an empty entry, which loads nothing.
  if (value) {
    int length = IniValueLength(value);
    if (length <= kProjectNameChars) {
      std::memcpy(entry.name, value, static_cast<size_t>(length));
      entry.name[length] = '\0';
    }
  }
  // The entry is pushed even when it stayed empty, so only a failed allocation gives false.
  // ReadNameList needs this to keep File00 at index 0.
  return host::Succeeded(list->HeapPush(&entry));
}

// The decimal count at the start of a value, as the C run-time reads it but held
// within int; `present` false when the key is missing.
long long ReadCount(const char* value, bool* present) {
  *present = value != nullptr;
  if (!value) return 0;
  int length = IniValueLength(value);
  int i = 0;
  bool negative = false;
  // One sign at most is consumed, and reading stops at the first character that is no digit: "-3"
  // gives -3, "+12x" gives 12 and "abc" gives 0.
  if (i < length && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  long long n = 0;
  for (; i < length && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + (value[i] - '0');
    // Held on each digit, so the next multiplication by 10 cannot overflow: 99999999999 ends as
    // 2147483647.
    if (n > INT_MAX) n = INT_MAX;
  }
  return negative ? -n : n;
}

// The line after `p`'s line within the section, or null at its end.
const char* NextSectionLine(const char* p) {
  while (*p && *p != '\r') ++p;
  if (!*p) return nullptr;
  ++p;
  if (*p == '\n') ++p;
  if (!*p) return nullptr;
  p = SkipIniBlanks(p);
  // An opening bracket starts the next section, so the scan ends there as it does at the end of
  // the text.
  if (!*p || *p == '[') return nullptr;
  return p;
}

// The numbers i (1 <= i < count) for which the section has a key "File%02d".
std::vector<int> NumberedKeys(HeapIniFile* ini, const char* section, long long count) {
  // Walks the keys that are really there instead of counting up to `count`, so a huge FileNum
  // costs no more than the section's own lines.
  std::vector<int> found;
  const char* line = ini->SelectSection(section);
  while (line && (line = NextSectionLine(line)) != nullptr) {
    char key[kIniKeyChars + 1];
    if (!ExtractIniKey(line, key) || std::strncmp(key, "File", 4) != 0) continue;
    const char* digits = key + 4;
    size_t n = std::strlen(digits);
    // Ten digits at most keeps atoll well within long long.
    if (n == 0 || n > 10 || std::strspn(digits, "0123456789") != n) continue;
    long long i = std::atoll(digits);
    if (i < 1 || i >= count) continue;
    char expected[kIniKeyChars + 1];
    std::snprintf(expected, sizeof expected, "File%02d", static_cast<int>(i));
    // Building the key again accepts just the spelling ReadNameList will ask for: "File1" and
    // "File001" both read as 1 but give "File01", so they are dropped, while "File100" matches
    // itself.
    if (std::strcmp(expected, key) == 0) found.push_back(static_cast<int>(i));
  }
  std::sort(found.begin(), found.end());
  // A key written twice would otherwise push its file twice; unique only removes neighbours, hence
  // the sort before it. The sort is by number, so File100 follows File99.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// Fills a list from FileNum and File%02d; with `fallback` a missing or 0 FileNum
// takes the single File key instead. False for a negative count or when memory
// runs out.
bool ReadNameList(HeapIniFile* ini, const char* section, bool fallback, DynArray* list) {
  bool present = false;
  long long count = ReadCount(ini->GetValue(section, "FileNum"), &present);
  if (count < 0) return false;
  if (count > 0) {
    // Pushed whether or not the key exists, because the sprite-cut and parts steps load entry 0
    // and must not take a later file for it.
    if (!PushName(list, ini->GetValue(section, "File00"))) return false;
    for (int i : NumberedKeys(ini, section, count)) {
      char key[16];
      std::snprintf(key, sizeof key, "File%02d", i);
      const char* value = ini->GetValue(section, key);
      int length = value ? IniValueLength(value) : 0;
      // Later entries without a usable name leave no gap: with FileNum 3 and only File00 and
      // File02 present, the list has two entries.
      if (length == 0 || length > kProjectNameChars) continue;
      if (!PushName(list, value)) return false;
    }
    return true;
  }
  if (fallback) {
    const char* value = ini->GetValue(section, "File");
    if (value && IniValueLength(value) > 0) return PushName(list, value);
  }
  return true;
}

const ProjectFileName* ListEntry(const DynArray& list, unsigned i) { return list.As<ProjectFileName>() + i; }

// The project's folder followed by the entry's name; empty for an empty name.
std::string ProjectFilePath(const Kvt6Project* project, const ProjectFileName* entry) {
  if (!entry->name[0]) return std::string();
  char folder[kProjectPathChars + 3];
  if (!GetDirectoryPart(folder, sizeof folder, project->path)) return std::string();
  // Nothing is put between the two, so the folder text has to bring its own trailing separator.
  return std::string(folder) + entry->name;
}

}  // namespace

void GetProjectErrorText(char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return;
  host::Lock lock(ErrorTextLock);
  // Copied out under the lock instead of handing out a pointer, since another thread may rewrite
  // the text at any moment.
  std::snprintf(buffer, capacity, "%s", ProjectErrorText);
}

void ClearProjectErrorText() { SetProjectErrorText(""); }

Kvt6Project* InitProjectFile(const char* path, const char* name) {
  Kvt6Project* project = static_cast<Kvt6Project*>(HeapAllocCounted(sizeof(Kvt6Project)));
  if (!project) return nullptr;
  // The texts and lists are put in order before CopyText can fail, because FreeProjectFile
  // releases all three lists.
  project->path[0] = '\0';
  project->ProjectName[0] = '\0';
  InitNameList(&project->dataFiles);
  InitNameList(&project->tarnelFiles);
  InitNameList(&project->paniFiles);
  if (!CopyText(project->path, sizeof project->path, path) ||
      !CopyText(project->ProjectName, sizeof project->ProjectName, name)) {
    FreeProjectFile(project);
    return nullptr;
  }
  return project;
}

void FreeProjectFile(Kvt6Project* project) {
  if (!project) return;
  project->dataFiles.HeapRelease();
  project->tarnelFiles.HeapRelease();
  project->paniFiles.HeapRelease();
  HeapFreeCounted(project);
}

Kvt6Project* LoadProjectFile(const char* path) {
  if (!path || std::strlen(path) > static_cast<size_t>(kProjectPathChars)) return nullptr;
  HeapIniFile* ini = NewHeapIniFile();
  if (!ini) return nullptr;
  Kvt6Project* project = nullptr;
  if (ini->Load(path)) {
    char name[kProjectNameChars + 1] = "";
    ini->GetKeyString("System", "ProjectName", name, kProjectNameChars);
    if (!name[0]) ini->GetKeyString("Project", "File", name, kProjectNameChars);
    if (name[0]) project = InitProjectFile(path, name);
    // The first list that fails stops the reading, and whatever the earlier ones pushed is
    // released with the project.
    if (project && !(ReadNameList(ini, "DataFile", true, &project->dataFiles) &&
                     ReadNameList(ini, "TarnelFile", false, &project->tarnelFiles) &&
                     ReadNameList(ini, "PAniFile", false, &project->paniFiles))) {
      FreeProjectFile(project);
      project = nullptr;
    }
  }
  // The project holds copies of its names, so the ini text can go on success and failure alike.
  DeleteHeapIniFile(ini);
  return project;
}

// The new table is filled apart from the set and swapped in only once it has loaded, so a failure
// leaves the set's old data in place.
int LoadProjectDataFiles(const Kvt6Project* project, CharacterDataSet* set) {
  const DynArray& list = project->dataFiles;
  if (list.count == 0) return 1;
  Kvt6Data* data = NewKvt6Data();
  if (data) {
    // Sized once and never grown: `names` points into these strings, and moving them could leave
    // those pointers dangling.
    std::vector<std::string> paths(list.count);
    std::vector<const char*> names(list.count);
    for (unsigned i = 0; i < list.count; ++i) {
      paths[i] = ProjectFilePath(project, ListEntry(list, i));
      names[i] = paths[i].c_str();
    }
    // Read last-listed first: a pattern that already has frames keeps them, so the
    // last listed file that defines a pattern gives it.
    if (LoadKvt6DataFiles(names.data(), static_cast<int>(list.count), data) == 0) {
      FreeKvt6Data(data);
      data = nullptr;
    }
  }
  if (!data) {
    SetProjectErrorText(kProjectNoDataText);
    return 0;
  }
  FreeKvt6Data(set->data);
  set->data = data;
  return 1;
}

// A listed but nameless entry 0 is a failure, not an absent kind: FileNum 1 without File00 gives a
// count of 1 and an empty path, so the error text is set.
int LoadProjectTarnelFile(const Kvt6Project* project, CharacterDataSet* set) {
  if (project->tarnelFiles.count == 0) return 1;
  std::string path = ProjectFilePath(project, ListEntry(project->tarnelFiles, 0));
  TarnelImageSet* sprites = path.empty() ? nullptr : LoadTarnelFile(path.c_str(), KeepPixels);
  if (!sprites) {
    SetProjectErrorText(kProjectNoTarnelText);
    return 0;
  }
  FreeTarnelImageSet(set->sprites);
  set->sprites = sprites;
  return 1;
}

int LoadProjectPAniFile(const Kvt6Project* project, CharacterDataSet* set) {
  if (project->paniFiles.count == 0) return 1;
  std::string path = ProjectFilePath(project, ListEntry(project->paniFiles, 0));
  // Loaded before the old parts are freed, so the set keeps them when this returns null.
  PAniData* parts = path.empty() ? nullptr : LoadPAniFile(path.c_str(), KeepPixels);
  if (!parts) {
    SetProjectErrorText(kProjectNoPAniText);
    return 0;
  }
  FreePAniData(set->parts);
  set->parts = parts;
  return 1;
}

int LoadProjectData(const Kvt6Project* project, CharacterDataSet* set) {
  // This refusal leaves the error text alone, so a text from an earlier failure can still be
  // there.
  if (!project || !project->ProjectName[0] || !set) return 0;
  if (!LoadProjectDataFiles(project, set)) return 0;
  if (!LoadProjectTarnelFile(project, set)) return 0;
  if (!LoadProjectPAniFile(project, set)) return 0;
  return 1;
}

// Size 0 gives a valid buffer with null `bytes`; a null return means failure, so callers must tell
// the two apart.
SizedBuffer* NewSizedBuffer(int size) {
  if (size < 0) return nullptr;
  SizedBuffer* buffer = static_cast<SizedBuffer*>(HeapAllocCounted(sizeof(SizedBuffer)));
  if (!buffer) return nullptr;
  buffer->size = size;
  buffer->bytes = nullptr;
  if (size > 0) {
    buffer->bytes = static_cast<uint8_t*>(HeapAllocCounted(static_cast<size_t>(size)));
    if (!buffer->bytes) {
      HeapFreeCounted(buffer);
      return nullptr;
    }
    std::memset(buffer->bytes, 0, static_cast<size_t>(size));
  }
  return buffer;
}

void FreeSizedBuffer(SizedBuffer* buffer) {
  if (!buffer) return;
  if (buffer->bytes) HeapFreeCounted(buffer->bytes);
  HeapFreeCounted(buffer);
}

void MarkImagePages(TarnelImageSet* sprites, int image, uint8_t* map) {
  const TarnelImage* img = GetTarnelImage(sprites, image);
  if (!img || img->firstCell < 0 || img->cellCount <= 0) return;
  // Cut to the cell table: first cell 10 with 4 cells in a table of 12 visits cells 10 and 11.
  int end = std::min(img->firstCell + img->cellCount, sprites->cellTotal);
  for (int c = img->firstCell; c < end; ++c) {
    int page = TarnelCellPlace(sprites, sprites->cells[c]).page;
    // The map has exactly kPageUsageRoom bytes, so a page number outside it is dropped.
    if (page >= 0 && page < kPageUsageRoom) map[page] = 1;
  }
}

void CollectUsedPages(const Kvt6Data* data, TarnelImageSet* sprites, uint8_t* map) {
  if (!data || !sprites || !map) return;
  for (unsigned n = 0; n < data->patterns.count; ++n) {
    const Kvt6Pattern* p = GetKvt6Pattern(data, static_cast<int>(n));
    if (!p || (p->PFLG & 1u)) continue;
    int last = -1;  // runs of frames drawing one image mark it once
    for (unsigned i = 0; i < p->frameCount(); ++i) {
      const Kvt6Frame* f = p->frame(i);
      if (f->AFGP_kind != 0 || f->AFGP_number == last) continue;
      last = f->AFGP_number;
      MarkImagePages(sprites, f->AFGP_number, map);
    }
  }
}

SizedBuffer* BuildPageUsage(const CharacterDataSet* set) {
  if (!set || !set->data || !set->sprites) return NewSizedBuffer(0);
  // Marking uses the full room whatever the set's page count is; only the copy below is cut to
  // size.
  uint8_t map[kPageUsageRoom] = {};
  CollectUsedPages(set->data, set->sprites, map);
  // Held between 0 and the map's room: a count of 3000 gives 2048 bytes, a negative one gives 0.
  int size = std::min(std::max(set->sprites->pageCount, 0), kPageUsageRoom);
  SizedBuffer* buffer = NewSizedBuffer(size);
  if (buffer && size > 0) std::memcpy(buffer->bytes, map, static_cast<size_t>(size));
  return buffer;
}
