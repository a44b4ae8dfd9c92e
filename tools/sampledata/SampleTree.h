#pragma once
// The whole sample tree in memory and its writing into a folder: every path goes
// through one case-folding map (".\Grp\x" and "grp\y" share one folder, spelt as
// first met, or as the folder on disk already spells it); each file is written
// whole to a temporary and renamed over its place; the manifest (version, seed,
// and per file its size, hash and path) is written last. A folder whose manifest
// matches is left alone; files the manifest does not list are never touched.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SampleOutput.h"

namespace sampledata {

constexpr int kSampleDataVersion = 1;
constexpr const char* kManifestName = "sample-manifest.txt";

class SampleTree {
 public:
  // A sink collecting into this tree. A path that folds onto a file already
  // taken, an empty path, or one with "." or ".." parts is refused.
  FileSink Sink();
  bool Add(const std::string& gamePath, std::vector<uint8_t> bytes);

  struct File {
    std::string path;  // with '/' separators, folder spellings unified
    std::vector<uint8_t> bytes;
  };
  // Folded path -> file.
  const std::map<std::string, File>& files() const { return files_; }
  const std::string& error() const { return error_; }

  // `diskPaths` (folded path -> path under the folder) replaces the tree's spelling.
  std::string Manifest(uint64_t seed, const std::map<std::string, std::string>* diskPaths = nullptr) const;

 private:
  std::map<std::string, File> files_;
  std::map<std::string, std::string> folders_;  // folded folder -> spelling
  std::string error_;
};

uint64_t HashBytes(const std::vector<uint8_t>& bytes);
// "a\B/.\c" -> "a/B/c" parts; false for an empty or climbing path.
bool SplitGamePath(const std::string& gamePath, std::vector<std::string>& parts);
std::string FoldCase(const std::string& s);

// True when `dir` holds a manifest of this version and seed whose every file is
// present with its size and hash.
bool ManifestMatches(const std::string& dir, uint64_t seed);

struct WriteReport {
  bool ok = true;
  std::string error;
  int written = 0;    // files whose bytes changed
  int unchanged = 0;  // files already holding their bytes
};
// Writes the tree into `dir` (made when missing), then the manifest.
WriteReport WriteTree(const SampleTree& tree, const std::string& dir, uint64_t seed);

}  // namespace sampledata
