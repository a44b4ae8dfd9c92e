/*
 * Turns paths in the program's form into native ones and runs the matching POSIX or stdio call on
 * the result. A path is split into components and matched one at a time against the disk by
 * ResolvePrefix. ResolveExisting then demands that all of them matched, while ResolveForWrite
 * appends the unmatched rest as given, and the functions that take a path go through one of these
 * two. No lookup is cached, so each call reads the disk again. Only MappedFile keeps state between
 * calls; the numbered files are plain descriptors that the caller must close.
 */
#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/sjis.h"

namespace host {
namespace {

// Empty and "." components are dropped, so ".\Grp\\EFF00.bmp" gives {"Grp", "EFF00.bmp"} with
// *absolute false. ".." is kept for the system to follow.
std::vector<std::string> SplitPath(std::string_view path, bool* absolute) {
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  *absolute = !p.empty() && p[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  // i may equal the size once, which yields an empty last component that is dropped; after the
  // last piece j is the size, so i passes it and the loop ends.
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    if (!comp.empty() && comp != ".") parts.push_back(comp);
    i = j + 1;
  }
  return parts;
}

// ASCII letters fold to lower case; the second byte of a Shift-JIS pair never does.
std::string FoldSjis(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsSjisLead(c)) {
      // The second byte can have the value of an ASCII letter: in 0x83 0x41 the 0x41 is half of
      // one character, and folding it would name a different one.
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
  }
  return out;
}

// Bytes of multi-byte UTF-8 characters are all 0x80 or above, so no skipping is needed here;
// letters outside ASCII keep their case.
std::string FoldUtf8(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// An empty dir stands for the current directory and adds no slash, so a relative path stays
// relative.
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

// Finds `comp` in `dir` (exactly, then without case, then as UTF-8).
bool FindComponent(const std::string& dir, const std::string& comp, std::string* found) {
  std::string exact = Join(dir, comp);
  // An exact hit saves the directory scan and wins over names that differ only in case. ".." is
  // accepted unchecked, as it needs no matching.
  if (comp == ".." || Exists(exact)) {
    *found = comp;
    return true;
  }
  bool hasHigh = false;
  for (char c : comp) {
    if (static_cast<unsigned char>(c) >= 0x80) hasHigh = true;
  }
  std::string utf8;
  // A name of ASCII bytes alone skips the conversion. When the conversion fails, the UTF-8
  // comparisons below are left out as well.
  bool haveUtf8 = hasHigh && SjisToUtf8(comp, &utf8);
  if (haveUtf8 && Exists(Join(dir, utf8))) {
    *found = utf8;
    return true;
  }
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  // A dir that is missing, unreadable or really a file ends the search as "not found".
  if (!d) return false;
  std::string want = FoldSjis(comp);
  std::string wantUtf8 = haveUtf8 ? FoldUtf8(utf8) : std::string();
  bool ok = false;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // Each name on disk is compared in both forms, as it may be stored as Shift-JIS bytes or as
    // UTF-8. If several names differ only in case, the first one readdir returns is taken, and
    // that order is not defined.
    if (FoldSjis(name) == want || (haveUtf8 && FoldUtf8(name) == wantUtf8)) {
      *found = name;
      ok = true;
      break;
    }
  }
  ::closedir(d);
  return ok;
}

// Resolves as many leading components as exist; returns how many.
size_t ResolvePrefix(std::string_view path, std::string* native, std::vector<std::string>* parts) {
  // With "grp" on disk but nothing called "New" in it, ".\Grp\New\a.bmp" gives *native "grp",
  // three parts and the result 1. Callers compare the result with parts->size() or continue from
  // that index.
  bool absolute = false;
  *parts = SplitPath(path, &absolute);
  std::string cur = absolute ? "/" : "";
  size_t n = 0;
  for (; n < parts->size(); ++n) {
    std::string found;
    // Nothing can exist below a missing component, so the search stops at the first miss.
    if (!FindComponent(cur, (*parts)[n], &found)) break;
    cur = Join(cur, found);
  }
  *native = cur;
  return n;
}

}  // namespace

// *native is written only on success. A path without components, such as "" or ".\", resolves to
// ".".
bool ResolveExisting(std::string_view path, std::string* native) {
  std::vector<std::string> parts;
  std::string cur;
  size_t n = ResolvePrefix(path, &cur, &parts);
  if (n != parts.size()) return false;
  *native = cur.empty() ? "." : cur;
  return true;
}

std::string ResolveForWrite(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  size_t n = ResolvePrefix(path, &cur, &parts);
  // The rest is joined without further lookups, so "grp" plus the unmatched "New" and "a.bmp"
  // becomes "grp/New/a.bmp". No folder is created here; that takes MakeDirectories.
  for (size_t i = n; i < parts.size(); ++i) cur = Join(cur, parts[i]);
  return cur.empty() ? "." : cur;
}

FILE* OpenFile(std::string_view path, const char* mode) {
  std::string native;
  // Only the first letter counts, so "r+b" also needs an existing file, while "w" and "a" modes
  // may name a new one.
  if (mode[0] == 'r') {
    if (!ResolveExisting(path, &native)) return nullptr;
  } else {
    native = ResolveForWrite(path);
  }
  struct stat st;
  // On Linux fopen can open a directory for reading and fail only at the first read, so
  // directories are turned away here.
  if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  return std::fopen(native.c_str(), mode);
}

bool FileExists(std::string_view path) {
  std::string native;
  return ResolveExisting(path, &native);
}

