#pragma once
// The desktop's own shell services: files open with their associated program, folders in the file
// manager, through xdg-open.

#include <QByteArray>

#include "widgets/shell_services.h"

namespace quintrel {

// The file: address of a path given as the system's bytes, relative paths taken from the current
// folder. Every byte outside the unreserved characters is percent-encoded as it is, so a name that
// is not valid UTF-8 still names its file (a QUrl would replace such bytes).
QByteArray localFileUrl(const std::string& path);

class DesktopShellServices : public ShellServices {
 public:
  void open(const std::string& path) override;
};

}  // namespace quintrel
