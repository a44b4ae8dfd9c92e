#include "screens/ScreenData.h"

#include <cstdio>
#include <map>
#include <string>

#include "screens/Catalogue.h"
#include "screens/FontFiles.h"
#include "screens/SheetKit.h"
#include "screens/Stages.h"
#include "screens/StoryTables.h"

namespace sampledata {

namespace {

// FNV-1a: a salt from a path that is the same on every machine.
uint64_t PathSalt(const std::string& path) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : path) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

using screens::kit::Bytes;
using screens::kit::Put;

bool WriteFonts(const FileSink& sink, screens::Faces* faces) {
  if (!Put(sink, ".\\fontl.fnt", screens::MakeBitmapFont(faces->japanese.get(), 24, 4))) return false;
  if (!Put(sink, ".\\fonts.fnt", screens::MakeBitmapFont(faces->japanese.get(), 12, 2))) return false;
  if (!Put(sink, ".\\font.fnt", screens::MakeBitmapFont(faces->japanese.get(), 16, 2))) return false;
  std::vector<testsupport::SysFontPlan> plans;
  // 32-texel cells, 16 to a row: the name entry also cuts letters from these
  // pictures by cell, and its end and back marks lie in the cells of 0x84 and 0x85.
  const std::map<int, std::string> marks = {{0x84, "\xE2\x86\xB5"}, {0x85, "\xE2\x86\x90"}};
  for (int n = 0; n < 2; ++n) {
    screens::SystemFont font = screens::MakeSystemFont(faces->latin.get(), 32, 32, 16, marks);
    char path[64];
    std::snprintf(path, sizeof path, ".\\grp\\system\\DBGFNT%02d.png", n);
    if (!Put(sink, path, testsupport::WritePng(font.picture, testsupport::PngKind::Rgba))) return false;
    plans.push_back(font.plan);
  }
  return Put(sink, ".\\_sysfont.ini", Bytes(testsupport::WriteSysFontIni(plans)));
}

bool WritePictures(const FileSink& sink, screens::PaintContext* context, SampleRandom rng) {
  std::vector<screens::PictureEntry> entries = screens::ScreenPictureCatalogue();
  std::vector<screens::PictureEntry> characters = screens::CharacterPictureCatalogue();
  entries.insert(entries.end(), characters.begin(), characters.end());
  // Characters that share a body share most pictures: an entry drawn like an
  // earlier one (same size, form and elements) takes that one's bytes.
  std::map<std::string, std::vector<screens::PictureFile>> drawn;
  for (const screens::PictureEntry& entry : entries) {
    const std::string look = screens::EntryLook(entry);
    auto it = drawn.find(look);
    if (it == drawn.end()) {
      SampleRandom local = rng.Fork(PathSalt(entry.path));
      screens::Picture picture = screens::PaintEntry(entry, context, &local);
      it = drawn.emplace(look, screens::EncodeEntry(entry, picture)).first;
    }
    std::vector<screens::PictureFile> files = it->second;
    const std::vector<screens::PictureFile> named = screens::EncodeNames(entry);
    for (size_t i = 0; i < files.size() && i < named.size(); ++i)
      if (!Put(sink, named[i].path, std::move(files[i].bytes))) return false;
  }
  return true;
}
}  // namespace

bool WriteScreenData(const FileSink& sink, SampleRandom rng) {
  screens::Faces faces;
  std::string error;
  if (!faces.Open(&error)) {
    std::fprintf(stderr, "sample data: %s\n", error.c_str());
    return false;
  }
  if (!WriteFonts(sink, &faces)) return false;
  const FigureCast cast(rng);
  screens::PaintContext context(&faces, &cast);
  if (!WritePictures(sink, &context, rng.Fork(1))) return false;
  if (!screens::WriteStages(sink, &faces, rng.Fork(2))) return false;
  return screens::WriteStoryTables(sink, rng.Fork(3));
}

}  // namespace sampledata
