#pragma once
// The test menu's renderer: draws the framework's texts with a font on the game's
// device, each text first in opaque black one pixel down and right (its shadow),
// then in its colour, line by line one cell height apart.
#include <string_view>

#include "gfx/device.h"
#include "gfxx/font.h"
#include "testmenu/tcl_draw.h"

class TCL_Draw_Demo : public TclDraw {
 public:
  // The longest line drawn; longer lines are cut.
  static constexpr size_t kMaxLineChars = 511;
  // Columns and rows of the grid.
  static constexpr int kColumns = 36;
  static constexpr int kRows = 27;

  // Font, sprite and line start null; initDraw makes them.
  explicit TCL_Draw_Demo(gfx::Device* device) : device_(device) {}
  // Releases the sprite, the font and the line, each if set.
  ~TCL_Draw_Demo() override;

  void drawItemText(TclPos pos, std::wstring_view text, uint32_t colour, int alignment, int extra) override;
  void drawString(int x, int y, uint32_t colour, std::wstring_view text) override;

  // The layout (horizontal: 36 columns, 27 rows of the given size; vertical: the
  // two sides swapped, 27 columns, 36 rows) and the font of 0.85 cell heights.
  virtual void initDraw(int vertical, int width, int height);
  // Clears the bound target to opaque black.
  virtual void clearScreen();
  // Pixel position of a text at a grid position: alignment 1 and 3 centred on the
  // screen, 2 as far from the right edge as the column from the left, any other
  // value at the column.
  virtual void getTextPos(int* x, int* y, TclPos pos, std::wstring_view text, int alignment);

  // The width of a text as the font draws it; 0 without font or sprite.
  int measureText(std::wstring_view text) const;
  int textWidth(std::wstring_view text) const override { return measureText(text); }
  void drawTextLines(std::wstring_view text, int x, int y, uint32_t colour);

  // A framework colour as the device's opaque ARGB.
  static uint32_t DeviceColour(uint32_t colour);

  gfx::Device* device() const { return device_; }
  gfxx::Font* font() const { return font_; }
  gfxx::Sprite* sprite() const { return sprite_; }
  gfxx::Line* line() const { return line_; }

 private:
  void releaseObjects();

  gfx::Device* device_;
  gfxx::Font* font_ = nullptr;
  gfxx::Sprite* sprite_ = nullptr;
  gfxx::Line* line_ = nullptr;
  int initWidth_ = 0;  // the width initDraw was given (the vertical transform's shift)
};
