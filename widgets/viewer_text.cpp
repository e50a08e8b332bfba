#include "widgets/viewer_text.h"

#include <array>
#include <fstream>
#include <vector>

#include "core/cp1251.h"

namespace quintrel {

namespace {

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

}  // namespace

void ViewerTextDecoder::decode(std::string_view bytes, QString& out) {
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

QString decodeViewerText(std::string_view bytes) {
  QString text;
  ViewerTextDecoder().decode(bytes, text);
  return text;
}

std::optional<QString> readViewerText(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  const std::streamoff size = file.tellg();
  file.seekg(0);
  if (size < 0 || !file) return std::nullopt;

  QString text;
  text.reserve(static_cast<qsizetype>(size));
  ViewerTextDecoder decoder;
  std::vector<char> block(1 << 20);
  while (file) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    decoder.decode(std::string_view(block.data(), static_cast<std::size_t>(file.gcount())), text);
  }
  if (file.bad()) return std::nullopt;
  return text;
}

}  // namespace quintrel
