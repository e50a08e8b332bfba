/*
 * Reads and edits INI text while keeping each line's original bytes, so content() gives back the
 * file unchanged except for the lines an edit touched. The constructor splits the text into lines,
 * and parse classifies each one as blank or comment, section header or key, with its trimmed name
 * and value. Lookups take the first section whose name matches with letter case ignored and scan
 * only up to the next header; writes replace or insert single lines ending in CRLF. readIniFile
 * and updateIniFile wrap this with reading the file and replacing its content, and updateIniFile
 * runs an edit between the two steps.
 */
#include "core/ini_file.h"

#include <algorithm>
#include <string>

#include "core/cp1251.h"
#include "core/text_file.h"
#include "platform/file_replace.h"

namespace quintrel {

namespace {

// New lines are always written with CRLF, whatever breaks the rest of the file uses.
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::size_t kNone = std::string::npos;

// '\r' counts as blank, so the CR of a CRLF line is trimmed from names and values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Names are compared with letter case ignored, by the code page's case table.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (cp1251::foldByte(static_cast<unsigned char>(a[i])) != cp1251::foldByte(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Only a matching pair is removed: 'x' gives x, while a value opened with one kind of quote and
// closed with the other stays as it is.
std::string_view withoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool holdsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Refuses any name or value that would parse back as a different line: a break splits the line,
// ']' ends a header early, '=' moves a key's split, and a key starting with ';' or '[' would read
// as a comment or a section.
void checkWritable(std::string_view section, std::string_view key, std::string_view value) {
  if (holdsLineBreak(section) || section.find(']') != std::string_view::npos)
    throw IniFormatError("INI section name cannot be stored: " + std::string(section));
  if (key.empty() || holdsLineBreak(key) || key.find('=') != std::string_view::npos || key.front() == ';' ||
      key.front() == '[')
    throw IniFormatError("INI key name cannot be stored: " + std::string(key));
  if (holdsLineBreak(value)) throw IniFormatError("INI value holds a line break: " + std::string(key));
}

// -1 marks a character that is not a hex digit, so callers reject the whole number.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Accepts an optional sign, then decimal digits or hex after $, 0x or 0X; blanks are not allowed,
// and read already trims values. Decimal spans -2147483648 to 2147483647, so "2147483648" is
// refused.
std::optional<std::int32_t> parseIniInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(text.front() == '$' ? 1 : 2);
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
      const int digit = hexDigit(c);
      if (digit < 0) return std::nullopt;
      magnitude = magnitude * 16 + static_cast<unsigned>(digit);
      // Checked after every digit, so magnitude never grows past 32 bits plus one digit and cannot
      // wrap in 64 bits.
      if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    }
    // Hexadecimal fills all 32 bits: $FFFFFFFF is -1.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Negation works on the 32-bit pattern: "-$1" gives 0 - 1 = 0xFFFFFFFF, which is -1, the same
    // as "$FFFFFFFF".
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (text.empty()) return std::nullopt;
  // The negative limit is one larger because -2147483648 has no positive counterpart in 32 bits.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  // Negating in 64 bits keeps -2147483648 representable before the narrowing cast.
  return static_cast<std::int32_t>(negative ? -value : value);
}

IniFile::IniFile(std::string_view content) {
  while (!content.empty()) {
    // Each line keeps its '\n', and a last line without one is kept as it is: "a=1\r\nb" becomes
    // "a=1\r\n" and "b".
    const std::size_t end = content.find('\n');
    const std::size_t length = end == std::string_view::npos ? content.size() : end + 1;
    lines_.push_back(parse(std::string(content.substr(0, length))));
    content.remove_prefix(length);
  }
}

IniFile::Line IniFile::parse(std::string bytes) {
  Line line;
  std::string_view text = bytes;
  // The break is dropped for parsing only; bytes keeps it for content().
  if (text.ends_with('\n')) text.remove_suffix(1);
  text = trimmed(text);
  // Only ';' starts a comment; any other text that is not a section is a key line, and without '='
  // its value stays empty.
  if (text.empty() || text.front() == ';') {
    // Blank lines and comments.
  } else if (const std::size_t close = text.find(']'); text.front() == '[' && close != std::string_view::npos) {
    line.kind = Kind::Section;
    line.name = trimmed(text.substr(1, close - 1));
  } else {
    line.kind = Kind::Key;
    const std::size_t equals = text.find('=');
    line.name = trimmed(text.substr(0, equals));
    if (equals != std::string_view::npos) line.value = trimmed(text.substr(equals + 1));
  }
  line.bytes = std::move(bytes);
  return line;
}

// Concatenating the stored bytes reproduces the input exactly for every line that no edit
// replaced.
std::string IniFile::content() const {
  std::string result;
  for (const Line& line : lines_) result += line.bytes;
  return result;
}

