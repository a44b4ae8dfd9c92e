/*
 * Lays a centred text grid over the screen and strips marker characters from text. The size,
 * column and row setters all end in recomputeCells; columnX, rowY and getTextPosition then turn
 * grid places into pixels from those cells.
 */
#include "testmenu/tcl_draw.h"

#include <algorithm>
#include <cmath>

namespace {

// With marker '*', "A*BC*D" gives "ABCD"; hidden, it gives "A--D" for the replacement "--", or two
// blanks between A and D when the replacement is empty, so the length stays that of the shown
// text.
template <typename Char>
std::basic_string<Char> StripMarkers(std::basic_string_view<Char> text, Char marker,
                                     std::basic_string_view<Char> replacement, bool hide) {
  std::basic_string<Char> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != marker) {
      out.push_back(text[i++]);
      continue;
    }
    size_t close = text.find(marker, i + 1);
    if (close == std::basic_string_view<Char>::npos) {
      ++i;  // a marker without a partner
      continue;
    }
    std::basic_string_view<Char> marked = text.substr(i + 1, close - i - 1);
    if (!hide) out.append(marked);
    else if (!replacement.empty()) out.append(replacement);
    else out.append(marked.size(), static_cast<Char>(' '));
    i = close + 1;
  }
  return out;
}

}  // namespace

std::wstring TclDraw::getTextString(std::wstring_view text, wchar_t marker, std::wstring_view replacement) const {
  return StripMarkers<wchar_t>(text, marker, replacement, hideMarked_ != 0);
}

std::string TclDraw::getTextString(std::string_view text, char marker, std::string_view replacement) const {
  return StripMarkers<char>(text, marker, replacement, hideMarked_ != 0);
}

void TclDraw::getTextPosition(int* x, int* y, TclPos pos, std::wstring_view text, int alignment) const {
  const int x0 = columnX(pos.column);
  const int w = textWidth(text);
  // At 640 x 480, not vertical, with 9-pixel cells, column 2 is at x 98. Ten characters take 90
  // pixels, so alignment 2 gives 640 - 90 - 98 = 452 and the text ends 98 pixels from the right
  // edge.
  int px = x0;
  if (alignment == 1 || alignment == 3) px = (getWidth() - w) >> 1;
  else if (alignment == 2) px = getWidth() - w - x0;
  if (x) *x = px;
  if (y) *y = rowY(pos.row);
}

void TclDraw::setLayout(int vertical, int width, int height) {
  vertical_ = vertical ? 1 : 0;
  width_ = width;
  height_ = height;
  recomputeCells();
}

void TclDraw::setWidth(int w) {
  width_ = w;
  recomputeCells();
}

void TclDraw::setHeight(int h) {
  height_ = h;
  recomputeCells();
}

void TclDraw::setSize(int w, int h) {
  width_ = w;
  height_ = h;
  recomputeCells();
}

void TclDraw::setColumns(int columns) {
  columns_ = columns;
  recomputeCells();
}

void TclDraw::setRows(int rows) {
  rows_ = rows;
  recomputeCells();
}

void TclDraw::recomputeCells() {
  // Replacing counts of zero or less also keeps the divisions below from dividing by zero.
  if (columns_ <= 0) columns_ = kDefaultColumns;
  if (rows_ <= 0) rows_ = kDefaultRows;
  // A double, so the quotient keeps its fraction for rounding: at 640 x 480 with 55 columns and 31
  // rows, 8.73 becomes 9 and 15.48 becomes 15.
  const double side = std::min(width_, height_);
  cellWidth_ = static_cast<int>(std::lround(side / columns_));
  cellHeight_ = static_cast<int>(std::lround(side / rows_));
}

int TclDraw::columnX(int column) const {
  return column * cellWidth_ + (width_ > height_ ? (width_ - height_) / 2 : 0);
}

int TclDraw::rowY(int row) const {
  return row * cellHeight_ + (height_ > width_ ? (height_ - width_) / 2 : 0);
}
