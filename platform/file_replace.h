#pragma once
// Replacing a file's whole content so that the file is never seen half-written: the new content
// goes to a temporary file in the same folder, reaches the disk, and then takes the old file's
// place in one step. A failure leaves the old file as it was and no temporary file behind.

#include <string>
#include <string_view>

namespace quintrel {

struct ReplaceResult {
  bool ok = false;
  std::string error;  // the system's reason when !ok, for example "Permission denied"
};

// Gives the file at path (the system's bytes) the content, creating the file if it is missing.
// A file the user may not write (read-only, for example) is refused as a write to it would be. An
// existing file keeps its permissions; a link is followed and the file it names is replaced.
ReplaceResult replaceFileContent(const std::string& path, std::string_view content);

}  // namespace quintrel
