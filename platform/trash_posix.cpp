#include "platform/trash.h"
#include "platform/trash_freedesktop_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/file_helpers_posix.h"

namespace quintrel {

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// More same-named files than this in one trash means something is wrong; stop looking.
constexpr unsigned kMaxNameAttempts = 100000;

RemovalResult failure(std::string reason) {
  RemovalResult result;
  result.error = std::move(reason);
  return result;
}

std::string reasonFor(int error) { return std::strerror(error); }

std::string reasonFor(int error, const std::string& path) { return path + ": " + std::strerror(error); }

// The folder part of an absolute path ("/" for "/x"), or "." for a bare name.
std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The device of path, or of its nearest existing ancestor: where that folder would be created.
bool deviceOfNearestExisting(std::string path, dev_t& device) {
  for (;;) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      device = info.st_dev;
      return true;
    }
    if ((errno != ENOENT && errno != ENOTDIR) || path == "/") return false;
    path = parentOf(path);
  }
}

// The top folder of the volume that holds folder (an absolute path without links) on device.
std::string mountTop(std::string folder, dev_t device) {
  while (folder != "/") {
    const std::string parent = parentOf(folder);
    struct stat info {};
    if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
    folder = parent;
  }
  return folder;
}

bool isOwnRealFolder(const std::string& path, uid_t uid) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid;
}

// The name a file of this name gets in the trash on the given attempt (NAME, NAME.2, NAME.3, ...),
// shortened where needed so that its record's name still fits in one directory entry; a cut never
// splits a UTF-8 sequence.
std::string trashName(const std::string& name, unsigned attempt) {
  std::string suffix;
  if (attempt > 1) suffix.append(1, '.').append(std::to_string(attempt));
  const std::size_t room = NAME_MAX - kInfoSuffix.size() - suffix.size();
  std::size_t cut = name.size();
  if (cut > room) {
    cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  }
  return name.substr(0, cut) + suffix;
}

std::string localDeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// A hard link refused by the file system itself, not for lack of rights to the folders.
bool hardLinkUnavailable(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EMLINK; }

// Moves a file to a name that must not exist yet; 0, or the errno of the failure (EEXIST when the
// name is taken). Never replaces anything: where the file system has no rename that refuses to
// replace, the file is linked to the new name, which refuses too, and then unlinked from the old;
// where it has no hard links either, the name is checked right before a plain rename (its record,
// made exclusively, keeps other trashing programs off it). A move that cannot be made so fails and
// the file stays.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
    if (::unlink(from.c_str()) == 0) return 0;
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  if (!hardLinkUnavailable(errno)) return errno;
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

namespace trash {

std::string encodeRecordedPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kKept = "/-_.!~*'()";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool alphanumeric = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
    if (alphanumeric || kKept.find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

Directory homeTrash() {
  const std::string dataFolder = userDataFolder();
  if (dataFolder.empty()) return {{}, "The home folder is not known, so there is no trash to move the file to"};
  return {joinPath(dataFolder, "Trash"), {}};
}

Directory topDirectoryTrash(const std::string& topdir, unsigned uid) {
  const std::string shared = joinPath(topdir, ".Trash");
  struct stat sharedInfo {};
  if (::lstat(shared.c_str(), &sharedInfo) == 0 && S_ISDIR(sharedInfo.st_mode) && (sharedInfo.st_mode & S_ISVTX)) {
    const std::string own = joinPath(shared, std::to_string(uid));
    if (::mkdir(own.c_str(), kPrivateFolder) == 0 || errno == EEXIST) {
      if (isOwnRealFolder(own, uid)) return {own, {}};
    }
  }
  const std::string own = joinPath(topdir, ".Trash-" + std::to_string(uid));
  if (::mkdir(own.c_str(), kPrivateFolder) != 0 && errno != EEXIST) return {{}, reasonFor(errno, own)};
  if (!isOwnRealFolder(own, uid)) return {{}, own + ": not a folder of this user"};
  return {own, {}};
}

RemovalResult moveIntoTrash(const std::string& absolutePath, const std::string& trashDir,
                            const std::string& recordedPath) {
  const std::string filesDir = joinPath(trashDir, "files");
  const std::string infoDir = joinPath(trashDir, "info");
  for (const std::string& folder : {trashDir, filesDir, infoDir}) {
    if (const int error = makeFolders(folder, kPrivateFolder)) return failure(reasonFor(error, folder));
  }
  const std::string record = "[Trash Info]\nPath=" + encodeRecordedPath(recordedPath) +
                             "\nDeletionDate=" + localDeletionDate() + "\n";
  const std::string name = nameOf(absolutePath);
  for (unsigned attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const std::string candidate = trashName(name, attempt);
    const std::string infoPath = joinPath(infoDir, std::string(candidate).append(kInfoSuffix));
    // The record is made first and exclusively: it reserves the name against other programs.
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return failure(reasonFor(errno, infoPath));
    }
    const bool written = writeAll(fd, record);
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
      const int error = written ? errno : writeError;
      ::unlink(infoPath.c_str());
      return failure(reasonFor(error, infoPath));
    }
    const std::string trashedPath = joinPath(filesDir, candidate);
    const int error = renameWithoutReplacing(absolutePath, trashedPath);
    if (error == 0) return {true, {}, trashedPath, infoPath};
    ::unlink(infoPath.c_str());
    if (error == EEXIST) continue;
    return failure(reasonFor(error));
  }
  return failure("Too many files of this name in the trash");
}

}  // namespace trash

RemovalResult moveToTrash(const std::string& path) {
  if (path.empty()) return failure(reasonFor(ENOENT));
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return failure(reasonFor(errno));
  if (S_ISDIR(info.st_mode)) return failure(reasonFor(EISDIR));

  // The record names the file by its real folder, so that "." or ".." or a linked folder on the
  // way cannot mislead a later restore.
  const std::unique_ptr<char, decltype(&std::free)> realFolder(::realpath(parentOf(path).c_str(), nullptr), &std::free);
  if (!realFolder) return failure(reasonFor(errno));
  const std::string absolutePath = joinPath(realFolder.get(), nameOf(path));

  const trash::Directory home = trash::homeTrash();
  if (home.path.empty()) return failure(home.error);
  dev_t homeDevice = 0;
  if (!deviceOfNearestExisting(home.path, homeDevice)) return failure(reasonFor(errno, home.path));
  if (homeDevice == info.st_dev) return trash::moveIntoTrash(absolutePath, home.path, absolutePath);

  // Another volume: its own trash, recording the path from the volume's top so that it still
  // restores when the volume is mounted elsewhere.
  const std::string topdir = mountTop(realFolder.get(), info.st_dev);
  const trash::Directory volumeTrash = trash::topDirectoryTrash(topdir, ::getuid());
  if (volumeTrash.path.empty()) return failure(volumeTrash.error);
  const std::string recorded = topdir == "/" ? absolutePath.substr(1) : absolutePath.substr(topdir.size() + 1);
  return trash::moveIntoTrash(absolutePath, volumeTrash.path, recorded);
}

RemovalResult deleteFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return failure(reasonFor(errno));
  if (S_ISDIR(info.st_mode)) return failure(reasonFor(EISDIR));
  if (::unlink(path.c_str()) != 0) return failure(reasonFor(errno));
  RemovalResult result;
  result.ok = true;
  return result;
}

}  // namespace quintrel