// Returns the first matching header; a later section of the same name is never read or written.
std::size_t IniFile::findSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, section)) return i;
  }
  return kNone;
}

// A section runs to the next header of any name or to the end, so lines before the first header
// belong to no section.
std::size_t IniFile::sectionEnd(std::size_t header) const {
  std::size_t end = header + 1;
  while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
  return end;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const {
  std::vector<std::string> names;
  const std::size_t header = findSection(section);
  if (header == kNone) return names;
  for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i) {
    // Names come in file order, spelled as in the file; a line with an empty name, such as "=x",
    // is skipped.
    if (lines_[i].kind == Kind::Key && !lines_[i].name.empty()) names.push_back(lines_[i].name);
  }
  return names;
}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key) const {
  const std::size_t header = findSection(section);
  if (header == kNone) return std::nullopt;
  for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i) {
    // The first matching key in the section wins and its quotes are stripped; a key line without
    // '=' reads as an empty string.
    if (lines_[i].kind == Kind::Key && sameName(lines_[i].name, key)) return std::string(withoutQuotes(lines_[i].value));
  }
  return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
  std::optional<std::string> value = read(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  const std::optional<std::string> value = read(section, key);
  if (!value) return fallback;
  // Both an absent key and text parseIniInteger rejects give fallback, so "abc" reads as fallback.
  return parseIniInteger(*value).value_or(fallback);
}

void IniFile::endLastLine() {
  // Appended lines would otherwise run on from a last line that has no break.
  if (!lines_.empty() && !lines_.back().bytes.ends_with('\n')) lines_.back().bytes += kLineBreak;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  // Checked before any change, so a refused write leaves the lines untouched.
  checkWritable(section, key, value);
  const std::string keyLine = std::string(key) + "=" + std::string(value) + std::string(kLineBreak);
  const std::size_t header = findSection(section);
  // A missing section is added at the end of the file with the key as its only line.
  if (header == kNone) {
    endLastLine();
    lines_.push_back(parse("[" + std::string(section) + "]" + std::string(kLineBreak)));
    lines_.push_back(parse(keyLine));
    return;
  }
  const std::size_t end = sectionEnd(header);
  std::size_t insertAt = header + 1;
  // insertAt follows the line after the last key, so a new key lands below the existing keys but
  // above blank or comment lines that end the section; with no keys it goes right under the
  // header.
  for (std::size_t i = header + 1; i < end; ++i) {
    Line& line = lines_[i];
    if (line.kind != Kind::Key) continue;
    if (sameName(line.name, key)) {
      // The key keeps its name as the file spells it; a line already holding the value is left as
      // it is.
      if (line.value != value) line = parse(line.name + "=" + std::string(value) + std::string(kLineBreak));
      return;
    }
    insertAt = i + 1;
  }
  // Inserting at the very end means the current last line must first gain a break.
  if (insertAt == lines_.size()) endLastLine();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), parse(keyLine));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
  // Written in decimal, which parseIniInteger reads back as the same value.
  writeString(section, key, std::to_string(value));
}

void IniFile::eraseSection(std::string_view section) {
  const std::size_t header = findSection(section);
  if (header == kNone) return;
  // Removes the header and every line up to the next header, comments and blanks included; only
  // the first section of that name goes.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
               lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
}

void IniFile::eraseKey(std::string_view section, std::string_view key) {
  const std::size_t header = findSection(section);
  if (header == kNone) return;
  const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(header + 1);
  const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header));
  // Every key line of that name in the section goes, not only the first; comments and other keys
  // keep their order.
  lines_.erase(std::remove_if(first, last, [&](const Line& line) { return line.kind == Kind::Key && sameName(line.name, key); }),
               last);
}

}  // namespace quintrel

namespace quintrel {

IniReadResult readIniFile(const std::string& path) {
  FileBytes read = readFileBytes(path);
  IniReadResult result;
  result.missing = read.missing;
  // A missing file is not an error: ok stays true and result.file keeps its default, so
  // updateIniFile goes on to run the edit.
  result.ok = read.ok || read.missing;
  if (read.ok) result.file = IniFile(read.bytes);
  else result.error = std::move(read.error);
  return result;
}

IniWriteResult updateIniFile(const std::string& path, const std::function<void(IniFile&)>& edit) {
  IniReadResult current = readIniFile(path);
  // A file that exists but cannot be read is reported without running edit.
  if (!current.ok) return {false, std::move(current.error)};
  try {
    edit(current.file);
  } catch (const IniFormatError& error) {
    return {false, error.what()};
  }
  // The whole content is handed over in one call after edit returns, so all of edit's writes reach
  // the file together.
  ReplaceResult replaced = replaceFileContent(path, current.file.content());
  return {replaced.ok, std::move(replaced.error)};
}

}  // namespace quintrel
