#include "core/profile_file.h"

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
constexpr std::string_view kEncodedLineBreak = "#13#10";

void storeList(IniFile& file, std::string_view section, const std::vector<std::string>& items) {
  file.eraseSection(section);
  int key = 0;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    file.writeString(section, std::to_string(key++), "~" + item);
  }
}

std::vector<std::string> readList(const IniFile& file, std::string_view section) {
  const std::size_t count = file.keyNames(section).size();
  std::vector<std::string> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string value = file.readString(section, std::to_string(i), "");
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
  storeList(file, kValues, profile.keys);
  file.writeString(kComment, kProfComment,
                   cp1251::replaceAll(withCrLfBreaks(profile.description), "\r\n", kEncodedLineBreak));
  file.writeString(kOptions, kKeyWords, profile.keyWords ? "1" : "0");
  file.writeString(kOptions, kCaseSens, profile.caseSensitive ? "1" : "0");
}

Profile readProfile(const IniFile& file) {
  Profile profile;
  profile.masks = readList(file, kExtensions);
  profile.keys = readList(file, kValues);
  profile.description = cp1251::replaceAll(file.readString(kComment, kProfComment, ""), kEncodedLineBreak, "\r\n");
  profile.keyWords = file.readInteger(kOptions, kKeyWords, 1) != 0;
  profile.caseSensitive = file.readInteger(kOptions, kCaseSens, 0) != 0;
  return profile;
}

LoadedProfile loadProfileFile(const std::string& path) {
  IniReadResult read = readIniFile(path);
  LoadedProfile result;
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
