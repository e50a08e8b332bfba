/*
 * Checks the file helpers: `IsValidFileName` and the trash or permanent delete done by
 * `DeleteToRecycleBin` and `ShellFileOperation`. The fixture points XDG_DATA_HOME at a temporary
 * directory, so any trash lands under tmp/data/Trash where the tests can inspect it.
 * `ScriptedDialogs` records every message and question and gives each question a fixed answer.
 * This lets each test check both the files on disk and exactly what the user was asked or told.
 */
#include "Utils/FileHelpers.h"

#include <sys/stat.h>

#include <QString>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/platform/support/scoped_env.h"
#include "tests/platform/support/temp_dir.h"
#include "widgets/dialogs.h"

namespace {

using quintrel::DeleteToRecycleBin;
using quintrel::Dialogs;
using quintrel::test::ScopedEnv;
using quintrel::test::TempDir;

// One recorded dialog call, kept so tests can compare the exact text, caption and icon.
struct Shown {
  QString text;
  QString caption;
  Dialogs::Icon icon;
};

// Answers every question with the given answer and records what was shown.
class ScriptedDialogs : public Dialogs {
 public:
  // The answer is fixed per instance, so a test picks a confirmed or declined run at construction.
  explicit ScriptedDialogs(bool answer) : answer_(answer) {}
  void message(QWidget*, const QString& text, const QString& caption, Icon icon) override {
    messages.push_back({text, caption, icon});
  }
  bool question(QWidget*, const QString& text, const QString& caption, Icon icon) override {
    questions.push_back({text, caption, icon});
    return answer_;
  }
  // The file, folder and text prompts return no value.
  std::optional<QString> openFile(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> chooseFolder(QWidget*) override { return std::nullopt; }
  std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&, int) override {
    return std::nullopt;
  }

  std::vector<Shown> messages;
  std::vector<Shown> questions;

 private:
  bool answer_;
};

// `lstat` reports the link itself, so a dangling symlink still counts as existing.
bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Reads the file in binary mode so contents compare byte for byte. A missing file yields an empty
// string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The valid set includes an empty `QString` and Cyrillic text. Each of the nine forbidden
// characters is then tried at the start, middle, end and alone, giving 36 names that must be
// refused.
TEST(IsValidFileName, RefusesEachOfTheNineCharactersAnywhere) {
  for (const QString& name : {QString(), QStringLiteral("a b.log"), QStringLiteral("..."), QStringLiteral("Профиль №1"),
                             QStringLiteral("name-with_[marks]{}%&;'")}) {
    EXPECT_TRUE(quintrel::IsValidFileName(name)) << name.toStdString();
  }
  for (const QChar forbidden : QStringLiteral("\\/:*?\"<>|")) {
    for (const QString& name : {forbidden + QStringLiteral("name"), QStringLiteral("na") + forbidden + QStringLiteral("me"),
                               QStringLiteral("name") + forbidden, QString(forbidden)}) {
      EXPECT_FALSE(quintrel::IsValidFileName(name)) << name.toStdString();
    }
  }
}

// Members initialise in declaration order. `tmp` must exist before `dataHome` points into it, and
// before `file` is written under logs/.
class DeleteToRecycleBinTest : public testing::Test {
 protected:
  TempDir tmp;
  ScopedEnv dataHome{"XDG_DATA_HOME", tmp / "data"};
  std::string file = tmp.write("logs/server.log", "content");
};

TEST_F(DeleteToRecycleBinTest, DeclinedQuestionLeavesTheFile) {
  ScriptedDialogs dialogs(false);

  EXPECT_FALSE(DeleteToRecycleBin(nullptr, file, true, dialogs));

  EXPECT_EQ(readFile(file), "content");
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("Переместить «server.log» в корзину?"));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(exists(tmp / "data/Trash/files/server.log"));
}

TEST_F(DeleteToRecycleBinTest, ConfirmedFileGoesToTheTrash) {
  ScriptedDialogs dialogs(true);

  EXPECT_TRUE(DeleteToRecycleBin(nullptr, file, true, dialogs));

  EXPECT_FALSE(exists(file));
  EXPECT_EQ(readFile(tmp / "data/Trash/files/server.log"), "content");
  EXPECT_TRUE(exists(tmp / "data/Trash/info/server.log.trashinfo"));
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DeleteToRecycleBinTest, WithoutUndoAsksForDeletionForGoodAndDeletes) {
  ScriptedDialogs dialogs(true);

  EXPECT_TRUE(DeleteToRecycleBin(nullptr, file, false, dialogs));

  EXPECT_FALSE(exists(file));
  // Deleting without undo must not even create the trash directory.
  EXPECT_FALSE(exists(tmp / "data/Trash"));
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("Удалить «server.log» без возможности восстановления?"));
}

TEST_F(DeleteToRecycleBinTest, UnusableTrashKeepsTheFileAndTellsWhy) {
  // `blocker` is a regular file, so a data directory beneath it cannot be created. The inner
  // `ScopedEnv` overrides the fixture's value for this test only.
  const std::string blocker = tmp.write("blocker", "");
  ScopedEnv unusable("XDG_DATA_HOME", blocker + "/data");
  ScriptedDialogs dialogs(true);

  EXPECT_FALSE(DeleteToRecycleBin(nullptr, file, true, dialogs));

  EXPECT_EQ(readFile(file), "content");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Не удалось переместить «server.log» в корзину:")));
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Not a directory")));
}

TEST_F(DeleteToRecycleBinTest, UnsupportedOperationsDoNothing) {
  ScriptedDialogs dialogs(true);
  const std::string target = tmp / "moved.log";
  // Each of these operation codes is refused even with undo allowed: the file stays, the target
  // never appears and no question is asked.
  for (const std::uint32_t operation : {1u, 2u, 4u, 0u, 5u}) {
    EXPECT_FALSE(quintrel::ShellFileOperation(nullptr, file, target, operation, quintrel::kFileOpAllowUndo, dialogs));
  }
  // An empty source path is refused as well.
  EXPECT_FALSE(quintrel::ShellFileOperation(nullptr, "", "", quintrel::kFileOpDelete, 0, dialogs));
  EXPECT_EQ(readFile(file), "content");
  EXPECT_FALSE(exists(target));
  EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(DeleteToRecycleBinTest, NoConfirmationFlagSkipsTheQuestion) {
  // The dialogs would decline, so the success here shows the question was skipped rather than
  // answered.
  ScriptedDialogs dialogs(false);
  EXPECT_TRUE(quintrel::ShellFileOperation(nullptr, file, "", quintrel::kFileOpDelete,
                                           quintrel::kFileOpAllowUndo | quintrel::kFileOpNoConfirmation, dialogs));
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_TRUE(exists(tmp / "data/Trash/files/server.log"));
}

}  // namespace
