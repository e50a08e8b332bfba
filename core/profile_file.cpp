/*
 * Maps a Profile to and from INI sections. Lists become numbered keys whose values carry a "~"
 * prefix, the description is kept on one line by encoding its breaks, and options become "1" or
 * "0". storeProfile and readProfile work on an IniFile in memory, and loadProfileFile and
 * saveProfileFile wrap them with the file's read and whole-file update.
 */
#include "core/profile_file.h"

#include <utility>

#include "core/cp1251.h"

namespace quintrel {

namespace {

constexpr std::string_view kExtensions = "Extensions";
constexpr std::string_view kValues = "Values";
constexpr std::string_view kComment = "Comment";
constexpr std::string_view kProfComment = "ProfComment";
constexpr std::string_view kOptions = "Options";
constexpr std::string_view kKeyWords = "KeyWords";
constexpr std::string_view kCaseSens = "CaseSens";
constexpr std::string_view kUtfEncodings = "UtfEncodings";
constexpr std::string_view kUtfValues = "UtfValues";
// Written in place of each CR LF, so a multi-line description stays a single INI value.
constexpr std::string_view kEncodedLineBreak = "#13#10";

// unicode: items to store in UtfValues too, by index, under the same key as in section.
void storeList(IniFile& file, std::string_view section, const std::vector<std::string>& items,
               const std::map<std::size_t, std::string>* unicode = nullptr) {
  file.eraseSection(section);
  // Keys are renumbered without gaps as empty items are skipped, so a UTF-8 copy takes the item's
  // new key: items "a", "", "b" with a copy at index 2 store it under key 1.
  std::vector<std::pair<int, const std::string*>> unicodeItems;
  int key = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    if (unicode) {
      const auto it = unicode->find(i);
      if (it != unicode->end()) unicodeItems.emplace_back(key, &it->second);
    }
    file.writeString(section, std::to_string(key++), "~" + items[i]);
  }
  if (!unicode) return;
  // Only when a map is passed; storeProfile passes an empty one when utfEncodings is off, so an
  // earlier save's UtfValues section is erased.
  file.eraseSection(kUtfValues);
  for (const auto& [itemKey, text] : unicodeItems) file.writeString(kUtfValues, std::to_string(itemKey), "~" + *text);
}

std::vector<std::string> readList(const IniFile& file, std::string_view section) {
  // The number of keys, not the highest key, sets the length: with keys "0" and "5", items 0 and 1
  // exist and key "5" is never read.
  const std::size_t count = file.keyNames(section).size();
  std::vector<std::string> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string value = file.readString(section, std::to_string(i), "");
    // Drops the "~" that storeList puts before each item.
    if (!value.empty()) items[i] = value.substr(1);
  }
  return items;
}

// Every line break becomes CR LF: a lone CR or LF would otherwise end the file's line.
std::string withCrLfBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      result += "\r\n";
      // CR LF counts as one break, not two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace

void storeProfile(IniFile& file, const Profile& profile) {
  storeList(file, kExtensions, profile.masks);
  const std::map<std::size_t, std::string> none;
  storeList(file, kValues, profile.keys, profile.utfEncodings ? &profile.unicodeKeys : &none);
  file.writeString(kComment, kProfComment,
                   cp1251::replaceAll(withCrLfBreaks(profile.description), "\r\n", kEncodedLineBreak));
  file.writeString(kOptions, kKeyWords, profile.keyWords ? "1" : "0");
  file.writeString(kOptions, kCaseSens, profile.caseSensitive ? "1" : "0");
  if (profile.utfEncodings) {
    file.writeString(kOptions, kUtfEncodings, "1");
  } else {
    file.eraseKey(kOptions, kUtfEncodings);
  }
}

Profile readProfile(const IniFile& file) {
  Profile profile;
  profile.masks = readList(file, kExtensions);
  profile.keys = readList(file, kValues);
  profile.description = cp1251::replaceAll(file.readString(kComment, kProfComment, ""), kEncodedLineBreak, "\r\n");
  // A missing KeyWords option leaves the filter on; the other two options default to off.
  profile.keyWords = file.readInteger(kOptions, kKeyWords, 1) != 0;
  profile.caseSensitive = file.readInteger(kOptions, kCaseSens, 0) != 0;
  profile.utfEncodings = file.readInteger(kOptions, kUtfEncodings, 0) != 0;
  // UtfValues is read for every index of keys, whether or not utfEncodings is on.
  for (std::size_t i = 0; i < profile.keys.size(); ++i) {
    const std::string value = file.readString(kUtfValues, std::to_string(i), "");
    if (!value.empty()) profile.unicodeKeys[i] = value.substr(1);
  }
  return profile;
}

LoadedProfile loadProfileFile(const std::string& path) {
  IniReadResult read = readIniFile(path);
  LoadedProfile result;
  // Missing is tested before ok, so a file that does not exist reports Missing rather than
  // Unreadable.
  if (read.missing) {
    result.status = LoadedProfile::Status::Missing;
    result.error = std::move(read.error);
  } else if (!read.ok) {
    result.status = LoadedProfile::Status::Unreadable;
    result.error = std::move(read.error);
  } else {
    result.status = LoadedProfile::Status::Loaded;
    result.profile = readProfile(read.file);
  }
  return result;
}

IniWriteResult saveProfileFile(const std::string& path, const Profile& profile) {
  return updateIniFile(path, [&](IniFile& file) { storeProfile(file, profile); });
}

}  // namespace quintrel
