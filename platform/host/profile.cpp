/*
 * Edits one entry of an ini-style file by reading it whole, changing a list of lines and writing
 * it back. Each line keeps its own line end, so joining the list again reproduces every untouched
 * byte. The new content goes through WriteWholeFile, which replaces the file in one step.
 */
#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/sjis.h"

namespace host {
namespace {

struct Line {
  std::string text;  // without its line end
  std::string end;   // "\r\n", "\n" or "" (last line)
};

// "a\r\nb" gives {"a", "\r\n"} and {"b", ""}. A '\r' not followed by '\n' stays in the text, and a
// file ending in a line end gets no extra empty line.
std::vector<Line> SplitLines(const std::vector<uint8_t>& bytes) {
  std::vector<Line> lines;
  std::string cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = static_cast<char>(bytes[i]);
    if (c == '\n') {
      Line l;
      if (!cur.empty() && cur.back() == '\r') {
        cur.pop_back();
        l.end = "\r\n";
      } else {
        l.end = "\n";
      }
      l.text = cur;
      lines.push_back(l);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back({cur, ""});
  return lines;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Only ASCII letters are compared without case. Two-byte characters must match in both bytes,
// since a second byte that looks like a letter is not one.
bool SameName(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsSjisLead(x)) {
      if (x != y || i + 1 >= n || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// The section name of a "[name]" line, or false.
bool SectionName(const Line& l, std::string* name) {
  std::string t = Trim(l.text);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// The name is everything before the first '=', trimmed, so a value may itself contain '='.
bool KeyName(const Line& l, std::string* name) {
  size_t eq = l.text.find('=');
  if (eq == std::string::npos) return false;
  *name = Trim(l.text.substr(0, eq));
  return true;
}

}  // namespace

bool WriteProfileString(const char* section, const char* key, const char* value,
                        std::string_view path) {
  if (!section) return false;
  std::vector<uint8_t> bytes;
  ReadWholeFile(path, &bytes);  // a missing file starts empty
  std::vector<Line> lines = SplitLines(bytes);
  // New lines take the first line end found in the file; "\r\n" serves for a file without any.
  std::string eol = "\r\n";
  for (const Line& l : lines) {
    if (!l.end.empty()) {
      eol = l.end;
      break;
    }
  }

  // Locate the section: [begin, end) are its lines after the header.
  size_t header = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (SectionName(lines[i], &name) && SameName(name, section)) {
      header = i;
      break;
    }
  }

  if (header == lines.size()) {
    // The file is not touched in this case, nor created if missing.
    if (!key || !value) return true;  // nothing to remove
    // An unfinished last line must be closed first, or the new header would be glued to it.
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
    lines.push_back({std::string("[") + section + "]", eol});
    lines.push_back({std::string(key) + "=" + value, eol});
  } else {
    // The section runs up to the next header or the end of the file. Only the first section of
    // that name is looked at.
    size_t end = header + 1;
    std::string name;
    while (end < lines.size() && !SectionName(lines[end], &name)) ++end;
    if (!key) {
      lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
    } else {
      // found == end means the key is absent, since the search stays below end.
      size_t found = end;
      for (size_t i = header + 1; i < end; ++i) {
        if (KeyName(lines[i], &name) && SameName(name, key)) {
          found = i;
          break;
        }
      }
      if (found != end) {
        if (value) {
          size_t eq = lines[found].text.find('=');
          // The text before '=' stays as it was, spaces included: "Name = x" set to "y" becomes
          // "Name =y".
          lines[found].text = lines[found].text.substr(0, eq) + "=" + value;
        } else {
          lines.erase(lines.begin() + static_cast<long>(found));
        }
      } else if (value) {
        // After the section's last non-blank line.
        size_t at = end;
        while (at > header + 1 && Trim(lines[at - 1].text).empty()) --at;
        // For "[A]", "x=1", "", "[B]" the search moves at from 3 to 2, so the key lands before the
        // blank line that parts the sections. at never drops below header + 1, so lines[at - 1] is
        // at worst the header itself.
        if (lines[at - 1].end.empty()) lines[at - 1].end = eol;
        lines.insert(lines.begin() + static_cast<long>(at), {std::string(key) + "=" + value, eol});
      }
    }
  }

  std::string out;
  for (const Line& l : lines) out += l.text + l.end;
  return WriteWholeFile(path, out.data(), out.size());
}

}  // namespace host
