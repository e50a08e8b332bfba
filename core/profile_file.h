#pragma once
// Profile files (".pfl"): the mask list, the key-value list, the description and the two options
// of one named profile, in an INI file.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/ini_file.h"

namespace quintrel {

// The content of a profile; all text is Windows-1251.
struct Profile {
  std::vector<std::string> masks;
  std::vector<std::string> keys;
  std::string description;  // lines separated by CR LF
  bool keyWords = true;     // list only files that contain a key value
  bool caseSensitive = false;
  // Also look into UTF-8 and UTF-16 files. Stored only when on, as "UtfEncodings=1" in Options.
  bool utfEncodings = false;
  // Key values the code page cannot hold, by their index in keys, in UTF-8 (keys holds them with
  // "?" for each character the code page lacks). Stored, with utfEncodings on, in the section
  // UtfValues under the key of the item in Values, as "~" followed by the UTF-8 text.
  std::map<std::size_t, std::string> unicodeKeys{};
};

// Writes the profile into the file's content: both list sections rewritten ("~" before each item,
// empty items left out, keys 0, 1, ... without gaps, no section for a list without items), the
// description with each line break as "#13#10", the options as "1" or "0"; UtfEncodings and the
// section UtfValues only while utfEncodings is on (an earlier save's are removed otherwise). Other
// sections and keys stay as they are. Throws IniFormatError for an item holding a line break.
void storeProfile(IniFile& file, const Profile& profile);

// Reads a profile: a list section with n keys gives n items, item i being the value of key "i"
// without its first character (empty when that key is missing); "#13#10" in the description
// becomes CR LF; an option is on for a non-zero integer, and a missing or unreadable option gives
// its default (filter on, case off).
Profile readProfile(const IniFile& file);

struct LoadedProfile {
  enum class Status { Loaded, Missing, Unreadable };
  Status status = Status::Missing;
  Profile profile;    // the defaults unless loaded
  std::string error;  // the system's reason when not loaded
};
LoadedProfile loadProfileFile(const std::string& path);

// Saves the profile into the file at path, keeping the file's other sections and keys; the file
// is replaced whole, so a failed save leaves it as it was. The system's reason when it fails.
IniWriteResult saveProfileFile(const std::string& path, const Profile& profile);

}  // namespace quintrel
