#include "core/key_forms.h"

#include <algorithm>

#include "core/cp1251.h"

namespace quintrel {

namespace {

std::u32string codePoints(std::string_view utf8) {
  std::u32string result;
  for (std::size_t pos = 0; pos < utf8.size();) result.push_back(cp1251::nextUtf8(utf8, pos));
  return result;
}

void addForm(std::vector<KeyForm>& forms, KeyForm form) {
  const auto same = std::find_if(forms.begin(), forms.end(),
                                 [&](const KeyForm& f) { return f.characters == form.characters; });
  if (same != forms.end()) {
    same->encodings |= form.encodings;
  } else {
    forms.push_back(std::move(form));
  }
}

template <typename Encode>
KeyForm unicodeForm(const std::u32string& text, bool caseSensitive, unsigned encoding, Encode encode) {
  KeyForm form;
  form.encodings = encoding;
  for (const char32_t c : text) {
    std::vector<std::string> alternatives(1);
    encode(c, alternatives[0]);
    const char32_t partner = caseSensitive ? 0 : codePageCasePartner(c);
    if (partner != 0) {
      alternatives.emplace_back();
      encode(partner, alternatives[1]);
    }
    form.characters.push_back(std::move(alternatives));
  }
  return form;
}

void addUnicodeForms(std::vector<KeyForm>& forms, const std::u32string& text, bool caseSensitive) {
  addForm(forms, unicodeForm(text, caseSensitive, kFormUtf8, [](char32_t c, std::string& out) { appendUtf8(c, out); }));
  addForm(forms, unicodeForm(text, caseSensitive, kFormUtf16Le,
                             [](char32_t c, std::string& out) { appendUtf16(c, false, out); }));
  addForm(forms, unicodeForm(text, caseSensitive, kFormUtf16Be,
                             [](char32_t c, std::string& out) { appendUtf16(c, true, out); }));
}

}  // namespace

std::vector<KeyForm> keyForms(const std::vector<std::string>& keys, const std::vector<std::string>& unicodeOnlyKeys,
                              bool caseSensitive) {
  std::vector<KeyForm> forms;
  const auto& table = cp1251::caseTable();
  for (const std::string& key : keys) {
    if (key.empty()) continue;
    KeyForm own;
    own.encodings = kFormCp1251;
    for (const char byte : key) {
      const auto b = static_cast<unsigned char>(byte);
      std::vector<std::string> alternatives{std::string(1, byte)};
      if (!caseSensitive) {
        for (int other = 0; other < 256; ++other)
          if (other != b && table[other] == table[b]) alternatives.emplace_back(1, static_cast<char>(other));
      }
      own.characters.push_back(std::move(alternatives));
    }
    addForm(forms, std::move(own));
    addUnicodeForms(forms, codePoints(cp1251::toUtf8(key)), caseSensitive);
  }
  for (const std::string& key : unicodeOnlyKeys)
    if (!key.empty()) addUnicodeForms(forms, codePoints(key), caseSensitive);
  return forms;
}

std::array<std::vector<KeyForm>, 3> formsByStart(const std::vector<KeyForm>& forms) {
  std::array<std::vector<KeyForm>, 3> groups;
  for (const KeyForm& form : forms) {
    if (form.encodings & (kFormCp1251 | kFormUtf8)) groups[0].push_back(form);
    if (form.encodings & kFormUtf16Le) groups[1].push_back(form);
    if (form.encodings & kFormUtf16Be) groups[2].push_back(form);
  }
  return groups;
}

std::size_t startGroup(FileStart start) {
  switch (start) {
    case FileStart::Utf16Le:
      return 1;
    case FileStart::Utf16Be:
      return 2;
    case FileStart::Plain:
    case FileStart::Utf8Bom:
      break;
  }
  return 0;
}

unsigned formsAcceptedIn(FileStart start) {
  switch (start) {
    case FileStart::Utf8Bom:
      return kFormUtf8;
    case FileStart::Utf16Le:
      return kFormUtf16Le;
    case FileStart::Utf16Be:
      return kFormUtf16Be;
    case FileStart::Plain:
      break;
  }
  return kFormCp1251 | kFormUtf8;
}

}  // namespace quintrel
