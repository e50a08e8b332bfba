#pragma once
// The desktop's services the window uses (opening a file or folder with its associated program,
// moving a file to the trash), behind one seam that tests replace.

#include <string>

namespace quintrel {

class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // Opens a file with its associated program or a folder in the file manager (system path bytes).
  // The result is not examined by the window.
  virtual void open(const std::string& path) = 0;
};

}  // namespace quintrel
