#pragma once
// The desktop's own shell services: files open with their associated program, folders in the file
// manager (xdg-open on Linux).

#include "widgets/shell_services.h"

namespace quintrel {

class DesktopShellServices : public ShellServices {
 public:
  void open(const std::string& path) override;
};

}  // namespace quintrel
