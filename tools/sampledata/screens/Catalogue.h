#pragma once
// The picture catalogue: one entry per picture file the screens load, with its size,
// its file form and the elements drawn where the screens cut it.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Figures.h"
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
  Figure,    // a fighter of the cast (FigureShot) fitted into the box
  Swatch,    // the main colours of a fighter in one palette, side by side
};

// A fighter drawn into an element's box: the pose fitted (feet on the box's bottom
// edge, or head and shoulders filling it), or the centre rows cropped to fill it.
struct FigureShot {
  int fighter = 0;
  FigurePose pose = FigurePose::Portrait;
  int palette = 0;
  float phase = 0.0f;
  bool crop = false;
  float cropFocus = 0.5f;  // crop: the source row (a fraction of its height) at the box's middle
  bool mirror = false;
  bool silhouette = false;  // every drawn pixel in the element's colour
  Rgba tint{255, 255, 255, 255};  // multiplies the colours
};

struct Element {
  Box box;
  Ink ink = Ink::Fill;
  Rgba colour{255, 255, 255, 255};
  Rgba colour2{0, 0, 0, 255};
  std::string text;  // UTF-8
  FigureShot shot;   // Figure and Swatch (fighter and palette)
};

struct PictureEntry {
  std::string path;  // game path: no extension for base-name loads, else with ".bmp"
  int width = 0;
  int height = 0;
  FileForm form = FileForm::Png;
  std::string maskPath;  // BmpMasked: the mask's path when it is not the "_m.bmp" form
  std::vector<Element> elements;  // drawn in order; their boxes are the sampled rectangles
  // Elements drawn first that no screen samples on their own (backgrounds).
  std::vector<Element> backdrop;
};

// Every shared picture of the screens.
std::vector<PictureEntry> ScreenPictureCatalogue();
// The pictures of each character of the cast (and of the RANDOM choice, 99).
std::vector<PictureEntry> CharacterPictureCatalogue();

// What painting needs: the faces, the cast and its rendered poses.
class PaintContext {
 public:
  PaintContext(Faces* faces, const FigureCast* cast) : faces_(faces), cast_(cast) {}
  Faces* faces() { return faces_; }
  const FigureCast* cast() const { return cast_; }
  // A fighter's pose in palette 0 (rendered once): the portrait 512 x 512, every
  // other pose 256 x 512.
  const Picture& Pose(int fighter, FigurePose pose, float phase);
  // A colour of palette 0's render in another palette of the fighter.
  Rgba Recolour(int fighter, int palette, Rgba c);

 private:
  Faces* faces_;
  const FigureCast* cast_;
  std::map<std::tuple<int, int, int>, Picture> poses_;
  std::map<std::pair<int, int>, std::map<uint32_t, Rgba>> recolours_;
};

// The picture of an entry.
Picture PaintEntry(const PictureEntry& entry, PaintContext* context, SampleRandom* rng);
// The files of an entry: game path and bytes (a BMP and its mask for BmpMasked).
struct PictureFile {
  std::string path;
  std::vector<uint8_t> bytes;
};
std::vector<PictureFile> EncodeEntry(const PictureEntry& entry, const Picture& picture);
// The paths EncodeEntry gives, without bytes.
std::vector<PictureFile> EncodeNames(const PictureEntry& entry);
// Everything that decides an entry's picture except its path (the path too when an
// element draws noise, whose stream follows the path).
std::string EntryLook(const PictureEntry& entry);

// The staff roll: the words of strip `line` of credit page `page`, and the roll's
// description (staffroll.txt) of the strips in order.

// Helpers for building entries.
Element TextAt(Box b, const std::string& text, Rgba colour = {255, 255, 255, 255});
Element InkAt(Box b, Ink ink, Rgba colour = {255, 255, 255, 255}, Rgba colour2 = {0, 0, 0, 255});
// `count` cells of w x h in rows of `perRow` from (x, y), each lettered with the
// next text (cycling), appended to the entry.
void AddCells(PictureEntry* e, int x, int y, int w, int h, int count, int perRow,
              const std::vector<std::string>& texts, Rgba colour = {255, 255, 255, 255});

}  // namespace sampledata::screens
