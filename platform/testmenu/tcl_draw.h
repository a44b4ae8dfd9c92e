#pragma once
// The test-menu framework's drawing base. It keeps the layout (size in pixels, a
// text grid of columns and rows, the cell size, the orientation) and the hide-marked
// flag; the game derives the renderer that really draws text.
//
// Grid rules: the cell width is the smaller of width and height divided by the
// columns, the cell height the smaller of the two divided by the rows, each rounded
// to the nearest integer. Column c lies at c x cell width plus half the amount by
// which the width exceeds the height; row r at r x cell height plus half the amount
// by which the height exceeds the width. So the grid is a square centred on the
// screen.
//
// Colours are the framework's 32-bit values: bits 8-15 red, 16-23 green, 24-31
// blue; bits 0-7 are ignored (TclColor makes one).
#include <cstdint>
#include <string>
#include <string_view>

// A place on the text grid.
struct TclPos {
  int column = 0;
  int row = 0;
};

constexpr uint32_t TclColor(uint32_t r, uint32_t g, uint32_t b) {
  return ((r & 255u) << 8) | ((g & 255u) << 16) | ((b & 255u) << 24);
}

class TclDraw {
 public:
  static constexpr int kDefaultColumns = 55;
  static constexpr int kDefaultRows = 31;

  TclDraw() = default;
  virtual ~TclDraw() = default;

  // A copy of `text` without the marker characters. Text between a pair of markers
  // is kept, or, while the hide-marked flag is set, replaced: by `replacement` when
  // it is not empty, else by a blank for each of its characters. A marker without a
  // partner is dropped.
  virtual std::wstring getTextString(std::wstring_view text, wchar_t marker, std::wstring_view replacement) const;
  virtual std::string getTextString(std::string_view text, char marker, std::string_view replacement) const;

  // Pixel position of a text at a grid position by alignment: 1 and 3 centred on the
  // screen, 2 as far from the right edge as the column from the left, any other
  // value at the column.
  virtual void getTextPosition(int* x, int* y, TclPos pos, std::wstring_view text, int alignment) const;
  // The width of a text in pixels; the base counts a character as one cell.
  virtual int textWidth(std::wstring_view text) const { return static_cast<int>(text.size()) * getCellWidth(); }

  // Layout set-up: the orientation and size; columns and rows stay (defaults when 0).
  virtual void setLayout(int vertical, int width, int height);

  // Text drawing, the renderer's: a text at a grid position by alignment, and a text
  // at a pixel position. The base draws nothing.
  virtual void drawItemText(TclPos pos, std::wstring_view text, uint32_t colour, int alignment, int extra) {}
  virtual void drawString(int x, int y, uint32_t colour, std::wstring_view text) {}

  virtual void setHideMarked(int on) { hideMarked_ = on; }
  virtual void setVertical(int on) { vertical_ = on ? 1 : 0; }
  virtual void setCellWidth(int w) { cellWidth_ = w; }
  virtual void setCellHeight(int h) { cellHeight_ = h; }
  // These recompute the cells.
  virtual void setWidth(int w);
  virtual void setHeight(int h);
  virtual void setSize(int w, int h);
  virtual void setColumns(int columns);
  virtual void setRows(int rows);

  virtual int getHideMarked() const { return hideMarked_; }
  virtual int getVertical() const { return vertical_; }
  // In the vertical layout width and height, and cell width and cell height, swap.
  virtual int getCellWidth() const { return vertical_ ? cellHeight_ : cellWidth_; }
  virtual int getCellHeight() const { return vertical_ ? cellWidth_ : cellHeight_; }
  virtual int getWidth() const { return vertical_ ? height_ : width_; }
  virtual int getHeight() const { return vertical_ ? width_ : height_; }
  virtual int getColumns() const { return columns_; }
  virtual int getRows() const { return rows_; }

  // Pixel x of a column and y of a row.
  virtual int columnX(int column) const;
  virtual int rowY(int row) const;

 protected:
  void recomputeCells();

  int hideMarked_ = 0;
  int width_ = 0, height_ = 0;
  int columns_ = 0, rows_ = 0;
  int cellWidth_ = 0, cellHeight_ = 0;
  int vertical_ = 0;
};
