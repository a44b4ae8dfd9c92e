/*
 * Collects generated files in memory under case-folded paths, then writes them to a folder
 * together with a manifest of sizes and hashes. Add settles one spelling per folder and refuses
 * clashing paths, so WriteTree can map every tree path to one place on disk. WriteTree reuses
 * names already on disk that differ only in case, rewrites just the files whose bytes differ, and
 * writes the manifest last. ManifestMatches later reads that manifest back to tell whether the
 * folder is still intact.
 */
#include "SampleTree.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sampledata {
namespace fs = std::filesystem;

// Folds ASCII letters only, whatever the locale; other bytes pass through and the length stays the
// same.
std::string FoldCase(const std::string& s) {
  std::string f = s;
  for (char& c : f) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return f;
}

// Splits at either slash and drops empty and "." parts, so ".\data\\x.txt" gives "data" and
// "x.txt". A ".." part, a zero byte or a path with no parts left is refused, which keeps the
// result below the folder it is joined to.
bool SplitGamePath(const std::string& gamePath, std::vector<std::string>& parts) {
  parts.clear();
  std::string part;
  auto flush = [&]() -> bool {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : gamePath) {
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
    } else if (c == '\0') {
      return false;
    } else {
      part += c;
    }
  }
  if (!flush()) return false;
  return !parts.empty();
}

uint64_t HashBytes(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001B3ull;
  }
  return h;
}

// The sink holds a pointer to this tree, so the tree must outlive it and stay where it is.
FileSink SampleTree::Sink() {
  return [this](const std::string& path, std::vector<uint8_t> bytes) { return Add(path, std::move(bytes)); };
}

bool SampleTree::Add(const std::string& gamePath, std::vector<uint8_t> bytes) {
  std::vector<std::string> parts;
  if (!SplitGamePath(gamePath, parts)) {
    error_ = "bad path \"" + gamePath + "\"";
    return false;
  }
  std::string folded, spelt;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    folded += FoldCase(parts[i]) + "/";
    // emplace keeps an existing entry, so the first spelling of a folder wins: after "data\a.txt",
    // adding "DATA\b.txt" stores "data/b.txt".
    auto [it, fresh] = folders_.emplace(folded, spelt + parts[i] + "/");
    spelt = it->second;
  }
  folded += FoldCase(parts.back());
  // Folder keys end in "/", so the second test catches a file named like a folder already in use.
  if (files_.count(folded) || folders_.count(folded + "/")) {
    error_ = "\"" + gamePath + "\" names a file the set already holds";
    return false;
  }
  // The opposite clash: a new path running through an existing file. With "data" held as a file,
  // "data/x.txt" is refused, but "database.txt" passes because its fifth character is not a slash.
  for (const auto& [name, file] : files_) {
    (void)file;
    if (folded.size() > name.size() && folded.compare(0, name.size(), name) == 0 && folded[name.size()] == '/') {
      error_ = "\"" + gamePath + "\" lies inside the file " + name;
      return false;
    }
  }
  files_[folded] = File{spelt + parts.back(), std::move(bytes)};
  return true;
}

std::string SampleTree::Manifest(uint64_t seed, const std::map<std::string, std::string>* diskPaths) const {
  std::ostringstream m;
  m << "sample-data " << kSampleDataVersion << "\n";
  m << "seed " << seed << "\n";
  for (const auto& [folded, file] : files_) {
    // Sixteen hex digits and the terminator. The zero padding matters because ManifestMatches
    // compares hashes as text.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashBytes(file.bytes)));
    std::string path = file.path;
    if (diskPaths) {
      auto disk = diskPaths->find(folded);
      if (disk != diskPaths->end()) path = disk->second;
    }
    m << file.bytes.size() << " " << hash << " " << path << "\n";
  }
  return m.str();
}

