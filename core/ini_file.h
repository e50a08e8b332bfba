#pragma once
// INI text as the tool's settings and profile files hold it, edited in memory on bytes.
//
// Reading follows the usual private-profile rules: section and key names are matched with letter
// case ignored (the first of two equal names wins), a line is "name=value" with blanks around the
// name, around "=" and at the end of the value dropped, a value wrapped in matching double or
// single quotes is read without them, lines starting with ";" are comments. Values and sections
// of any size are read whole.
//
// Writing changes only the lines it must: a key's line is replaced where it stands or appended to
// its section, a missing section is appended to the file, an erased section loses its header and
// every line up to the next section. Every other line is kept byte for byte; lines the tool writes
// end in CR LF.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

// A name or value that an INI line cannot hold (a line break, a "]" in a section name, a key name
// with "=" or starting with ";" or "[").
class IniFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole number as the INI files store it: decimal with an optional sign, or hexadecimal after
// "$" or "0x"/"0X" (after an optional sign, up to eight digits, taken as 32 bits). Nothing else:
// an empty text, blanks, a fraction or a number out of range give nothing.
std::optional<std::int32_t> parseIniInteger(std::string_view text);

class IniFile {
 public:
  IniFile() = default;
  // The content of a file, as bytes.
  explicit IniFile(std::string_view content);

  // The whole file as it would be written.
  std::string content() const;

  // The key names of a section in file order (duplicates included); empty for a missing section.
  std::vector<std::string> keyNames(std::string_view section) const;
  // The value of a key, without matching quotes around it; nothing when the key is missing.
  std::optional<std::string> read(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // The value read as parseIniInteger reads it, or fallback.
  std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;

  // Replaces the key's value where it stands, or appends the key to its section (and the section
  // to the file). Throws IniFormatError for a name or value no line can hold.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
  // Removes the section's header and everything up to the next section; a missing one is no error.
  void eraseSection(std::string_view section);
  // Removes every line of the key in the section; a missing one is no error.
  void eraseKey(std::string_view section, std::string_view key);

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::string bytes;  // as in the file, line break included
    Kind kind = Kind::Other;
    std::string name;   // section or key name
    std::string value;  // a key's value as written, quotes included
  };
  static Line parse(std::string bytes);
  // Index of the first section of that name, or npos.
  std::size_t findSection(std::string_view section) const;
  // One past the section's last line (the next section's header or the end).
  std::size_t sectionEnd(std::size_t header) const;
  // Gives the last line a line break so that a line can follow it.
  void endLastLine();

  std::vector<Line> lines_;
};

}  // namespace quintrel

namespace quintrel {

struct IniReadResult {
  IniFile file;
  bool ok = false;       // read, or missing (then empty)
  bool missing = false;  // nothing at the path
  std::string error;     // the system's reason when the file could not be read
};
// Reads the INI file at path (the system's bytes); a missing file reads as an empty one.
IniReadResult readIniFile(const std::string& path);

struct IniWriteResult {
  bool ok = false;
  std::string error;  // the system's reason when !ok
};
// Reads the file at path (a missing one as empty), lets edit change it, and replaces the file
// whole with the result. A file that exists but cannot be read is left alone and the update fails,
// as it does when edit throws IniFormatError (its text is the reason).
IniWriteResult updateIniFile(const std::string& path, const std::function<void(IniFile&)>& edit);

}  // namespace quintrel
