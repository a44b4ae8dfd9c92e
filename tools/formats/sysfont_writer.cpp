/*
 * Writes one ini section per font, in vector order, skipping width keys that SysFontKeyWritable
 * refuses.
 */
#include "formats/sysfont_writer.h"

#include <cstdio>

namespace testsupport {

bool SysFontKeyWritable(unsigned char c) {
  // Refuses the characters that would end or split a key in the text.
  return c != 0 && c != '=' && c != '\t' && c != '/' && c != '\r' && c != '\n';
}

std::string WriteSysFontIni(const std::vector<SysFontPlan>& fonts) {
  std::string out;
  auto line = [&out](const std::string& key, int value) { out += key + "=" + std::to_string(value) + "\r\n"; };
  for (size_t n = 0; n < fonts.size(); ++n) {
    const SysFontPlan& f = fonts[n];
    char section[32];
    // Numbered by position, so the first font is [DATA00].
    std::snprintf(section, sizeof section, "[DATA%02zu]\r\n", n);
    out += section;
    line("TexWidth", f.texWidth);
    line("TexHeight", f.texHeight);
    line("FontWidth", f.fontWidth);
    line("FontHeight", f.fontHeight);
    line("FontWidthNum", f.fontWidthNum);
    line("FontStartU", f.fontStartU);
    line("FontStartV", f.fontStartV);
    line("Default", f.defaultWidth);
    for (const auto& [c, width] : f.widths) {
      if (!SysFontKeyWritable(c)) continue;
      // The character goes in as a raw byte: 'A' with width 12 gives "<A>=12".
      line(std::string("<") + static_cast<char>(c) + ">", width);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace testsupport
