#pragma once
// A text file turned into the text the viewer shows: one '\n' for every line end (CR LF, LF CR, a
// lone CR, a lone LF or a form feed), tabs kept, "?" for every NUL. Windows-1251 unless told
// otherwise; a UTF-8 or UTF-16 file loses its byte-order mark.

#include <QString>
#include <QStringDecoder>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_encoding.h"

namespace quintrel {

class ViewerTextDecoder {
 public:
  explicit ViewerTextDecoder(TextEncoding encoding = TextEncoding::Cp1251);
  // Appends the shown form of the next bytes of the file to out; a pair of line-end bytes, or a
  // character's bytes, may be split between two calls.
  void decode(std::string_view bytes, QString& out);

 private:
  void appendShown(QStringView characters, QString& out);

  TextEncoding encoding_;
  QStringDecoder unicode_;   // for UTF-8 and UTF-16
  char16_t pendingLineEnd_ = 0;  // CR or LF just turned into a line break, whose partner may follow
};

QString decodeViewerText(std::string_view bytes, TextEncoding encoding = TextEncoding::Cp1251);

struct ViewerText {
  QString text;
  TextEncoding encoding = TextEncoding::Cp1251;
};

// Reads the file at path (system bytes); nothing when it cannot be opened or read. With
// detectEncoding its encoding is told by its bytes (detectTextEncoding), else it is Windows-1251.
std::optional<ViewerText> readViewerText(const std::string& path, bool detectEncoding = false);

}  // namespace quintrel
