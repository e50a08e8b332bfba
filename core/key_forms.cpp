/*
 * Builds the byte forms of key values: each Windows-1251 key gets a form of its own bytes, where
 * each byte's alternatives are all bytes sharing its case-table entry, and a UTF-8 form from its
 * code points, each with its code-page case partner; unicode-only keys get the UTF-8 form alone.
 * addForm merges forms with equal characters by joining their encoding bits. formsByStart copies
 * each form into every start group whose encodings it shares, and startGroup picks a file's group
 * from its start.
 */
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
    // Equal characters mean equal bytes, so one form carries both encoding bits instead of being
    // searched twice.
    same->encodings |= form.encodings;
  } else {
    forms.push_back(std::move(form));
  }
}

void addUtf8Form(std::vector<KeyForm>& forms, const std::u32string& text, bool caseSensitive) {
  KeyForm form;
  form.encodings = kFormUtf8;
  for (const char32_t c : text) {
    std::vector<std::string> alternatives(1);
    appendUtf8(c, alternatives[0]);
    const char32_t partner = caseSensitive ? 0 : codePageCasePartner(c);
    if (partner != 0) appendUtf8(partner, alternatives.emplace_back());
    form.characters.push_back(std::move(alternatives));
  }
  addForm(forms, std::move(form));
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
        // Every other byte that the case table maps to the same entry becomes an alternative, so a
        // letter matches in either case.
        for (int other = 0; other < 256; ++other)
          if (other != b && table[other] == table[b]) alternatives.emplace_back(1, static_cast<char>(other));
      }
      own.characters.push_back(std::move(alternatives));
    }
    addForm(forms, std::move(own));
    addUtf8Form(forms, codePoints(cp1251::toUtf8(key)), caseSensitive);
  }
  for (const std::string& key : unicodeOnlyKeys)
    if (!key.empty()) addUtf8Form(forms, codePoints(key), caseSensitive);
  return forms;
}

std::array<std::vector<KeyForm>, kStartGroups> formsByStart(const std::vector<KeyForm>& forms) {
  // Group 0 takes forms of either encoding, so a form with both bits lands in all three groups.
  constexpr std::array<unsigned, kStartGroups> kGroupForms = {kFormCp1251 | kFormUtf8, kFormCp1251, kFormUtf8};
  std::array<std::vector<KeyForm>, kStartGroups> groups;
  for (const KeyForm& form : forms)
    for (std::size_t g = 0; g < kStartGroups; ++g)
      if (form.encodings & kGroupForms[g]) groups[g].push_back(form);
  return groups;
}

std::size_t startGroup(FileStart start) {
  switch (start) {
    case FileStart::Cp1251:
      return 1;
    case FileStart::Utf16Le:
    case FileStart::Utf16Be:
      return 2;
    // A UTF-8 file is still searched for the Windows-1251 forms: the option only adds hits.
    case FileStart::Utf8:
    case FileStart::Utf8Bom:
    case FileStart::Plain:
      break;
  }
  return 0;
}

}  // namespace quintrel
