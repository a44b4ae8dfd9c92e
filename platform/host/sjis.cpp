#include "host/sjis.h"

#include <iconv.h>

#include <cerrno>

namespace host {
namespace {
bool Convert(const char* to, const char* from, std::string_view in, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buf(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  out->assign(buf.data(), buf.size() - dstLeft);
  return ok && srcLeft == 0;
}
}  // namespace

bool SjisToUtf8(std::string_view sjis, std::string* out) { return Convert("UTF-8", "CP932", sjis, out); }
bool Utf8ToSjis(std::string_view utf8, std::string* out) { return Convert("CP932", "UTF-8", utf8, out); }

}  // namespace host