namespace {

bool ReadWhole(const fs::path& p, std::vector<uint8_t>& bytes) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes to a temporary beside the file, then renames it into place.
bool WriteWhole(const fs::path& p, const std::vector<uint8_t>& bytes, std::string& error) {
  // The temporary sits in the target's folder so the rename stays on one file system, and the
  // process id keeps two runs from sharing it.
  fs::path tmp = p;
  tmp += ".part-" + std::to_string(static_cast<long>(getpid()));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write " + tmp.string();
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out errors such as a full disk before the state is checked; the
    // enclosing block then closes the file ahead of the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + tmp.string();
      out.close();
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  if (ec) {
    error = "cannot rename " + tmp.string() + " to " + p.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

// The on-disk spelling of a folder part: an entry of `parent` that folds to the
// same name, else the part as it stands.
std::string DiskSpelling(const fs::path& parent, const std::string& part) {
  std::error_code ec;
  // An exact match is preferred, as a case-sensitive disk may hold several names that fold alike.
  // If the parent cannot be listed, the loop does not run and the part is returned unchanged.
  if (fs::exists(parent / part, ec)) return part;
  std::string want = FoldCase(part);
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (FoldCase(name) == want) return name;
  }
  return part;
}

}  // namespace

// Checks the version, the seed, then the size and hash of each listed file; extra files in the
// folder are ignored.
bool ManifestMatches(const std::string& dir, uint64_t seed) {
  std::ifstream in(fs::path(dir) / kManifestName);
  if (!in) return false;
  std::string line;
  if (!std::getline(in, line) || line != "sample-data " + std::to_string(kSampleDataVersion)) return false;
  if (!std::getline(in, line) || line != "seed " + std::to_string(seed)) return false;
  int files = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    unsigned long long size = 0;
    std::string hash, path;
    // After the hash, getline takes the rest of the line with its separating space, so paths
    // containing spaces survive. Fewer than two characters means no path.
    if (!(row >> size >> hash) || !std::getline(row, path) || path.size() < 2) return false;
    path.erase(0, 1);
    std::vector<uint8_t> bytes;
    if (!ReadWhole(fs::path(dir) / path, bytes) || bytes.size() != size) return false;
    char have[17];
    std::snprintf(have, sizeof have, "%016llx", static_cast<unsigned long long>(HashBytes(bytes)));
    if (hash != have) return false;
    ++files;
  }
  // A manifest with only its two header lines does not count as a match.
  return files > 0;
}

WriteReport WriteTree(const SampleTree& tree, const std::string& dir, uint64_t seed) {
  WriteReport report;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    report.ok = false;
    report.error = "cannot make the folder " + dir;
    return report;
  }
  std::map<std::string, fs::path> made;  // tree folder spelling -> disk folder
  std::map<std::string, std::string> diskPaths;
  for (const auto& [folded, file] : tree.files()) {
    std::vector<std::string> parts;
    // The result can be ignored: Add built this path from parts that had already passed the same
    // split.
    SplitGamePath(file.path, parts);
    fs::path where = dir;
    std::string key;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      key += parts[i] + "/";
      // Each folder is looked up on disk once; later files in it reuse the result. The tree's
      // single spelling per folder makes the key reliable.
      auto it = made.find(key);
      if (it != made.end()) {
        where = it->second;
        continue;
      }
      where /= DiskSpelling(where, parts[i]);
      fs::create_directories(where, ec);
      if (ec || !fs::is_directory(where, ec)) {
        report.ok = false;
        report.error = "cannot make the folder " + where.string();
        return report;
      }
      made[key] = where;
    }
    fs::path target = where / DiskSpelling(where, parts.back());
    // Records the spelling found on disk: if the folder already has "Data", the tree's
    // "data/x.txt" is listed as "Data/x.txt", which ManifestMatches can open on a case-sensitive
    // disk.
    diskPaths[folded] = fs::relative(target, dir, ec).generic_string();
    std::vector<uint8_t> old;
    // Identical files are left untouched, so they keep their modification times.
    if (ReadWhole(target, old) && old == file.bytes) {
      ++report.unchanged;
      continue;
    }
    if (!WriteWhole(target, file.bytes, report.error)) {
      report.ok = false;
      return report;
    }
    ++report.written;
  }
  std::string manifest = tree.Manifest(seed, &diskPaths);
  // Reached only after all the files are in place; an earlier failure returns before this and
  // leaves any previous manifest as it was.
  if (!WriteWhole(fs::path(dir) / kManifestName, std::vector<uint8_t>(manifest.begin(), manifest.end()), report.error)) {
    report.ok = false;
  }
  return report;
}

}  // namespace sampledata
