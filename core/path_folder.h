#pragma once
// The folder that holds a file, as the "open the folder" action computes it from the file's path.

#include <string>
#include <string_view>

namespace quintrel {

// The path cut after its last separator (or drive colon on Windows), without that final separator
// unless it is the path's first character or follows another separator or a drive colon:
// "/var/log/a.log" gives "/var/log", "/a.log" gives "/"; on Windows "C:\Logs\a.log" gives
// "C:\Logs" and "C:\a.log" gives "C:\". A bare name gives an empty text.
std::string containingFolder(std::string_view path);

}  // namespace quintrel
