#pragma once
// Small pieces the catalogue's builders share: the house colours, number formats,
// entries and writing a file through the sink.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "screens/Catalogue.h"

namespace sampledata::screens::kit {

inline const Rgba kWhite{255, 255, 255, 255};
inline const Rgba kGold{250, 206, 96, 255};
inline const Rgba kSky{120, 200, 255, 255};
inline const Rgba kRed{230, 70, 60, 255};
inline const Rgba kGrey{170, 170, 180, 255};

inline std::string Fmt(const char* format, int a, int b = 0) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

inline std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

inline PictureEntry Entry(const std::string& path, int w, int h, FileForm form = FileForm::Png) {
  PictureEntry e;
  e.path = path;
  e.width = w;
  e.height = h;
  e.form = form;
  return e;
}

// An entry of one element.
inline PictureEntry One(PictureEntry e, Element element) {
  e.elements.push_back(std::move(element));
  return e;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Hands the file to the sink; false with a message when the sink refuses it.
inline bool Put(const FileSink& sink, const std::string& path, std::vector<uint8_t> bytes) {
  if (sink(path, std::move(bytes))) return true;
  std::fprintf(stderr, "sample data: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace sampledata::screens::kit
