#pragma once
// Rules for folders that come from outside the window, on the system's bytes: the folder named on
// the command line and the path of a dropped item.

#include <QByteArray>
#include <optional>

namespace quintrel {

// The folder a command-line argument names: one trailing separator removed (not from the root
// folder itself); a relative argument is taken from startDir, the folder the program was started
// from, without its "." and empty steps. Empty for an empty argument.
QByteArray folderFromArgument(const QByteArray& argument, const QByteArray& startDir);

// The path of the first local item in a dropped text/uri-list (file: addresses without a host or
// with "localhost"), percent-decoded to the system's bytes; nothing when no item is local.
std::optional<QByteArray> firstLocalPath(const QByteArray& uriList);

}  // namespace quintrel
