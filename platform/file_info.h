#pragma once
// What the tool asks of a path: is it a file, is it a folder.

#include <string>

namespace quintrel {

// A file exists for the tool when a regular file (not a folder) of that name can be found and its
// last-write time, in local time, falls in the years 1980 to 2107.
bool fileExists(const std::string& path);

// Whether path names an existing folder; an empty text never does.
bool folderExists(const std::string& path);

}  // namespace quintrel
