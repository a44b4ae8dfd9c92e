#include "SampleData.h"

#include <cerrno>
#include <cstdlib>

#include "SampleParts.h"
#include "SampleTree.h"

#if __has_include("screens/ScreenData.h")
#include "screens/ScreenData.h"
#define SAMPLEDATA_HAS_SCREENS 1
#endif

namespace sampledata {

bool WriteSampleData(const FileSink& sink, uint64_t seed, std::string* error) {
  SampleRandom root(seed);
  FigureCast cast(root);
  struct Part {
    const char* name;
    bool ok;
  };
  const Part parts[] = {
      {"fighters", WriteFighters(sink, root, cast)},
      {"battle tables", WriteBattleTables(sink, root, cast)},
      {"shared effects", WriteSharedEffects(sink, root)},
#ifdef SAMPLEDATA_HAS_SCREENS
      {"screens", WriteScreenData(sink, root)},
#endif
  };
  for (const Part& p : parts) {
    if (!p.ok) {
      if (error) *error = std::string("writing the ") + p.name + " failed";
      return false;
    }
  }
  return true;
}

namespace {

const char kUsage[] = "usage: make-sample-data --out DIR --seed N\n";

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
    if ((a == "--out" || a == "--seed") && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (a == "--out") {
        dir = v;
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
  if (ManifestMatches(dir, seed)) {
    out = "make-sample-data: " + dir + " already holds the set of seed " + std::to_string(seed) + "\n";
    return 0;
  }
  SampleTree tree;
  std::string error;
  if (!WriteSampleData(tree.Sink(), seed, &error)) {
    err = "make-sample-data: " + error + (tree.error().empty() ? "" : ": " + tree.error()) + "\n";
    return 1;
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
