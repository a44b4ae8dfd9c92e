/*
 * Generates the whole sample set in memory from one seed, then brings a folder on disk into line
 * with it. RunMakeSampleData parses the arguments, has WriteSampleData fill a SampleTree through
 * its sink, and calls WriteTree only when the folder does not already hold that set. The screen
 * and media parts are compiled in only when their headers are found, so the set depends on the
 * build as well as the seed.
 */
#include "SampleData.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "SampleParts.h"
#include "SampleTree.h"
#include "formats/file_io.h"

#if __has_include("screens/ScreenData.h")
#include "screens/ScreenData.h"
#define SAMPLEDATA_HAS_SCREENS 1
#endif
#if __has_include("media/MediaData.h")
#include "media/CommandLists.h"
#include "media/MediaData.h"
#define SAMPLEDATA_HAS_MEDIA 1
#endif

namespace sampledata {

// The fighters, battle tables and effects take `root` by value, so draws made in one do not
// advance the stream the next one receives.
bool WriteSampleData(const FileSink& sink, uint64_t seed, std::string* error) {
  SampleRandom root(seed);
  FigureCast cast(root);
  auto fail = [&](const char* part) {
    if (error) *error = std::string("writing the ") + part + " failed";
    return false;
  };
  if (!WriteFighters(sink, root, cast)) return fail("fighters");
  if (!WriteBattleTables(sink, root, cast)) return fail("battle tables");
  if (!WriteSharedEffects(sink, root)) return fail("shared effects");
#ifdef SAMPLEDATA_HAS_SCREENS
  // The command lists' word pages are drawn from the large font the screens write.
  std::vector<uint8_t> largeFont;
  FileSink keepFont = [&](const std::string& path, std::vector<uint8_t> bytes) {
    std::vector<std::string> parts;
    // Only a top-level font counts: ".\FontL.fnt" splits to one part and matches, while
    // "data\fontl.fnt" gives two and does not. The copy must be taken before `bytes` is moved into
    // the real sink.
    if (SplitGamePath(path, parts) && parts.size() == 1 && FoldCase(parts[0]) == "fontl.fnt") largeFont = bytes;
    return sink(path, std::move(bytes));
  };
  if (!WriteScreenData(keepFont, root)) return fail("screens");
#endif
#ifdef SAMPLEDATA_HAS_MEDIA
  if (!WriteMediaData(sink, root.Fork(0x4D45444941ull))) return fail("music, sounds, story and movies");
#ifdef SAMPLEDATA_HAS_SCREENS
  // With no font captured the word pages are skipped, and that is not a failure.
  if (!largeFont.empty() && !media::WriteCommandWordPages(sink, largeFont)) return fail("command-list word pages");
#endif
#endif
  return true;
}

namespace {

const char kUsage[] = "usage: make-sample-data --out DIR --seed N\n";

// A leading sign is refused because strtoull accepts one and would wrap a negative number. errno
// is cleared first since strtoull sets it on overflow but never resets it; 18446744073709551616,
// one past the maximum, is caught that way.
bool ParseSeed(const std::string& text, uint64_t& seed) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  seed = v;
  return true;
}

}  // namespace

int RunMakeSampleData(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::string dir;
  uint64_t seed = 0;
  bool haveOut = false, haveSeed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option given last, without a value, falls through to the unexpected-argument message.
    if ((a == "--out" || a == "--seed") && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (a == "--out") {
        dir = v;
        // An empty folder name counts as no --out and ends in the usage text. When the option is
        // repeated, the last value wins.
        haveOut = !v.empty();
      } else if (!ParseSeed(v, seed)) {
        err = "make-sample-data: the seed must be a whole number from 0 to 18446744073709551615, not \"" + v + "\"\n";
        err += kUsage;
        return 2;
      } else {
        haveSeed = true;
      }
    } else {
      err = "make-sample-data: unexpected argument \"" + a + "\"\n";
      err += kUsage;
      return 2;
    }
  }
  if (!haveOut || !haveSeed) {
    err = kUsage;
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    err = "make-sample-data: cannot make the folder " + dir + "\n";
    return 1;
  }
  SampleTree tree;
  std::string error;
  if (!WriteSampleData(tree.Sink(), seed, &error)) {
    err = "make-sample-data: " + error + (tree.error().empty() ? "" : ": " + tree.error()) + "\n";
    return 1;
  }
  // Nothing to do when the folder's manifest is this set's (paths compared without
  // case: the folder may spell its folders its own way) and its files hold their bytes.
  std::string have = testsupport::ReadFile((std::filesystem::path(dir) / kManifestName).string());
  // Both tests are needed: the text comparison notices a set whose file list or contents changed
  // under the same seed, and ManifestMatches notices files edited or removed on disk.
  if (FoldCase(have) == FoldCase(tree.Manifest(seed)) && ManifestMatches(dir, seed)) {
    out = "make-sample-data: " + dir + " already holds the set of seed " + std::to_string(seed) + "\n";
    return 0;
  }
  WriteReport report = WriteTree(tree, dir, seed);
  if (!report.ok) {
    err = "make-sample-data: " + report.error + "\n";
    return 1;
  }
  out = "make-sample-data: " + std::to_string(report.written) + " files written, " + std::to_string(report.unchanged) +
        " unchanged, in " + dir + "\n";
  return 0;
}

}  // namespace sampledata
