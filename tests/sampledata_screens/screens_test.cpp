// The screens' sample data, written once into a scratch folder and read back through
// the game's own loaders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Dxtools/IniFile.h"
#include "Dxtools/TarnelFiles.h"
#include "app/BitmapFont.h"
#include "app/TextureFiles.h"
#include "host/files.h"
#include "movie/media_source.h"
#include "Figures.h"
#include "formats/battle_tables_writer.h"
#include "formats/stage_dat_writer.h"
#include "formats/sysfont_writer.h"
#include "screens/Catalogue.h"
#include "screens/FontFiles.h"
#include "screens/ScreenData.h"
#include "screens/Stages.h"
#include "screens/StoryTables.h"
#include "support/gfx_images.h"
#include "support/test_env.h"

namespace {

using sampledata::screens::PictureEntry;

// The path as written into the scratch folder.
std::string Native(std::string path) {
  // Backslashes are turned first, so the check for a leading "./" also catches ".\":
  // ".\Bg\BgList.ini" becomes "Bg/BgList.ini". Letter case is kept, because the tree is read back
  // under the written spelling.
  for (char& c : path) c = c == '\\' ? '/' : c;
  if (path.rfind("./", 0) == 0) path = path.substr(2);
  return path;
}

// The key that tells whether two paths name one file when case is ignored: ".\Bg\BgList.ini" and
// "bg/bglist.ini" both give "bg/bglist.ini". The cast to unsigned char matters, since tolower is
// undefined for a negative char, which bytes above 0x7F can be.
std::string Folded(std::string path) {
  for (char& c : path) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (path.rfind("./", 0) == 0) path = path.substr(2);
  return path;
}

// One tree for every test process of a build: the first process writes it under
// the build folder (keyed by this program's file, so a rebuild writes it anew) while
// holding a lock; the others wait and read it.
class ScreenSet : public ::testing::Test {
 public:
  // The outcome travels through files, not memory: the process that writes the tree may not be the
  // one that runs a given test, so ok_ and clash_ are read back from .done and .clashes either
  // way.
  static void SetUpTestSuite() {
    struct stat self {};
    ASSERT_EQ(stat("/proc/self/exe", &self), 0);
    const std::string base = testsupport::BinaryDir() + "/sampledata_screens_tree";
    // Size and modification time of the running program name the folder: 5000 bytes and time 1700
    // end it in "_5000_1700". A rebuilt program thus looks for another folder and does not read an
    // older tree.
    dir_ = base + "_" + std::to_string(self.st_size) + "_" + std::to_string(self.st_mtime);
    int lock = open((base + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(lock, 0);
    // Waits here while another process holds the lock. The kernel drops the lock if its holder
    // dies, so a crashed writer does not block the next run.
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const std::string done = dir_ + "/.done";
    // Empty content means that the tree is not finished. The marker is written last, so a run
    // stopped halfway leaves none and the next process starts the tree again.
    if (testsupport::ReadFile(done).empty()) {
      std::error_code ec;
      // Clears the trees of other builds and a half-written one of this build. The prefix ends in
      // an underscore, so the lock file, "sampledata_screens_tree.lock", does not match and stays
      // in place while it is held.
      for (const auto& old : std::filesystem::directory_iterator(testsupport::BinaryDir(), ec))
        if (old.path().filename().string().rfind("sampledata_screens_tree_", 0) == 0) std::filesystem::remove_all(old.path(), ec);
      std::map<std::string, std::string> files;  // folded path -> path as written
      std::string clashes;
      sampledata::FileSink sink = [&](const std::string& gamePath, std::vector<uint8_t> bytes) {
        // emplace keeps the first path for a folded key. A second file on that key is refused and
        // noted, even when its spelling is identical, so it cannot overwrite the first one unseen.
        auto [it, fresh] = files.emplace(Folded(gamePath), gamePath);
        if (!fresh) {
          clashes += gamePath + " folds onto " + it->second + "\n";
          return false;
        }
        return testsupport::WriteFile(dir_ + "/" + Native(gamePath), bytes);
      };
      const bool ok = sampledata::WriteScreenData(sink, sampledata::SampleRandom(7));
      // Written before the marker, because a process that finds the marker goes straight on to
      // read this list.
      testsupport::WriteFile(dir_ + "/.clashes", clashes);
      // A failure is recorded too. "failed" is not empty, so the other processes do not repeat the
      // writing; they stop in SetUp with the clash list as the message.
      testsupport::WriteFile(done, std::string(ok ? "ok" : "failed"));
    }
    flock(lock, LOCK_UN);
    close(lock);
    ok_ = testsupport::ReadFile(done) == "ok";
    clash_ = testsupport::ReadFile(dir_ + "/.clashes");
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(ok_) << clash_;
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    // The loaders are given paths relative to the set's root, such as ".\fontl.fnt", so each test
    // has to run inside the tree. The folder it came from is saved first for TearDown to return
    // to.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(chdir(cwd_), 0); }

  // Filled once by SetUpTestSuite and shared by the tests of the suite; the tests only read them.
  static inline std::string dir_;
  static inline std::string clash_;
  static inline bool ok_ = false;
  char cwd_[4096] = {};
};

// Picks the game loader that fits how the entry was written. The test for a separate mask file
// must come first, because the next line takes the remaining masked entries, whose mask comes from
// the picture itself (flag 1 instead of 0). Forms other than the two bitmap ones go through the
// general texture loader.
bool LoadEntryImage(const PictureEntry& e, gfxx::Image* image) {
  if (e.form == sampledata::screens::FileForm::BmpMasked && !e.maskPath.empty())
    return LoadTexturePairImage(e.maskPath.c_str(), e.path.c_str(), 32, image) != 0;
  if (e.form == sampledata::screens::FileForm::BmpMasked)
    return LoadTextureWithMaskImage(e.path.c_str(), 1, 32, image) != 0;
  if (e.form == sampledata::screens::FileForm::Bmp) return LoadTextureWithMaskImage(e.path.c_str(), 0, 32, image) != 0;
  return LoadTextureFileImage(0, 0, e.path.c_str(), image) != 0;
}

// A pixel counts as visible when it is not clear and not black.
bool Visible(const gfxx::Image& image, int x, int y) {
  // A point outside the picture counts as not visible, so a rectangle that sticks out is scanned
  // without reading past the rows. The four-byte step below needs a 32-bit picture, so callers
  // convert to A8R8G8B8 first.
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
  const uint8_t* px = image.Row(y) + 4 * x;  // B G R A
  return px[3] != 0 && (px[0] | px[1] | px[2]) != 0;
}

// Each entry is read through its loader, brought to 32 bits, and then checked twice: the picture
// must reach as far as its outermost element, and each element's box must hold at least one
// visible pixel.
TEST_F(ScreenSet, EveryCataloguedPictureLoadsAndShowsEverySampledRectangle) {
  std::vector<PictureEntry> all = sampledata::screens::ScreenPictureCatalogue();
  for (auto& e : sampledata::screens::CharacterPictureCatalogue()) all.push_back(e);
  // Files of equal bytes drawn with equal elements decode alike: each is checked once.
  std::set<std::string> checked;
  for (const PictureEntry& e : all) {
    SCOPED_TRACE(e.path);
    // The key joins the entry's look with a hash of every file it is encoded into, so a picture is
    // skipped only if both the drawn elements and the file contents match an earlier one. The
    // files are read before the skip, so a missing or empty one is still reported.
    std::string key = sampledata::screens::EntryLook(e);
    for (const auto& file : sampledata::screens::EncodeNames(e)) {
      const std::string bytes = testsupport::ReadFile(Native(file.path));
      ASSERT_FALSE(bytes.empty()) << file.path;
      key += "#" + std::to_string(std::hash<std::string>{}(bytes));
    }
    if (!checked.insert(key).second) continue;
    gfxx::Image image;
    ASSERT_TRUE(LoadEntryImage(e, &image));
    gfxx::Image argb;
    // The loader may hand back another pixel format, while Visible reads four bytes per pixel in B
    // G R A order.
    ASSERT_TRUE(argb.Allocate(gfxx::Format::A8R8G8B8, image.width, image.height));
    ASSERT_TRUE(gfxx::CopySurface(image.View(), argb.View()));
    image = std::move(argb);
    // The farthest right and bottom edges of the boxes: one at x 100 with width 28 asks for a
    // picture at least 128 wide.
    int right = 0, bottom = 0;
    for (const auto& el : e.elements) {
      right = std::max(right, el.box.x + el.box.w);
      bottom = std::max(bottom, el.box.y + el.box.h);
    }
    EXPECT_GE(image.width, right);
    EXPECT_GE(image.height, bottom);
    for (const auto& el : e.elements) {
      // The scan ends at the first visible pixel. A box of zero width or height has no pixel to
      // find and so fails.
      bool seen = false;
      for (int y = el.box.y; y < el.box.y + el.box.h && !seen; ++y)
        for (int x = el.box.x; x < el.box.x + el.box.w && !seen; ++x) seen = Visible(image, x, y);
      EXPECT_TRUE(seen) << "nothing visible at (" << el.box.x << ", " << el.box.y << ", " << el.box.w << " x "
                        << el.box.h << ") " << el.text;
    }
  }
}

// Compares the list gathered while the tree was written, possibly by another process, so an empty
// string means that no file was refused.
TEST_F(ScreenSet, NoTwoPathsDifferOnlyInCase) { EXPECT_EQ(clash_, ""); }

// For each of the three fonts the header is checked first, then every listed code is looked up,
// its glyph data is bounds-checked and tested for ink, and the glyph is drawn by the game's
// writer.
TEST_F(ScreenSet, BitmapFontsMapAndHoldEveryCharacterOfTheirRange) {
  struct Case {
    const char* path;
    int cell;
    int bits;
  };
  const Case cases[] = {{".\\fontl.fnt", 24, 4}, {".\\fonts.fnt", 12, 2}, {".\\font.fnt", 16, 2}};
  const auto& codes = sampledata::screens::FontCodes();
  // The ranges: symbols and kana (0x81-0x84) and the level-1 kanji (0x889F-0x9872).
  ASSERT_GT(codes.size(), 3400u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    size_t size = 0;
    uint8_t* bytes = LoadWholeFile(c.path, &size);
    ASSERT_NE(bytes, nullptr);
    BitmapFont font;
    ASSERT_NE(MapBitmapFont(bytes, size, &font), 0);
    EXPECT_EQ(font.glyphWidth, c.cell);
    EXPECT_EQ(font.glyphHeight, c.cell);
    EXPECT_EQ(font.bitsPerPixel, c.bits);
    // Rows times bytes per row. A 24-pixel cell at two pixels per byte takes 24 x 12 = 288 bytes;
    // a 12-pixel one at four pixels per byte takes 12 x 3 = 36.
    const size_t glyphBytes = static_cast<size_t>(c.cell) * (c.cell / font.pixelsPerByte);
    int blank = 0;
    for (const auto& fc : codes) {
      int g = FontGlyphNumber(&font, fc.code);
      ASSERT_GE(g, 0) << std::hex << fc.code;
      // Glyph g ends at (g + 1) x glyphBytes. This has to hold before the pointer below is formed
      // and its bytes are read.
      ASSERT_LE((static_cast<size_t>(g) + 1) * glyphBytes, font.glyphBytes);
      const uint8_t* glyph = font.glyphs + static_cast<size_t>(g) * glyphBytes;
      if (std::all_of(glyph, glyph + glyphBytes, [](uint8_t b) { return b == 0; })) {
        ++blank;
        EXPECT_EQ(fc.code, 0x8140) << "an empty glyph";
      }
      // Every glyph is drawn into a canvas through the game's writer without fault.
      std::vector<uint32_t> canvas(static_cast<size_t>(c.cell) * c.cell, 0);
      // The canvas is exactly one cell, with a row step of cell x 4 bytes for its 32-bit pixels.
      GlyphTarget target{canvas.data(), c.cell * 4, c.cell, c.cell, GlyphFormat::A8R8G8B8};
      EXPECT_EQ(WriteGlyphPixels(target, &font, g, 0, 0, 0xFFFFFFFFu), 1);
    }
    // Only the full-width space is empty.
    EXPECT_EQ(blank, 1);
    // Here the code comes from the game's own reading of two-byte text instead of from the list.
    // The samples include both ends of the kanji range, 0x889F and 0x9872.
    for (const char* sample : {"\x82\xa0", "\x88\x9f", "\x98\x72", "\x82\x60", "\x81\x40"}) {
      unsigned code = 0;
      ReadFontChar(sample, &code);
      EXPECT_GE(FontGlyphNumber(&font, code), 0) << std::hex << code;
    }
    // Released only now, since the font was mapped from these bytes and was in use up to here.
    HeapFreeCounted(bytes);
  }
}

// The width table must agree with the face it was made from, so the test measures each character
// again at the same pixel size and compares.
TEST_F(ScreenSet, SystemFontWidthsMatchTheFace) {
  std::string error;
  auto face = testsupport::TextFace::Open("DejaVu Sans", &error);
  ASSERT_NE(face, nullptr) << error;
  IniFile ini;
  ASSERT_EQ(ini.Load(".\\_sysfont.ini"), 1);
  for (int n = 0; n < 2; ++n) {
    const std::string section = n == 0 ? "DATA00" : "DATA01";
    SCOPED_TRACE(section);
    const char* fw = ini.GetValue(section.c_str(), "FontWidth");
    const char* fh = ini.GetValue(section.c_str(), "FontHeight");
    const char* num = ini.GetValue(section.c_str(), "FontWidthNum");
    // All three values go to atoi, which must not be given a null pointer.
    ASSERT_TRUE(fw && fh && num);
    const int cellWidth = std::atoi(fw), cellHeight = std::atoi(fh);
    // The face is set at three quarters of the cell height: a cell 32 high uses 24 pixels.
    face->SetPixelSize(cellHeight * 3 / 4);
    for (int c = 0x21; c < 0x7F; ++c) {
      // Some characters cannot stand as a key in the ini file and have no entry to compare.
      if (!testsupport::SysFontKeyWritable(static_cast<unsigned char>(c))) continue;
      const char key[4] = {'<', static_cast<char>(c), '>', 0};
      const char* v = ini.GetValue(section.c_str(), key);
      ASSERT_NE(v, nullptr) << key;
      // A glyph wider than its cell is listed with the cell's width: an advance of 20 in a 16-wide
      // cell is expected as 16.
      EXPECT_EQ(std::atoi(v), std::min(face->Advance(static_cast<char32_t>(c)), cellWidth)) << key;
    }
    // The glyph picture holds every cell.
    char path[64];
    std::snprintf(path, sizeof path, ".\\grp\\system\\DBGFNT%02d", n);
    gfxx::Image image;
    ASSERT_NE(LoadTextureFileImage(0, 0, path, &image), 0);
    // Codes 0x20 to 0x7E make 95 cells, the space included although no width is checked for it.
    // The row count below is rounded up: at 16 per row, (95 + 15) / 16 gives 6 rows.
    const int cells = 0x7F - 0x20, perRow = std::atoi(num);
    EXPECT_GE(image.width, perRow * cellWidth);
    EXPECT_GE(image.height, (cells + perRow - 1) / perRow * cellHeight);
  }
}

// Reads a little-endian number. The bytes pass through uint8_t because a signed char of 0x80 or
// more would spread its sign over the higher bits. Four 0xFF bytes give -1, the mark of an empty
// definition slot. The caller must make sure that at + 4 lies within the data.
int32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}
// The two-byte form, signed as well: 0x10 0x27 gives 10000 and 0xFF 0xFF gives -1.
int16_t Le16(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// First the list is followed to the files it names, then each stage file is walked by its own
// offsets: header, layer definitions, their frames, and the condition and action records that the
// frames point to. Bounds are asserted before the reads that depend on them, so a bad offset ends
// the test instead of running past the buffer.
TEST_F(ScreenSet, StageListNamesOnlyExistingFilesAndEveryStageChecks) {
  IniFile list;
  ASSERT_EQ(list.Load(".\\Bg\\BgList.ini"), 1);
  for (int n : sampledata::screens::ListedStageNumbers()) {
    char section[16];
    std::snprintf(section, sizeof section, "Bg_%03d", n);
    SCOPED_TRACE(section);
    char name[64] = {};
    ASSERT_GT(list.GetKeyString(section, "DataFile", name, 32), 0);
    const std::string dat = std::string(".\\Bg\\") + name + ".dat";
    EXPECT_GT(GetFileSizeByName(dat.c_str()), 0u);
    EXPECT_GT(GetFileSizeByName((std::string(".\\Bg\\") + name + "Info.txt").c_str()), 0u);
    EXPECT_NE(list.GetValue(section, "StageColorVal"), nullptr);
  }
  for (const auto& design : sampledata::screens::StageDesigns()) {
    SCOPED_TRACE(design.dataFile);
    const std::string b = testsupport::ReadFile("Bg/" + design.dataFile + ".dat");
    ASSERT_GE(b.size(), testsupport::kStageDatHeaderSize);
    // The header holds offset and size pairs: the parts block at 20 and 24, the sprite-cut block
    // at 28 and 32. The table of 256 definition offsets starts at 84.
    const int32_t cutAt = Le32(b, 28), cutSize = Le32(b, 32), partsAt = Le32(b, 20), partsSize = Le32(b, 24);
    ASSERT_GT(cutSize, 0);
    ASSERT_LE(static_cast<size_t>(cutAt) + cutSize, b.size());
    // A stage may have no parts block; its offset is then not looked at.
    if (partsSize > 0) {
      ASSERT_LE(static_cast<size_t>(partsAt) + partsSize, b.size());
    }
    TarnelImageSet* set = ParseTarnelImageSet(b.data() + cutAt, static_cast<size_t>(cutSize), 1);
    ASSERT_NE(set, nullptr);
    int layers = 0;
    for (int d = 0; d < 256; ++d) {
      const int32_t at = Le32(b, 84 + 4 * d);
      if (at == -1) continue;
      ++layers;
      // Definitions lie in the layer-data part, before the sprite-cut block.
      ASSERT_GE(at, static_cast<int32_t>(testsupport::kStageDatHeaderSize));
      ASSERT_LE(static_cast<size_t>(at) + testsupport::kStageLayerHeadSize, static_cast<size_t>(cutAt));
      // The definition's head starts with the frame count. The offsets at 12 and 16 lead to the
      // condition and action records and count from the start of the definition, not of the file.
      const uint32_t frames = static_cast<uint32_t>(Le32(b, at));
      const int32_t condAt = at + Le32(b, at + 12), actAt = at + Le32(b, at + 16);
      ASSERT_LE(at + testsupport::kStageLayerHeadSize + frames * testsupport::kStageFrameSize, static_cast<size_t>(cutAt));
      const int16_t parallax = Le16(b, at + 4);
      // 256 stands for a layer that moves fully with the camera and 0 for one that stays put; the
      // composing test divides this value by 256.
      EXPECT_TRUE(parallax >= 0 && parallax <= 256);
      for (uint32_t f = 0; f < frames; ++f) {
        const size_t fr = at + testsupport::kStageLayerHeadSize + f * testsupport::kStageFrameSize;
        const int16_t graphic = Le16(b, fr);
        // Graphic numbers are stored with 10000 added, so 10003 means image 3 of the set. A
        // smaller value would give a negative index below.
        ASSERT_GE(graphic, 10000) << "layer " << d << " frame " << f;
        EXPECT_NE(GetTarnelImage(set, graphic - 10000), nullptr) << "layer " << d << " frame " << f;
        // Each frame has eight condition references from byte 100 and eight action references from
        // byte 116, two bytes apiece. A negative one is unused.
        for (int k = 0; k < 8; ++k) {
          int16_t cond = Le16(b, fr + 100 + 2 * k), act = Le16(b, fr + 116 + 2 * k);
          if (cond >= 0) {
            // Records are 52 bytes long and the whole of one must fit: reference 2 ends 3 x 52 =
            // 156 bytes after the start of the records.
            ASSERT_LE(static_cast<size_t>(condAt) + (cond + 1) * 52u, static_cast<size_t>(cutAt));
          }
          if (act >= 0) {
            const size_t rec = static_cast<size_t>(actAt) + act * 52u;
            ASSERT_LE(rec + 52, static_cast<size_t>(cutAt));
            // An action of type 1 names another definition in its second field, and that slot of
            // the table must be filled.
            if (Le16(b, rec) == 1) {
              EXPECT_NE(Le32(b, 84 + 4 * Le16(b, rec + 2)), -1) << "spawn of a missing definition";
            }
          }
        }
      }
    }
    EXPECT_GE(layers, 4);
    FreeTarnelImageSet(set);
  }
}
}  // namespace

namespace {
// Each stage's still layers composed in draw order (low slots behind) at two camera
// positions, a quarter size, side by side.
TEST_F(ScreenSet, StageLayersComposeAtTwoCameraPositions) {
  // Composes at the full 640 x 480 and keeps a quarter of each side, 160 x 120. The sheet has one
  // row per stage and one column per camera position.
  const int kW = 160, kH = 120, kCams[2] = {-200, 300};
  const auto& designs = sampledata::screens::StageDesigns();
  std::vector<uint32_t> sheet(static_cast<size_t>(2 * kW) * kH * designs.size(), 0xFF000000u);
  for (size_t s = 0; s < designs.size(); ++s) {
    const std::string b = testsupport::ReadFile("Bg/" + designs[s].dataFile + ".dat");
    ASSERT_FALSE(b.empty());
    TarnelImageSet* set = ParseTarnelImageSet(b.data() + Le32(b, 28), static_cast<size_t>(Le32(b, 32)), 1);
    ASSERT_NE(set, nullptr);
    std::vector<std::pair<int, int>> order;  // slot, definition
    for (int d = 0; d < 256; ++d) {
      const int32_t at = Le32(b, 84 + 4 * d);
      // Takes only definitions whose byte 20 is zero, paired with their draw slot so that sorting
      // can put the far ones first. Later layers then paint over earlier ones.
      if (at != -1 && b[at + 20] == 0) order.push_back({Le32(b, at + 8), d});
    }
    std::sort(order.begin(), order.end(), sampledata::screens::FarLayerFirst);
    for (int cam = 0; cam < 2; ++cam) {
      std::vector<uint32_t> screen(640 * 480, 0xFF000000u);
      for (const auto& [slot, d] : order) {
        const int32_t at = Le32(b, 84 + 4 * d);
        // Only the first frame of a layer is drawn; its record follows the head directly.
        const size_t fr = at + testsupport::kStageLayerHeadSize;
        const float k = Le16(b, at + 4) / 256.0f;
        const TarnelImage* img = GetTarnelImage(set, Le16(b, fr) - 10000);
        ASSERT_NE(img, nullptr);
        ASSERT_GE(img->pixelOffset, 0);
        const int cs = set->cellSize;
        for (int c = 0; c < img->cellCount; ++c) {
          const TarnelCell& cell = set->cells[img->firstCell + c];
          // An image's cells lie one after another in the pixel pool, cs x cs bytes each, one
          // palette index per pixel.
          const uint8_t* block = set->pixelPool + img->pixelOffset + static_cast<size_t>(c) * cs * cs;
          // The camera shift is scaled by the layer's parallax: at 128, k is 0.5, so camera -200
          // moves the layer 100 pixels to the right. The vertical position does not depend on the
          // camera.
          const int x0 = 320 + Le16(b, fr + 2) + cell.x - static_cast<int>(k * kCams[cam]);
          const int y0 = 432 + Le16(b, fr + 4) + cell.y;
          for (int y = 0; y < cs; ++y)
            for (int x = 0; x < cs; ++x) {
              const uint8_t v = block[y * cs + x];
              const int sx = x0 + x, sy = y0 + y;
              // Index 0 is see-through and leaves the layer behind it showing. Pixels off the
              // screen are dropped, since cells may lie partly or wholly outside.
              if (v == 0 || sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
              const uint8_t* p = set->palette + 4 * v;
              screen[static_cast<size_t>(sy) * 640 + sx] = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
            }
        }
      }
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          sheet[(s * kH + y) * 2 * kW + cam * kW + x] = screen[static_cast<size_t>(4 * y) * 640 + 4 * x];
    }
    // Freed after both camera passes, which read the set's cells, pixels and palette.
    FreeTarnelImageSet(set);
  }
  const std::string golden = testsupport::SourceDir() + "/tests/golden/sample_stages.png";
  // With the variable set to 1 the test writes the golden picture from the current result and
  // skips, so such a run compares nothing.
  if (const char* w = std::getenv("CVOS_WRITE_GOLDEN"); w && *w == '1') {
    ASSERT_TRUE(testsupport::WriteFile(golden, testsupport::GfxMakePng(2 * kW, kH * static_cast<int>(designs.size()), sheet)));
    GTEST_SKIP() << "wrote " << golden;
  }
  int width = 0, height = 0;
  std::vector<uint32_t> want;
  ASSERT_TRUE(testsupport::GfxReadPng(golden, &width, &height, &want)) << golden << " is missing";
  ASSERT_EQ(want.size(), sheet.size());
  int differ = 0;
  // Counts pixels that are not near their golden value at a tolerance of 3; one such pixel is
  // enough to fail.
  for (size_t i = 0; i < sheet.size(); ++i) differ += testsupport::GfxNear(sheet[i], want[i], 3) ? 0 : 1;
  EXPECT_EQ(differ, 0);
}
}  // namespace

namespace {
// A story battle table read as the match loader reads it: the table count, then per
// table its battle count and that many rows of six numbers.
bool ReadStoryTables(const std::string& text, std::vector<std::vector<std::array<int, 6>>>* tables) {
  // Numbers are separated by any white space, so line breaks carry no meaning. "1 2" followed by
  // twelve numbers is one table of two battles. Text after the last table is not looked at, and on
  // failure the tables already read stay in the output.
  std::istringstream in(text);
  int n = 0;
  if (!(in >> n) || n <= 0) return false;
  for (int t = 0; t < n; ++t) {
    int c = 0;
    // The count is limited to 16 before it sizes the rows, so a misread number cannot ask for a
    // huge or negative amount.
    if (!(in >> c) || c < 0 || c > 16) return false;
    std::vector<std::array<int, 6>> rows(static_cast<size_t>(c));
    for (auto& row : rows)
      for (int& v : row)
        if (!(in >> v)) return false;
    tables->push_back(rows);
  }
  return true;
}

// In a row, field 0 is the opponent, 1 the stage, 3 a set of flags and 4 the talk, where -1 is the
// lowest value allowed. Opponents are checked against the cast, stages against both the
// generator's list and the written BgList.ini.
TEST_F(ScreenSet, StoryBattleTablesNameListedCharactersAndListedStages) {
  std::set<int> cast;
  for (const auto& e : sampledata::FigureCast::Entries()) cast.insert(e.number);
  const auto& listed = sampledata::screens::ListedStageNumbers();
  IniFile list;
  ASSERT_EQ(list.Load(".\\Bg\\BgList.ini"), 1);
  for (const auto& e : sampledata::FigureCast::Entries()) {
    for (bool ex : {false, true}) {
      // Only one character has a second, ex table; for the others there is just the plain path.
      if (ex && e.number != sampledata::screens::kExCharacter) continue;
      const std::string path = testsupport::StoryBattleTablePath(e.name, ex);
      SCOPED_TRACE(path);
      size_t size = 0;
      uint8_t* bytes = LoadWholeFile(path.c_str(), &size);
      ASSERT_NE(bytes, nullptr);
      std::vector<std::vector<std::array<int, 6>>> tables;
      // The length is passed along because the loaded bytes need not end in a zero. The string is
      // a copy, so the buffer can go right after.
      ASSERT_TRUE(ReadStoryTables(std::string(reinterpret_cast<char*>(bytes), size), &tables));
      HeapFreeCounted(bytes);
      // Some run holds the story event battle (opponent 32), with a talk.
      bool event = e.number == sampledata::screens::kEventCharacter;
      // One matching row in any of the tables is enough. The event character starts out as
      // satisfied, because a battle against oneself is ruled out below.
      for (const auto& rows : tables)
        for (const auto& r : rows) event = event || (r[0] == sampledata::screens::kEventCharacter && r[4] >= 0);
      EXPECT_TRUE(event);
      for (const auto& rows : tables) {
        // The hidden challenger is decided at stage index 6, so every run reaches it.
        ASSERT_GE(rows.size(), 7u);
        for (size_t i = 0; i < rows.size(); ++i) {
          const auto& r = rows[i];
          EXPECT_TRUE(cast.count(r[0])) << "opponent " << r[0];
          EXPECT_NE(r[0], e.number) << "a battle against oneself";
          EXPECT_NE(std::find(listed.begin(), listed.end(), r[1]), listed.end()) << "stage " << r[1];
          char section[16];
          std::snprintf(section, sizeof section, "Bg_%03d", r[1]);
          EXPECT_NE(list.SelectSection(section), nullptr) << section;
          EXPECT_GE(r[4], -1);
          // Only the last battle leads to the ending.
          EXPECT_EQ((r[3] & 16) != 0, i + 1 == rows.size());
        }
      }
    }
  }
}
}  // namespace

namespace {
// Every stage number has its round-call name; every listed one its route-map
// picture and name plates, as large as the screens cut them and not blank.
TEST_F(ScreenSet, StageNumbersHaveTheirNamePicturesAndRouteMapPictures) {
  struct Want {
    const char* format;
    int plate;  // -1: none
    int width, height;
  };
  // The first format takes the stage number alone, the others a plate number and then the stage:
  // plate 1 of stage 7 is "map_bg0107". The sizes are the least each picture must have.
  const Want wants[] = {{".\\grp\\nextstage_OS\\info_bg\\map_infoBG%02d", -1, 256, 128},
                        {".\\grp\\nextstage_OS\\bg_name\\map_bg%02d%02d", 0, 512, 32},
                        {".\\grp\\nextstage_OS\\bg_name\\map_bg%02d%02d", 1, 256, 32},
                        {".\\grp\\nextstage_OS\\bg_name\\map_bg%02d%02d", 2, 128, 16}};
  // An ASSERT inside the lambda leaves only the lambda, so after a picture that fails to load the
  // loops below go on and report the others too.
  auto check = [](const std::string& path, int width, int height) {
    SCOPED_TRACE(path);
    gfxx::Image image;
    ASSERT_NE(LoadTextureFileImage(0, 0, path.c_str(), &image), 0);
    gfxx::Image argb;
    ASSERT_TRUE(argb.Allocate(gfxx::Format::A8R8G8B8, image.width, image.height));
    ASSERT_TRUE(gfxx::CopySurface(image.View(), argb.View()));
    EXPECT_GE(argb.width, width);
    EXPECT_GE(argb.height, height);
    bool seen = false;
    // Only the part that the screen cuts out is searched; something visible farther out in a
    // larger picture does not count.
    for (int y = 0; y < height && !seen; ++y)
      for (int x = 0; x < width && !seen; ++x) seen = Visible(argb, x, y);
    EXPECT_TRUE(seen);
  };
  char path[128];
  for (int n = 0; n < 100; ++n) {
    std::snprintf(path, sizeof path, ".\\grp\\RoundCall_OS\\round\\rd_stage\\rd_st%02d", n);
    check(path, 256, 16);
  }
  for (int n : sampledata::screens::ListedStageNumbers()) {
    for (const Want& w : wants) {
      // The number of arguments has to match the format, which is why the case without a plate has
      // a call of its own.
      if (w.plate < 0) std::snprintf(path, sizeof path, w.format, n);
      else std::snprintf(path, sizeof path, w.format, w.plate, n);
      check(path, w.width, w.height);
    }
  }
}
}  // namespace

namespace {
// The KO letters, the round-call glyph sheet and the select screen's icon and parts
// sheets at half size over grey, against a reviewed golden.
TEST_F(ScreenSet, BannerAndSelectSheetsMatchTheirGolden) {
  // The order here is the order from left to right in the golden picture, so changing it calls for
  // a new golden.
  const char* sheets[] = {".\\grp\\RoundCall_OS\\Ko\\ko_logo00", ".\\grp\\RoundCall_OS\\round\\rd_font00_00",
                          ".\\grp\\c_sel_OS\\csel_icon00", ".\\grp\\c_sel_OS\\csel_Part00"};
  std::vector<gfxx::Image> images;
  int width = 0, height = 0;
  for (const char* path : sheets) {
    gfxx::Image image, argb;
    ASSERT_NE(LoadTextureFileImage(0, 0, path, &image), 0) << path;
    ASSERT_TRUE(argb.Allocate(gfxx::Format::A8R8G8B8, image.width, image.height));
    ASSERT_TRUE(gfxx::CopySurface(image.View(), argb.View()));
    // The halves stand side by side: widths add up, while the tallest one sets the height.
    width += argb.width / 2;
    height = std::max(height, argb.height / 2);
    images.push_back(std::move(argb));
  }
  std::vector<uint32_t> sheet(static_cast<size_t>(width) * height, 0xFF404850u);
  int left = 0;
  for (const gfxx::Image& im : images) {
    for (int y = 0; y < im.height / 2; ++y)
      for (int x = 0; x < im.width / 2; ++x) {
        // Takes every second row and every second pixel, 8 bytes being two pixels of four bytes.
        // No averaging is done.
        const uint8_t* px = im.Row(2 * y) + 8 * x;  // B G R A
        uint32_t& d = sheet[static_cast<size_t>(y) * width + left + x];
        const uint32_t a = px[3];
        // Blends one channel over the ground by the picture's alpha. Alpha 0 keeps the ground and
        // 255 gives the source; source 255 at alpha 128 over 64 gives (32640 + 8128) / 255 = 159.
        auto mix = [&](int shift, uint8_t s) { return ((s * a + ((d >> shift) & 0xFF) * (255 - a)) / 255) << shift; };
        // The three blends read the ground from d before the result is stored, so each still sees
        // the old pixel. The result is opaque.
        d = 0xFF000000u | mix(16, px[2]) | mix(8, px[1]) | mix(0, px[0]);
      }
    left += im.width / 2;
  }
  const std::string golden = testsupport::SourceDir() + "/tests/golden/sample_banners.png";
  if (const char* w = std::getenv("CVOS_WRITE_GOLDEN"); w && *w == '1') {
    ASSERT_TRUE(testsupport::WriteFile(golden, testsupport::GfxMakePng(width, height, sheet)));
    GTEST_SKIP() << "wrote " << golden;
  }
  int gw = 0, gh = 0;
  std::vector<uint32_t> want;
  ASSERT_TRUE(testsupport::GfxReadPng(golden, &gw, &gh, &want)) << golden << " is missing";
  // Both sides must agree, not just the pixel count, for the flat index below to mean the same
  // place in both pictures.
  ASSERT_EQ(gw, width);
  ASSERT_EQ(gh, height);
  int differ = 0;
  for (size_t i = 0; i < sheet.size(); ++i) differ += testsupport::GfxNear(sheet[i], want[i], 3) ? 0 : 1;
  EXPECT_EQ(differ, 0);
}
}  // namespace