bool ReadWholeFile(std::string_view path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + got);
  // fread returns 0 both at the end and on an error; ferror tells them apart. After an error,
  // *bytes still holds what was read before it.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(std::string_view path, const void* data, size_t size) {
  std::string native = ResolveForWrite(path);
  // The temporary file lies in the target's own folder, because rename works only within one file
  // system.
  std::string tmp = native + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  // Nothing is written for size 0, so data may then be null and the result is an empty file.
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // The order matters: fflush hands the stdio buffer to the system, fsync puts it on disk, and
  // only then may the rename make it visible. The call stands left of "&& ok" so that it runs even
  // after an earlier failure; otherwise fclose could be skipped and the file left open.
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(::fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), native.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool MakeDirectories(std::string_view path) {
  std::string native = ResolveForWrite(path);
  std::string cur;
  size_t i = 0;
  // Creates each prefix in turn, parents first: "/a/b" gives "" (skipped), "/a" and "/a/b".
  // Prefixes that exist are passed over, so repeating the call succeeds.
  while (i <= native.size()) {
    size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    cur = native.substr(0, j);
    if (!cur.empty() && !Exists(cur) && ::mkdir(cur.c_str(), 0777) != 0) return false;
    i = j + 1;
  }
  return true;
}

int OpenForRead(std::string_view path, ReadPattern pattern) {
  std::string native;
  if (!ResolveExisting(path, &native)) return -1;
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  // The check uses the descriptor, not the path, so it concerns the very file that was opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Offset 0 and length 0 in the call below cover the whole file. The advice affects only caching,
  // so its result is not checked.
  int advice = pattern == ReadPattern::kSequential ? POSIX_FADV_SEQUENTIAL
               : pattern == ReadPattern::kRandom   ? POSIX_FADV_RANDOM
                                                   : POSIX_FADV_NORMAL;
  ::posix_fadvise(fd, 0, 0, advice);
  return fd;
}

int OpenForWrite(std::string_view path) {
  std::string native = ResolveForWrite(path);
  return ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool SizeOfOpenFile(int file, size_t* size) {
  struct stat st;
  if (file < 0 || ::fstat(file, &st) != 0 || st.st_size < 0) return false;
  *size = static_cast<size_t>(st.st_size);
  return true;
}

// pread leaves the file position alone, so these reads don't disturb ReadOpenFile on the same
// file. *error is written only on failure.
long ReadOpenFileAt(int file, void* buffer, size_t count, uint64_t offset, int* error) {
  for (;;) {
    ssize_t got = ::pread(file, buffer, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && error) *error = errno ? errno : EIO;
    return static_cast<long>(got);
  }
}

long ReadOpenFile(int file, void* buffer, size_t count) {
  for (;;) {
    ssize_t got = ::read(file, buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

bool WriteOpenFile(int file, const void* data, size_t count, size_t* written) {
  const auto* p = static_cast<const uint8_t*>(data);
  *written = 0;
  while (*written < count) {
    // write may take fewer bytes than asked, so the loop goes on from *written until all are gone.
    // On failure *written still counts what went out.
    ssize_t w = ::write(file, p + *written, count - *written);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    *written += static_cast<size_t>(w);
  }
  return true;
}

void CloseOpenFile(int file) {
  if (file >= 0) ::close(file);
}

bool IsDirectory(std::string_view path) {
  std::string native;
  struct stat st;
  return ResolveExisting(path, &native) && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFileForced(std::string_view path) {
  std::string native;
  if (!ResolveExisting(path, &native)) return false;
  struct stat st;
  // Adds the owner's write permission to the present mode. A failure here is ignored; unlink alone
  // decides the result.
  if (::stat(native.c_str(), &st) == 0) ::chmod(native.c_str(), st.st_mode | S_IWUSR);
  return ::unlink(native.c_str()) == 0;
}

bool RenameWithoutReplacing(std::string_view from, std::string_view to) {
  std::string native;
  if (!ResolveExisting(from, &native)) return false;
  std::string target = ResolveForWrite(to);
  struct stat st;
  // rename would silently replace the target, hence this test. As the target is resolved without
  // regard to case, a name differing only in case from an existing one also counts as taken.
  if (::stat(target.c_str(), &st) == 0) return false;
  return std::rename(native.c_str(), target.c_str()) == 0;
}

std::string ProgramFilePath() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  // readlink adds no terminating zero, so the length comes from its result.
  return std::string(path, static_cast<size_t>(n));
}

// An earlier mapping is released first, even if this call then fails; pointers from data() are
// invalid from then on.
bool MappedFile::Open(std::string_view path) {
  Close();
  std::string native;
  if (!ResolveExisting(path, &native)) return false;
  int fd = ::open(native.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  size_ = static_cast<size_t>(st.st_size);
  if (size_ == 0) {
    // mmap refuses a length of 0, so an empty file gets a pointer to a static byte. data() is then
    // non-null after success, and Close skips munmap because size_ is 0.
    static const uint8_t kEmpty = 0;
    data_ = &kEmpty;
    ::close(fd);
    return true;
  }
  void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  // The descriptor is already closed at this point, as a mapping outlives it. size_ goes back to 0
  // so that the object reads as closed.
  if (p == MAP_FAILED) {
    size_ = 0;
    return false;
  }
  data_ = static_cast<const uint8_t*>(p);
  return true;
}

void MappedFile::Close() {
  if (data_ && size_) ::munmap(const_cast<uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace host
