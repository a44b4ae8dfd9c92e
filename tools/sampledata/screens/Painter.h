#pragma once
// Drawing the sample pictures: shapes, gradients and lettering on RGBA pictures.
#include <memory>
#include <string>

#include "formats/image_writer.h"
#include "formats/text_raster.h"
#include "sampledata/SampleOutput.h"

namespace sampledata::screens {

using testsupport::Picture;
using testsupport::Rgba;

// The two faces every lettering uses; Open fails when either is not installed.
struct Faces {
  std::unique_ptr<testsupport::TextFace> latin;     // DejaVu Sans
  std::unique_ptr<testsupport::TextFace> japanese;  // IPAGothic
  bool Open(std::string* error);
  // The face for a text: the Japanese one when it holds anything beyond ASCII.
  testsupport::TextFace& For(const std::string& utf8);
};

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// Source-over blend of one pixel (clipped).
void Blend(Picture* p, int x, int y, Rgba c);
void FillBox(Picture* p, Box b, Rgba c);
// A vertical gradient from `top` to `bottom`.
void GradientBox(Picture* p, Box b, Rgba top, Rgba bottom);
// A border `thickness` pixels wide.
void FrameBox(Picture* p, Box b, Rgba c, int thickness);
// A filled disc, a ring and a soft radial glow centred in the box.
void Disc(Picture* p, Box b, Rgba c);
void Ring(Picture* p, Box b, Rgba c, float thicknessFraction);
void Glow(Picture* p, Box b, Rgba c);
// A horizontal streak: bright along the middle row, fading up, down and to the ends.
void Streak(Picture* p, Box b, Rgba c);
// Grey noise bands.
void Noise(Picture* p, Box b, SampleRandom* rng, int alpha);
// Diagonal stripes.
void Stripes(Picture* p, Box b, Rgba c, int period);
// Coverage drawn in a colour.
void Stamp(Picture* p, const testsupport::GreyBitmap& cover, int x, int y, Rgba c);
// The text fitted into the box (largest size whose ink fits, centred), drawn in the
// colour over a one-pixel dark outline when `outline` is set.
void FitText(Picture* p, Faces* faces, Box b, const std::string& utf8, Rgba c, bool outline = true);
// Text from its pen position at a given pixel size; returns the advance.
int DrawText(Picture* p, Faces* faces, int x, int baseline, int pixels, const std::string& utf8, Rgba c);

}  // namespace sampledata::screens
