// The parts of the bitmap fonts that go through the graphics device: glyphs written
// into textures, glyph pages rendered and read back, sheet texts drawn cell by cell.
#include <cstring>
#include <new>

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/AppFrame.h"
#include "app/BitmapFont.h"

namespace {

// Two surface formats are known here; any other yields GlyphFormat::None, which DrawFontGlyph
// still hands on to WriteGlyphPixels.
GlyphFormat GlyphFormatOf(gfx::Format format) {
  switch (format) {
    case gfx::Format::A8R8G8B8: return GlyphFormat::A8R8G8B8;
    case gfx::Format::A4R4G4B4: return GlyphFormat::A4R4G4B4;
    default: return GlyphFormat::None;
  }
}

constexpr int kScratchSize = 512;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Frees the handles of a run-time array of TextureHandles and the array.
void FreeHandleArray(TextureHandle* handles, int count) {
  if (!handles) return;
  // `count` may be smaller than the array: when a scratch texture fails at index s,
  // BuildGlyphPages passes s + 1.
  for (int i = 0; i < count; ++i) FreeTexture(handles[i]);
  delete[] handles;
}

// One page: the list's cells rendered into a render target, read back through a
// system-memory texture into a new managed texture. Null when a texture cannot be
// made or a copy fails.
TextureHandle RenderPage(DrawList* list) {
  TextureHandle target = CreateRenderTarget(kWordPageSize, kWordPageSize, gfx::Format::A8R8G8B8);
  TextureHandle staging = CreateSystemMemTexture(kWordPageSize, kWordPageSize, gfx::Format::A8R8G8B8);
  TextureHandle page = CreateTexture(kWordPageSize, kWordPageSize, gfx::Format::A8R8G8B8);
  // The three handles are tested together so that success and failure share one clean-up path
  // below.
  bool ok = HandleWrapper(target) && HandleWrapper(staging) && HandleWrapper(page);
  if (ok) {
    SetRenderTargetTexture(target);
    ClearBackBuffer(0x00000000u, gfx::kClearTarget);
    RenderDrawList(list);
    // The pixels travel in two hops, render target to staging and staging to page; a failure of
    // the first skips the second.
    ok = CopyTextureSurface(*target, *staging) && CopyTextureSurface(*staging, *page);
    // The scene target is bound again before `target` is freed, so the device is not left drawing
    // into a texture about to go. This runs even when a copy failed.
    SetRenderTargetTexture(SceneRenderTargets[0]);
  }
  FreeTexture(target);
  FreeTexture(staging);
  if (!ok) {
    FreeTexture(page);
    return nullptr;
  }
  return page;
}

}  // namespace

// Draws one character and returns the bytes ReadFontChar consumed. Every early exit returns that
// count too, so a caller's loop moves on past a character without a glyph. The texture stays
// locked on return: unlocking is the caller's part, as BuildGlyphPages does after its last glyph.
int DrawFontGlyph(const char* text, TextureHandle texture, const BitmapFont* font, int x, int y, uint32_t colour) {
  unsigned code = 0;
  int used = ReadFontChar(text, &code);
  int glyph = FontGlyphNumber(font, code);
  if (glyph < 0) return used;
  TextureWrapper* w = HandleWrapper(texture);
  if (!w) return used;
  void* bits = LockTexture(w, nullptr);
  if (!bits) return used;
  GlyphTarget target;
  target.bits = bits;
  target.pitch = w->lockedPitch;
  target.width = w->desc.width;
  target.height = w->desc.height;
  target.format = GlyphFormatOf(w->desc.format);
  WriteGlyphPixels(target, font, glyph, x, y, colour);
  return used;
}

// `length` counts bytes, not characters, and zero or less means up to the terminator. It is tested
// only where a character starts, so with length 3 and two-byte characters, i runs 0, 2, 4 and the
// second character is still drawn whole.
void DrawFontText(int length, const BitmapFont* font, int y, const char* text, uint32_t colour) {
  if (!font || !text) return;
  int x = 0;
  for (int i = 0; text[i] && (length <= 0 || i < length);) {
    i += DrawFontGlyph(text + i, TextCanvasTexture, font, x, y, colour);
    // The pen moves one glyph width per character, however many bytes it took, so a character
    // without a glyph leaves a gap.
    x += font->glyphWidth;
  }
}

void DrawWordText(const WordTextureInfo* info, const DynArray* pages, int x, int y, const char* text,
                  uint32_t colour, int layer) {
  if (!info || !pages || !text || !text[0]) return;
  if (WordCellsPerPage(info->width, info->height) == 0) return;
  int pen = x;
  for (int i = 0; text[i];) {
    int cell = FindWordChar(text + i, info);
    // A byte that starts no known character is skipped alone and leaves the pen where it is; a
    // match consumes two bytes.
    if (cell < 0) {
      ++i;
      continue;
    }
    int page = 0, cx = 0, cy = 0;
    WordCellPlace(info->width, info->height, cell, &page, &cx, &cy);
    // The unsigned comparison rejects a negative page as well as one past the end. The pen still
    // advances then, leaving a blank cell.
    if (static_cast<unsigned>(page) < pages->count) {
      TextureHandle handle = static_cast<TextureHandle>(pages->PointerAt(static_cast<unsigned>(page)));
      if (handle) {
        SubmitSprite(nullptr, handle, pen, y, info->width, info->height, cx, cy, info->width, info->height, colour, 0,
                     layer);
      }
    }
    pen += info->pitch;
    i += 2;
  }
}

