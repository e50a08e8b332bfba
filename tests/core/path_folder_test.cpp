/*
 * Checks containingFolder: it returns the text before the last '/', but keeps that slash when the
 * text before it is empty or ends in '/', and returns nothing for a bare name.
 */
#include "core/path_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ContainingFolder, CutsAfterTheLastSeparatorKeepingTheRoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"/var/log/a.log", "/var/log"},
      {"/a.log", "/"},
      {"//a.log", "//"},
      {"/var//a.log", "/var//"},
      {"logs/a.log", "logs"},
      {"a.log", ""},
      {"", ""},
      {"/var/log/", "/var/log"},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(quintrel::containingFolder(path), folder) << path;
}

}  // namespace
