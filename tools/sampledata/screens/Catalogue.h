#pragma once
// The picture catalogue: one entry per picture file the screens load, with its size,
// its file form and the elements drawn where the screens cut it.
#include <string>
#include <vector>

#include "screens/Painter.h"

namespace sampledata::screens {

enum class FileForm {
  Png,        // base-name load, alpha where drawn over the scene
  PngOpaque,  // base-name load, full-screen or backdrop
  BmpMasked,  // the path names a .bmp; a "_m.bmp" mask carries the alpha
  Bmp,        // the path names a .bmp; no mask
};

enum class Ink {
  Text,      // lettering fitted into the box
  Fill,      // a solid box
  Gradient,  // a vertical gradient from colour to colour2
  Panel,     // a filled box with a lighter frame
  Frame,     // a border only
  Disc,
  Ring,
  Glow,      // a soft radial light
  Streak,
  Noise,
  Stripes,
};

struct Element {
  Box box;
  Ink ink = Ink::Fill;
  Rgba colour{255, 255, 255, 255};
  Rgba colour2{0, 0, 0, 255};
  std::string text;  // UTF-8
};

struct PictureEntry {
  std::string path;  // game path: no extension for base-name loads, else with ".bmp"
  int width = 0;
  int height = 0;
  FileForm form = FileForm::Png;
  std::vector<Element> elements;  // drawn in order; their boxes are the sampled rectangles
  // Elements drawn first that no screen samples on their own (backgrounds).
  std::vector<Element> backdrop;
};

// Every shared picture of the screens (per-character pictures are not listed here).
std::vector<PictureEntry> ScreenPictureCatalogue();

// The picture of an entry.
Picture PaintEntry(const PictureEntry& entry, Faces* faces, SampleRandom* rng);
// The files of an entry: game path and bytes (a BMP and its mask for BmpMasked).
struct PictureFile {
  std::string path;
  std::vector<uint8_t> bytes;
};
std::vector<PictureFile> EncodeEntry(const PictureEntry& entry, const Picture& picture);

// Helpers for building entries.
Element TextAt(Box b, const std::string& text, Rgba colour = {255, 255, 255, 255});
Element InkAt(Box b, Ink ink, Rgba colour = {255, 255, 255, 255}, Rgba colour2 = {0, 0, 0, 255});
// `count` cells of w x h in rows of `perRow` from (x, y), each lettered with the
// next text (cycling), appended to the entry.
void AddCells(PictureEntry* e, int x, int y, int w, int h, int count, int perRow,
              const std::vector<std::string>& texts, Rgba colour = {255, 255, 255, 255});

}  // namespace sampledata::screens
