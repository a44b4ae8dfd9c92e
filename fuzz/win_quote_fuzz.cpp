// The win quote reader and the message clean-up over arbitrary text: the table
// parse, its .wmt image, the clean-up in every mode and the choice over what was read.
#include <cstdint>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "scenes/WinQuotes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the bytes and one NUL: a read past the text's end is caught.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  ParseWinQuotes(text.data());
  std::vector<uint8_t> image(WinQuoteImageSize());
  WriteWinQuoteImage(image.data());
  for (int mode = 0; mode < 3; ++mode) HeapFreeCounted(CleanMessageText(text.data(), mode));
  for (int i = 0; i < WinQuoteCount; ++i) HeapFreeCounted(CleanMessageText(WinQuoteTable[i].text, 1));
  uint8_t usage[kWinQuoteSlots] = {};
  ChooseWinQuote(usage);
  return 0;
}
