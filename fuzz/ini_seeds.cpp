// Writes a few ini texts into the folder given.
#include <cstdio>
#include <string>
#include "support/test_env.h"

namespace {
bool Save(const std::string& dir, const char* name, const std::string& text) {
  return testsupport::WriteFile(dir + "/" + name, text);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  std::string n32(32, 'S');
  // The first line up to a zero byte names a section and key to look up.
  std::string debug = std::string("Debug=SSFormat") + '\0' +
                      "[Debug]\r\nSSFormat = BMP // shot\r\nFrameSkip=60.0\r\n";
  std::string tabs = std::string("A=Key") + '\0' + "[A]\r\n// c\r\n\tKey\t= 7\r\nCount // x = 5\r\n[A]\r\nKey=2";
  std::string ends = std::string("B=K") + '\0' + "[A]\rK=1\r[B]\nK=2\n[" + n32 + "]\r\nK=3\r\n";
  bool ok = Save(dir, "debug.ini", debug) && Save(dir, "tabs.ini", tabs) && Save(dir, "ends.ini", ends);
  return ok ? 0 : 1;
}
