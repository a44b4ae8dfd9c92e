// Writes a few win quote files into the folder given.
#include <string>

#include "support/test_env.h"

namespace {
bool Save(const std::string& dir, const char* name, const std::string& text) {
  return testsupport::WriteFile(dir + "/" + name, text);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const std::string a = "\x82\xA0", i = "\x82\xA2", line = "\x81\xA1";
  // This text has CRLF line ends, a closed angle bracket pair and a final END line; the doubled
  // backslash puts one real backslash before "rest".
  std::string plain = "// quotes\r\n-1 0 0 win01.ogg " + a + i + line + a + "<" + i + ">\r\n3 257 2 v2 " + i +
                      "\\rest\r\nEND\r\n";
  // The second line stops after a lone first byte of a two-byte character, with its "<" still open
  // and no line end or END.
  std::string open = "0 2 1 " + std::string(40, 'v') + ".wav " + std::string(300, 'x') + "\r\n1 1 1 v " + a + "<" +
                     i + "\x82";
  // Mixes a bare LF with CRLF, then adds an empty line and leaves out END.
  std::string lf = "5 0 0 v a\n6 0 0 w b\r\n\r\n";
  bool ok = Save(dir, "plain.txt", plain) && Save(dir, "open.txt", open) && Save(dir, "lf.txt", lf);
  return ok ? 0 : 1;
}
