#pragma once
// Reading whole files, and text files as lists of single-byte lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

using TextLines = std::vector<std::string>;

// Splits text into lines: it ends at the first NUL byte; lines break at CR LF, a lone CR or a
// lone LF (LF followed by CR is two breaks); a break at the very end adds no empty line.
TextLines splitTextLines(std::string_view text);

// The whole text of a list of lines: every line followed by CR LF, the last one included.
std::string joinTextLines(const TextLines& lines);

// Result of reading a whole file.
struct FileBytes {
  std::string bytes;
  bool ok = false;
  std::string error;  // the system's reason when !ok (for example "No such file or directory")
  bool missing = false;  // !ok because nothing exists at the path
};

// Reads the whole file at path (system bytes). Fails for a missing or unreadable file, a folder,
// or anything that is not a regular file.
FileBytes readFileBytes(const std::string& path);

// Result of loading a text file.
struct LoadedText {
  TextLines lines;
  bool ok = false;
  std::string error;  // the system's reason when !ok (for example "No such file or directory")
};

// Reads the whole file at path (system bytes) and splits it as splitTextLines does.
// Fails for a missing or unreadable file, a folder, or anything that is not a regular file.
LoadedText loadTextFile(const std::string& path);

}  // namespace quintrel
