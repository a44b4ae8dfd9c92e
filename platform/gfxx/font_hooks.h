#pragma once
// Test hooks of the text objects: a maker of the tests' own fonts (a recording
// font) and injected creation failures.
#include <functional>

#include "gfxx/font.h"

namespace gfxx::testing {

using FontMaker = std::function<Result(gfx::Device* device, const FontDesc& desc, Font** out)>;
// CreateFont calls `maker` instead of opening a face; an empty maker restores the
// layer's own fonts.
void SetFontMaker(FontMaker maker);
// The next `count` creations of each kind fail with kResultOutOfMemory (0 turns it off).
void FailNextFontCreations(int count);
void FailNextSpriteCreations(int count);
void FailNextLineCreations(int count);

}  // namespace gfxx::testing
