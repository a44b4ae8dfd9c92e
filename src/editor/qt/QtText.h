#pragma once
// Text between the editor (Shift-JIS bytes, the editor's path form) and Qt
// (Unicode, native paths).
#include <QString>
#include <string>

namespace editor::qt {

// Shift-JIS bytes as Unicode; a byte sequence without a Unicode form shows as '?'.
QString FromSjis(const std::string& sjis);
// Unicode as Shift-JIS; a character without a Shift-JIS form is dropped.
std::string ToSjis(const QString& text);
// A native path as the editor keeps it (Shift-JIS, backslashes), and back.
std::string ToEditorPath(const QString& native);
QString FromEditorPath(const std::string& path);

}  // namespace editor::qt
