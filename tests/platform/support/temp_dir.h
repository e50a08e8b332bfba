#pragma once
// A temporary folder for a test's fixture files, removed with everything in it at the end.

#include <string>
#include <string_view>

namespace quintrel::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(std::string_view relative) const;
  // Writes a file (creating its parent folders) and returns its full path.
  std::string write(std::string_view relative, std::string_view content) const;
  // Creates a folder (and its parents) and returns its full path.
  std::string mkdir(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace quintrel::test
