/*
 * Turns a file's bytes into the viewer's text. ViewerTextDecoder is fed the file in blocks and
 * appends to one QString. Between calls it keeps a pending CR or LF and, for UTF-8 and UTF-16,
 * Qt's partial-character state. Windows-1251 bytes go through a table built once; the other
 * encodings are decoded by Qt, then given the same line-end and NUL rules by appendShown.
 */
#include "widgets/viewer_text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>

#include "core/cp1251.h"

namespace quintrel {

namespace {

// Built on first use by decoding every byte value in one call; byte 0 is then overwritten so that
// NUL shows as "?".
const std::array<char16_t, 256>& byteToUnicode() {
  static const std::array<char16_t, 256> table = [] {
    std::string allBytes(256, '\0');
    for (int byte = 0; byte < 256; ++byte) allBytes[byte] = static_cast<char>(byte);
    const std::u16string decoded = cp1251::toUtf16(allBytes);
    std::array<char16_t, 256> built{};
    for (int byte = 0; byte < 256; ++byte) built[byte] = decoded[byte];
    built[0] = u'?';
    return built;
  }();
  return table;
}

// Windows-1251 gets a default decoder, which decode never uses because it checks the encoding
// first.
QStringDecoder unicodeDecoder(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return QStringDecoder(QStringConverter::Utf8);
    case TextEncoding::Utf16Le:
      return QStringDecoder(QStringConverter::Utf16LE);
    case TextEncoding::Utf16Be:
      return QStringDecoder(QStringConverter::Utf16BE);
    case TextEncoding::Cp1251:
      break;
  }
  return QStringDecoder();
}

}  // namespace

ViewerTextDecoder::ViewerTextDecoder(TextEncoding encoding)
    : encoding_(encoding), unicode_(unicodeDecoder(encoding)) {}

void ViewerTextDecoder::appendShown(QStringView characters, QString& out) {
  const qsizetype oldSize = out.size();
  // Sized for one output unit per input unit, the most that can be written, then trimmed once the
  // dropped line-end partners are known.
  out.resize(oldSize + characters.size());
  QChar* const begin = out.data() + oldSize;
  QChar* write = begin;
  for (const QChar character : characters) {
    const char16_t c = character.unicode();
    if (pendingLineEnd_ != 0) {
      // Only the opposite byte pairs up: CR LF or LF CR gives one '\n', CR CR gives two. The
      // pending byte survives between calls, so a pair split across two blocks still gives one.
      const bool partner = (pendingLineEnd_ == u'\r' && c == u'\n') || (pendingLineEnd_ == u'\n' && c == u'\r');
      pendingLineEnd_ = 0;
      if (partner) continue;
    }
    // A form feed leaves nothing pending, so a form feed followed by LF gives two breaks.
    if (c == u'\r' || c == u'\n') {
      pendingLineEnd_ = c;
      *write++ = u'\n';
    } else if (c == u'\f') {
      *write++ = u'\n';
    } else {
      *write++ = c == 0 ? QChar(u'?') : character;
    }
  }
  out.resize(oldSize + (write - begin));
}

void ViewerTextDecoder::decode(std::string_view bytes, QString& out) {
  if (encoding_ != TextEncoding::Cp1251) {
    const QString characters = unicode_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    appendShown(characters, out);
    return;
  }
  const auto& table = byteToUnicode();
  const qsizetype oldSize = out.size();
  out.resize(oldSize + static_cast<qsizetype>(bytes.size()));
  QChar* const begin = out.data() + oldSize;
  QChar* write = begin;
  for (const char byte : bytes) {
    if (pendingLineEnd_ != 0) {
      const bool partner = (pendingLineEnd_ == '\r' && byte == '\n') || (pendingLineEnd_ == '\n' && byte == '\r');
      pendingLineEnd_ = 0;
      if (partner) continue;
    }
    if (byte == '\r' || byte == '\n') {
      pendingLineEnd_ = byte;
      *write++ = u'\n';
    } else if (byte == '\f') {
      *write++ = u'\n';
    } else {
      *write++ = QChar(table[static_cast<unsigned char>(byte)]);
    }
  }
  out.resize(oldSize + (write - begin));
}

QString decodeViewerText(std::string_view bytes, TextEncoding encoding) {
  QString text;
  ViewerTextDecoder(encoding).decode(bytes, text);
  return text;
}

std::optional<ViewerText> readViewerText(const std::string& path, bool detectEncoding) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  // Opened at the end, so this is the file's size; -1 when it cannot be told.
  const std::streamoff size = file.tellg();
  file.seekg(0);
  if (size < 0 || !file) return std::nullopt;

  ViewerText shown;
  if (detectEncoding) {
    // Whether the bytes are UTF-8 takes all of them.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file.read(bytes.data(), size);
    if (file.bad()) return std::nullopt;
    // gcount trims the buffer to the bytes actually read.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    shown.encoding = detectTextEncoding(bytes);
    ViewerTextDecoder(shown.encoding).decode(bytes, shown.text);
    return shown;
  }
  // Windows-1251 decodes to at most one unit per byte.
  shown.text.reserve(static_cast<qsizetype>(size));
  ViewerTextDecoder decoder;
  // Read in blocks of up to a megabyte; a small file takes a block of its own size, left unset.
  const std::streamsize blockSize = std::clamp<std::streamsize>(size, 1, 1 << 20);
  const auto block = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(blockSize));
  // The last, short read sets eof and fail, ending the loop after its gcount bytes are decoded;
  // bad alone marks a read error.
  while (file) {
    file.read(block.get(), blockSize);
    decoder.decode(std::string_view(block.get(), static_cast<std::size_t>(file.gcount())), shown.text);
  }
  if (file.bad()) return std::nullopt;
  return shown;
}

}  // namespace quintrel
