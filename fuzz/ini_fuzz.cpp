// The ini parser over arbitrary text: indexing, section lookups by index and by
// scan, the line walker with its getters, key lookups and the scanning steps.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first line (up to a zero byte) names a section and a key to look up.
  size_t cut = 0;
  while (cut < size && cut < 80 && data[cut] != 0) ++cut;
  std::string probe(reinterpret_cast<const char*>(data), cut);
  size_t eq = probe.find('=');
  std::string section = probe.substr(0, eq);
  std::string key = eq == std::string::npos ? std::string() : probe.substr(eq + 1);

  std::vector<char> text(data, data + size);
  text.push_back('\0');
  text.push_back('\0');
  IniFile ini;
  ini.AttachText(text.data());

  ini.GetValue(section.c_str(), key.empty() ? nullptr : key.c_str());
  char value[300];
  ini.GetKeyString(section.c_str(), key.c_str(), value, 256);

  std::vector<std::string> names;
  for (unsigned i = 0; ini.index && i < ini.index->count; ++i) {
    names.push_back(static_cast<IniSectionEntry*>(ini.index->PointerAt(i))->name);
  }
  names.push_back(section);
  for (const std::string& name : names) {
    if (!ini.SelectSection(name.c_str())) continue;
    char k[kIniKeyChars + 1] = {};
    std::vector<std::string> keys;
    while (ini.NextLine(k)) {
      ini.GetInt(0);
      ini.GetFloat(0.0f);
      ini.GetString(255, value);
      keys.push_back(k);
    }
    // Lookups select the section again, so they come after the walk.
    for (const std::string& each : keys) ini.GetKeyString(name.c_str(), each.c_str(), value, 255);
  }
  SkipIniBlanks(text.data());
  FindIniDelimiter(text.data(), "\t=");
  IniValueLength(text.data());
  return 0;
}
