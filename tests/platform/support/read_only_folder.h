#pragma once
// A read-only folder for tests of writes that must fail.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace quintrel::test {

// A folder in which nothing can be created, renamed or removed, even by root where the file system
// allows the immutable flag; unavailable otherwise.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    ::chmod(path_.c_str(), 0555);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &oldFlags_) == 0) {
      int flags = oldFlags_ | FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const std::string probe = path_ + "/probe";
    const int probeFd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    effective_ = probeFd < 0;
    if (probeFd >= 0) {
      ::close(probeFd);
      ::unlink(probe.c_str());
    }
  }
  ~ReadOnlyFolder() {
    if (immutable_) ::ioctl(fd_, FS_IOC_SETFLAGS, &oldFlags_);
    if (fd_ >= 0) ::close(fd_);
    ::chmod(path_.c_str(), 0755);
  }
  bool effective() const { return effective_; }

 private:
  std::string path_;
  int fd_ = -1;
  int oldFlags_ = 0;
  bool immutable_ = false;
  bool effective_ = false;
};

}  // namespace quintrel::test
