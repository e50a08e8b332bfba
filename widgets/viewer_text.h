#pragma once
// A Windows-1251 text file turned into the text the viewer shows: one '\n' for every line end
// (CR LF, LF CR, a lone CR, a lone LF or a form feed), tabs kept, "?" for every NUL.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace quintrel {

class ViewerTextDecoder {
 public:
  // Appends the shown form of the next bytes of the file to out; a pair of line-end bytes may be
  // split between two calls.
  void decode(std::string_view bytes, QString& out);

 private:
  char pendingLineEnd_ = 0;  // CR or LF just turned into a line break, whose partner may follow
};

QString decodeViewerText(std::string_view bytes);

// Reads the file at path (system bytes); nothing when it cannot be opened or read.
std::optional<QString> readViewerText(const std::string& path);

}  // namespace quintrel
