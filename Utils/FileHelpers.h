#pragma once
// File-name check and the file operations of the desktop shell, with the confirmation and error
// boxes the shell would show. DeleteToRecycleBin is the one way the tool deletes a file.

#include <QString>
#include <cstdint>
#include <string>

class QWidget;

namespace quintrel {

class Dialogs;

// The shell's operation code for a deletion and the flags honoured here, with the shell's values
// (other codes: move 1, copy 2, rename 4).
inline constexpr std::uint32_t kFileOpDelete = 3;
inline constexpr std::uint16_t kFileOpNoConfirmation = 0x10;
inline constexpr std::uint16_t kFileOpAllowUndo = 0x40;

// False when text holds any of \ / : * ? " < > | (tested in that order); an empty text is valid.
bool IsValidFileName(const QString& text);

// Carries out one shell file operation on source (system path bytes; target is unused by a
// deletion). Supported: kFileOpDelete, into the trash with kFileOpAllowUndo and for good without
// it, after the user confirms unless kFileOpNoConfirmation is given. True when the operation was done;
// false when the user declined, when it failed (after a box with the system's reason) or when the
// operation is not supported.
bool ShellFileOperation(QWidget* owner, const std::string& source, const std::string& target,
                        std::uint32_t operation, std::uint16_t flags, Dialogs& dialogs);

// Deletes the file at path through ShellFileOperation: into the trash when allowUndo, for good
// otherwise.
bool DeleteToRecycleBin(QWidget* owner, const std::string& path, bool allowUndo, Dialogs& dialogs);

}  // namespace quintrel
