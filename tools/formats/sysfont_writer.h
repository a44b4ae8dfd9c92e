#pragma once
// Writer of the system-font description (_sysfont.ini): per font a section
// "DATA%02d" with the picture and cell keys, the default width and one "<c>" key per
// character width. Lines end in CR LF, as the ini reader wants.
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct SysFontPlan {
  int texWidth = 0;
  int texHeight = 0;
  int fontWidth = 0;
  int fontHeight = 0;
  int fontWidthNum = 1;
  int fontStartU = 0;
  int fontStartV = 0;
  int defaultWidth = 16;
  std::map<unsigned char, int> widths;  // character -> width
};

// True when a width key of the character can be written and read back: the ini
// text cannot hold '=', TAB, '/', CR, LF or NUL inside a key.
bool SysFontKeyWritable(unsigned char c);
// The text of the file; characters whose key cannot be written are left out (they
// read as the default width).
std::string WriteSysFontIni(const std::vector<SysFontPlan>& fonts);

}  // namespace testsupport
