/*
 * Converts text and paths between the editor's Shift-JIS and Qt's Unicode. Both directions try the
 * whole string first and go character by character only when that fails, so one bad character does
 * not lose the rest. The path functions exchange the slashes on the Shift-JIS bytes.
 */
#include "editor/qt/QtText.h"

#include <QList>

#include "host/sjis.h"

namespace editor::qt {

QString FromSjis(const std::string& sjis) {
  std::string utf8;
  if (host::SjisToUtf8(sjis, &utf8)) return QString::fromUtf8(utf8);
  QString out;
  for (size_t i = 0; i < sjis.size();) {
    // A lead byte at the very end has no partner and is tried alone.
    size_t n = host::IsSjisLead(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
    if (host::SjisToUtf8(sjis.substr(i, n), &utf8)) {
      out += QString::fromUtf8(utf8);
    } else {
      out += QLatin1Char('?');
    }
    i += n;
  }
  return out;
}

std::string ToSjis(const QString& text) {
  std::string sjis;
  QByteArray utf8 = text.toUtf8();
  if (host::Utf8ToSjis(std::string(utf8.constData(), utf8.size()), &sjis)) return sjis;
  // Character by character: one without a Shift-JIS form is dropped.
  std::string out;
  const QList<uint> codes = text.toUcs4();
  for (uint c : codes) {
    char32_t code = c;
    QByteArray one = QString::fromUcs4(&code, 1).toUtf8();
    // A result of "?" is taken as a substitute and dropped, unless the character is itself a
    // question mark.
    if (host::Utf8ToSjis(std::string(one.constData(), one.size()), &sjis) &&
        (sjis != "?" || code == U'?')) {
      out += sjis;
    }
  }
  return out;
}

std::string ToEditorPath(const QString& native) {
  std::string path = ToSjis(native);
  for (size_t i = 0; i < path.size(); ++i) {
    if (host::IsSjisLead(static_cast<unsigned char>(path[i]))) {
      ++i;
    } else if (path[i] == '/') {
      path[i] = '\\';
    }
  }
  return path;
}

QString FromEditorPath(const std::string& path) {
  std::string p = path;
  for (size_t i = 0; i < p.size(); ++i) {
    // A second byte can equal a backslash, as in 0x83 0x5C, so the byte after a lead byte is
    // skipped; replacing it would change the character.
    if (host::IsSjisLead(static_cast<unsigned char>(p[i]))) {
      ++i;
    } else if (p[i] == '\\') {
      p[i] = '/';
    }
  }
  return FromSjis(p);
}

}  // namespace editor::qt
