/*
 * Gives each TempDir a uniquely named folder under the system temporary directory and builds paths
 * inside it by plain string joining. It writes files or creates folders there on request, and
 * removes the whole tree when destroyed. Before removal the destructor restores owner rights on
 * every folder, so trees a test made read-only can still be deleted.
 */
#include "tests/platform/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quintrel::test {

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const fs::path base = fs::temp_directory_path();
  // create_directory returns false without an error when the name is taken, so a collision just
  // tries another name. Any other error throws at once. Example: a draw of 1234567890123456 gives
  // quintrel-test-567890123456.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("quintrel-test-" + std::to_string(random() % 1000000000000ULL));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
    if (ec) throw std::runtime_error("cannot create a temporary folder: " + ec.message());
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore permissions a test may have taken away so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Symlinked folders are skipped so that nothing outside the tree has its permissions changed.
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  // Every failure lands in ec and is ignored, so the destructor never throws.
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

std::string TempDir::write(std::string_view relative, std::string_view content) const {
  const fs::path full = fs::path(*this / relative);
  fs::create_directories(full.parent_path());
  // Binary mode writes the bytes unchanged; an existing file is overwritten.
  std::ofstream out(full, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

std::string TempDir::mkdir(std::string_view relative) const {
  const fs::path full = fs::path(*this / relative);
  // An existing folder is not an error; other failures throw.
  fs::create_directories(full);
  return full.string();
}

}  // namespace quintrel::test
