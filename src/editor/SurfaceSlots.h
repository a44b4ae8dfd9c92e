#pragma once
// Operations on the numbered surface slots: off-screen surfaces and textures in
// the formats the 3D device offers, descriptions, the render target, fills,
// clipped copies, locks, line-drawing contexts and the preview snapshot.
#include <cstdint>

#include "editor/EditorGraphics.h"

namespace editor {

// Texture pixel formats by number.
enum FormatCode : int32_t {
  kFormatUnknown = 0,
  kFormatRgb24 = 20,
  kFormatArgb32 = 21,
  kFormatXrgb32 = 22,
  kFormatR5G6B5 = 23,
  kFormatX1R5G5B5 = 24,
  kFormatA1R5G5B5 = 25,
  kFormatA4R4G4B4 = 26,
  kFormatPalette8 = 41,
};

// CreateSurfaceSlot flags.
constexpr uint32_t kSlotVideoMemory = 0x1;   // falling back to system memory
constexpr uint32_t kSlotSystemMemory = 0x2;
constexpr uint32_t kSlot3DTarget = 0x4;

// The code a reported pixel format earns.
int32_t FormatCodeOf(const edgfx::PixelFormat& format);
// The code named by the high four bits of CreateTextureSlot's flags.
int32_t FormatCodeOfFlags(uint32_t formatFlags);
// EnumTextureFormats callback filling the TextureFormatEntry list (context: the state).
bool OnTextureFormat(const edgfx::PixelFormat& format, void* context);

int CreateSurfaceSlot(int32_t slot, int32_t width, int32_t height, uint32_t flags);
int CreateTextureSlot(int32_t slot, int32_t width, int32_t height, uint32_t formatFlags);
int SurfaceSlotExists(int32_t slot);
int ReadSurfaceDescription(int32_t slot, edgfx::SurfaceDesc* record);
// The slot that was the target before, or 0.
int SetRenderTargetSlot(int32_t slot);
int FillSurfaceSlot(int32_t slot, const edgfx::Rect* rect, uint32_t colour);
// mirror: 0, 2 (left-right), 4 (up-down) or 6 (both).
int BlitSurfaceSlot(int32_t destSlot, const edgfx::Rect* destRect, int32_t sourceSlot,
                    const edgfx::Rect* sourceRect, int32_t colourKey, int32_t mirror);
// The pixels; the row pitch is then the slot description's pitch.
void* LockSurfaceSlot(int32_t slot);
int UnlockSurfaceSlot(int32_t slot);
edgfx::DeviceContext* GetSurfaceDC(int32_t slot);
int ReleaseSurfaceDC(int32_t slot, edgfx::DeviceContext* dc);
void SuspendPreview();
void ResumePreview();

}  // namespace editor
