#pragma once
// Drops root's right to read and write every file for the lifetime of the object (the effective
// user becomes 65534), so that file permissions apply to a test; an ordinary user keeps its own.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace quintrel::test {

class WithoutRootPrivilege {
 public:
  // The user the test acts as while the object lives: 65534 for root, else the user itself.
  static uid_t user() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

  // Gives path to that user, with the given mode.
  static void handOver(const std::string& path, mode_t mode) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), user(), static_cast<gid_t>(-1)), 0) << path;
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }

  WithoutRootPrivilege() : wasRoot_(::geteuid() == 0) {
    if (wasRoot_) {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~WithoutRootPrivilege() {
    if (wasRoot_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  WithoutRootPrivilege(const WithoutRootPrivilege&) = delete;
  WithoutRootPrivilege& operator=(const WithoutRootPrivilege&) = delete;

 private:
  bool wasRoot_;
};

}  // namespace quintrel::test
