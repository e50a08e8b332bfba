/*
 * Checks that localFileUrl turns a path's raw bytes into a percent-encoded file URL. The cases
 * cover a byte that is not valid UTF-8, space, "#" and "?", a multi-byte sequence and the root,
 * and a relative path resolves against the current directory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include "widgets/shell_services_desktop.h"

namespace quintrel {
namespace {

TEST(LocalFileUrl, KeepsEveryByteOfThePath) {
  const struct {
    std::string path;
    QByteArray encoded;
  } cases[] = {
      {"/var/log/app.log", "file:///var/log/app.log"},
      {"/tmp/odd-\xFF.log", "file:///tmp/odd-%FF.log"},
      {"/tmp/a b#c?.log", "file:///tmp/a%20b%23c%3F.log"},
      {"/tmp/\xD0\xBB\xD0\xBE\xD0\xB3.log", "file:///tmp/%D0%BB%D0%BE%D0%B3.log"},
      {"/", "file:///"},
  };
  for (const auto& c : cases) EXPECT_EQ(localFileUrl(c.path), c.encoded) << c.path;
  EXPECT_EQ(QUrl::fromEncoded(localFileUrl("logs/a.log")).toLocalFile(), QDir::currentPath() + QStringLiteral("/logs/a.log"));
}

}  // namespace
}  // namespace quintrel