// Works in two passes: glyphs are written at their own size into scratch textures, then drawn as
// sprites, scaled to the cell size, into the pages. Cells follow the order of `chars` through
// WordCellPlace, the same function DrawWordText uses to find them. The caller owns the result and
// releases it with FreeWordPages.
DynArray* BuildGlyphPages(const WordCharset* builder) {
  if (!builder) return nullptr;
  BitmapFont font;
  if (!MapBitmapFont(builder->font, builder->fontSize, &font)) return nullptr;
  const int cellW = builder->cellWidth, cellH = builder->cellHeight;
  const int cellsPerPage = WordCellsPerPage(cellW, cellH);
  const int glyphW = font.glyphWidth, glyphH = font.glyphHeight;
  // For 24 by 24 glyphs this gives 21 per row and 21 rows, 441 per scratch texture. A glyph larger
  // than the texture gives 0, refused below before anything divides by it.
  const int perRow = kScratchSize / glyphW, rows = kScratchSize / glyphH;
  if (cellsPerPage == 0 || perRow == 0 || rows == 0) return nullptr;
  const int perScratch = perRow * rows;
  const int num = static_cast<int>(builder->chars.count);
  const uint16_t* codes = builder->chars.As<uint16_t>();

  // Every glyph into the scratch textures, row by row.
  const int scratchCount = (num + perScratch - 1) / perScratch;
  // An empty charset still allocates one handle, and the trailing parentheses start all of them as
  // null.
  TextureHandle* scratch = new (std::nothrow) TextureHandle[scratchCount > 0 ? scratchCount : 1]();
  if (!scratch) return nullptr;
  for (int s = 0; s < scratchCount; ++s) {
    scratch[s] = CreateTexture(kScratchSize, kScratchSize, gfx::Format::A8R8G8B8);
    if (!HandleWrapper(scratch[s])) {
      FreeHandleArray(scratch, s + 1);
      return nullptr;
    }
  }
  for (int n = 0; n < num; ++n) {
    const int m = n % perScratch;
    const char text[3] = {static_cast<char>(codes[n] >> 8), static_cast<char>(codes[n] & 0xFF), 0};
    // With 21 per row, m = 45 lands in column 3, row 2. The second pass repeats this formula for
    // its source rectangle, so both must change together.
    DrawFontGlyph(text, scratch[n / perScratch], &font, (m % perRow) * glyphW, (m / perRow) * glyphH, kWhite);
  }
  // DrawFontGlyph left these locked; they have to be unlocked before the device can draw from
  // them.
  for (int s = 0; s < scratchCount; ++s) UnlockTexture(*scratch[s]);

  DynArray* pages = new (std::nothrow) DynArray;
  if (!pages) {
    FreeHandleArray(scratch, scratchCount);
    return nullptr;
  }
  pages->pointerMode = 1;
  pages->elemSize = sizeof(TextureHandle);
  DrawList list;
  CreateDrawList(&list, 10, 100);
  bool ok = list.table != nullptr;
  const int pageCount = (num + cellsPerPage - 1) / cellsPerPage;
  for (int p = 0; ok && p < pageCount; ++p) {
    ClearDrawList(&list);
    // Filter and blend mode are set for the submissions and put to 1, not to their earlier values,
    // before the page is rendered.
    CurrentTextureFilter = 3;
    CurrentBlendMode = 5;
    for (int n = p * cellsPerPage; n < num && n < (p + 1) * cellsPerPage; ++n) {
      const int m = n % perScratch;
      int page = 0, dx = 0, dy = 0;
      WordCellPlace(cellW, cellH, n, &page, &dx, &dy);
      SubmitSprite(&list, scratch[n / perScratch], dx, dy, cellW, cellH, (m % perRow) * glyphW, (m / perRow) * glyphH,
                   glyphW, glyphH, kWhite, 0, 0);
    }
    CurrentTextureFilter = 1;
    CurrentBlendMode = 1;
    TextureHandle page = RenderPage(&list);
    // A page that could not be pushed does not belong to the array, so it is freed here;
    // FreeWordPages below frees those already stored.
    ok = page && host::Succeeded(pages->Push(page));
    if (page && !ok) FreeTexture(page);
  }
  FreeDrawList(&list);
  // Scratch textures are shared by all pages and can go only after the last one is rendered.
  FreeHandleArray(scratch, scratchCount);
  if (!ok) {
    FreeWordPages(pages);
    return nullptr;
  }
  return pages;
}

void FreeWordPages(DynArray* pages) {
  if (!pages) return;
  for (unsigned i = 0; i < pages->count; ++i) FreeTexture(static_cast<TextureHandle>(pages->PointerAt(i)));
  DeleteDynArray(pages);
}
