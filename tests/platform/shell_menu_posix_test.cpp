// The file managers' menu entries: written, renewed and removed as one, and started the way the
// file managers start them (desktop entries through GLib, the script by the shell), on folders
// whose names hold blanks, quotes, '$', ';', '%' and line breaks.
#include "platform/shell_menu.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/platform/support/read_only_folder.h"
#include "tests/platform/support/read_file.h"
#include "tests/platform/support/scoped_env.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;

namespace quintrel {
namespace {

using test::readFile;
using test::ReadOnlyFolder;
using test::ScopedEnv;
using test::TempDir;
using Arguments = std::vector<std::string>;

constexpr const char* kApplicationEntry = "applications/morvane-quintrel-scan.desktop";
constexpr const char* kServiceMenu = "kio/servicemenus/morvane-quintrel-scan.desktop";
constexpr const char* kNemoAction = "nemo/actions/morvane-quintrel-scan.nemo_action";
constexpr const char* kNautilusScript = "nautilus/scripts/Scan with Morvane_Quintrel";
const std::set<std::string> kEntryFiles = {kApplicationEntry, kServiceMenu, kNemoAction, kNautilusScript};

// Folder names that a command line built carelessly would split, expand or run.
const std::string kAwkwardNames[] = {
    "with blank",
    "a \"b\" $HOME; rm -rf x",
    "it's `touch ticked` $(touch substituted) %f %F %% \\back",
    "line\nbreak",
};

// The regular files below root, as paths relative to it; the desktop's own cache is left out.
std::set<std::string> filesBelow(const std::string& root) {
  std::set<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string relative = fs::relative(it->path(), root).string();
    if (it->is_regular_file() && relative != "applications/mimeinfo.cache") files.insert(relative);
  }
  return files;
}

// A string GLib handed over, freed here; empty for none.
std::string taken(gchar* text) {
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

bool isExecutable(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
}

// Runs a program to its end; its exit status, with what it wrote to both outputs in output.
int runProgram(const Arguments& arguments, std::string& output, const char* workingFolder = nullptr) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = -1;
  GError* error = nullptr;
  if (!g_spawn_sync(workingFolder, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status,
                    &error)) {
    output = error->message;
    g_error_free(error);
    return -1;
  }
  output = std::string(out ? out : "") + (err ? err : "");
  g_free(out);
  g_free(err);
  return g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
}

class ShellMenuTest : public testing::Test {
 protected:
  TempDir tmp;
  ScopedEnv dataHome{"XDG_DATA_HOME", tmp / "data"};
  ScopedEnv home{"HOME", tmp / "home"};
  std::string data = tmp / "data";

  std::string entry(const char* relative) const { return data + "/" + relative; }
};

TEST_F(ShellMenuTest, AddingWritesOneEntryPerFileManagerAndAddingAgainRenewsIt) {
  ASSERT_TRUE(addShellMenu(tmp / "old place").ok);
  EXPECT_EQ(filesBelow(data), kEntryFiles);
  EXPECT_TRUE(isExecutable(entry(kServiceMenu))) << "service menus outside the system's folders must be executable";
  EXPECT_TRUE(isExecutable(entry(kNautilusScript)));

  const ShellMenuResult again = addShellMenu(tmp / "new place");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(filesBelow(data), kEntryFiles) << "one entry per file manager, no temporary file left";
  for (const std::string& file : kEntryFiles) {
    const std::string content = readFile(data + "/" + file);
    EXPECT_NE(content.find(tmp / "new place/Morvane_Quintrel"), std::string::npos) << file;
    EXPECT_EQ(content.find("old place"), std::string::npos) << file;
  }
}

TEST_F(ShellMenuTest, RemovingDeletesExactlyTheEntriesAndRemovingAgainIsHarmless) {
  const std::set<std::string> foreign = {"applications/other.desktop", "kio/servicemenus/other.desktop",
                                         "nemo/actions/other.nemo_action", "nautilus/scripts/Other script"};
  for (const std::string& file : foreign) tmp.write("data/" + file, "someone else's");
  ASSERT_TRUE(addShellMenu(tmp / "app").ok);

  deleteShellMenu();
  EXPECT_EQ(filesBelow(data), foreign);
  deleteShellMenu();
  EXPECT_EQ(filesBelow(data), foreign);
  for (const std::string& file : foreign) EXPECT_EQ(readFile(data + "/" + file), "someone else's");
}

TEST_F(ShellMenuTest, AReadOnlyApplicationsFolderFailsTheAdditionAndNamesTheFile) {
  ReadOnlyFolder applications(tmp.mkdir("data/applications"));
  if (!applications.effective()) GTEST_SKIP() << "this system cannot make a folder read-only for this user";

  const ShellMenuResult result = addShellMenu(tmp / "app");

  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(entry(kApplicationEntry)), std::string::npos) << result.error;
  EXPECT_TRUE(filesBelow(data).empty());
}

TEST_F(ShellMenuTest, AFailureAfterSomeEntriesAreWrittenLeavesNoEntryBehind) {
  ASSERT_TRUE(addShellMenu(tmp / "app").ok);
  fs::remove_all(data + "/nemo");
  tmp.write("data/nemo", "a file where the folder should be");

  const ShellMenuResult result = addShellMenu(tmp / "app");

  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("Cannot write " + entry(kNemoAction) + ": Not a directory"), std::string::npos)
      << result.error;
  EXPECT_EQ(filesBelow(data), std::set<std::string>{"nemo"});
}

TEST_F(ShellMenuTest, TheEntriesGoToTheDataFolderOfTheHomeWhenXdgDataHomeIsNotAbsolute) {
  const std::string cwd = tmp.mkdir("cwd");
  const fs::path before = fs::current_path();
  fs::current_path(cwd);
  {
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    EXPECT_TRUE(addShellMenu(tmp / "app").ok);
    EXPECT_EQ(filesBelow(tmp / "home/.local/share"), kEntryFiles);
  }
  {
    ScopedEnv noDataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnv noHome("HOME", std::nullopt);
    const ShellMenuResult result = addShellMenu(tmp / "app");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(cwd));
}

TEST_F(ShellMenuTest, TheDesktopDatabaseIsRefreshedWhereItsToolIsAndNotNeeded) {
  {
    ScopedEnv noTools("PATH", tmp.mkdir("empty"));
    EXPECT_TRUE(addShellMenu(tmp / "app").ok);
    EXPECT_FALSE(fs::exists(data + "/applications/mimeinfo.cache"));
  }
  if (!g_find_program_in_path("update-desktop-database")) {
    GTEST_SKIP() << "update-desktop-database (Debian package desktop-file-utils) is not installed";
  }
  ASSERT_TRUE(addShellMenu(tmp / "app").ok);
  EXPECT_NE(readFile(data + "/applications/mimeinfo.cache").find("inode/directory=morvane-quintrel-scan.desktop;"),
            std::string::npos);
  deleteShellMenu();
  EXPECT_EQ(readFile(data + "/applications/mimeinfo.cache").find("morvane"), std::string::npos);
}

TEST_F(ShellMenuTest, DesktopEntriesPassTheValidator) {
  if (!g_find_program_in_path("desktop-file-validate")) {
    GTEST_SKIP() << "desktop-file-validate (Debian package desktop-file-utils) is not installed";
  }
  ASSERT_TRUE(addShellMenu(tmp.mkdir("app \"dir\" $HOME; 100%F `tick` it's \\ here")).ok);
  std::string output;
  EXPECT_EQ(runProgram({"desktop-file-validate", entry(kApplicationEntry)}, output), 0) << output;
  EXPECT_EQ(output, "");

  // The validator knows Type=Service only by name: the keys a service menu is made of it allows
  // for applications alone. Nothing else may be wrong, the action's Exec line included.
  runProgram({"desktop-file-validate", entry(kServiceMenu)}, output);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.find("but the type is \"Service\" while this key is only valid for type \"Application\""),
              std::string::npos)
        << line;
  }
}

TEST_F(ShellMenuTest, NemosActionNamesTheProgramExactly) {
  const std::string program = tmp.mkdir("app \"dir\" $HOME; 100%F `tick` it's \\ here") + "/Morvane_Quintrel";
  ASSERT_TRUE(addShellMenu(program.substr(0, program.rfind('/'))).ok);
  GKeyFile* action = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(action, entry(kNemoAction).c_str(), G_KEY_FILE_NONE, nullptr));
  EXPECT_EQ(taken(g_key_file_get_string(action, "Nemo Action", "Name", nullptr)), "Scan with Morvane__Quintrel");
  EXPECT_EQ(taken(g_key_file_get_string(action, "Nemo Action", "Selection", nullptr)), "s");
  EXPECT_EQ(taken(g_key_file_get_string(action, "Nemo Action", "Extensions", nullptr)), "dir;");
  EXPECT_EQ(taken(g_key_file_get_string(action, "Nemo Action", "Quote", nullptr)), "double");
  const std::string line = taken(g_key_file_get_string(action, "Nemo Action", "Exec", nullptr));
  g_key_file_free(action);

  // Nemo puts the quoted folder in place of %F and splits the line by the shell's rules. It looks
  // for its codes from the first '%' on, so none may form inside the program's word.
  ASSERT_GE(line.size(), 3u);
  EXPECT_EQ(line.substr(line.size() - 3), " %F");
  for (std::size_t at = line.find('%'); at < line.size() - 2; at = line.find('%', at + 1)) {
    EXPECT_EQ(line[at + 1], '\'') << line;
  }
  gint argc = 0;
  gchar** argv = nullptr;
  ASSERT_TRUE(g_shell_parse_argv(line.c_str(), &argc, &argv, nullptr));
  EXPECT_EQ(Arguments(argv, argv + argc), (Arguments{program, "%F"}));
  g_strfreev(argv);
}

// A program standing in for the tool beside the entries' command: it records the arguments of
// every start, so that the tests see what each entry really runs.
class ShellMenuCommandTest : public ShellMenuTest {
 protected:
  void SetUp() override {
    tmp.write(kAppFolder + "/Morvane_Quintrel",
              "#!/bin/sh\n"
              "record='" + records + "'/call.$$\n"
              "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > \"$record.partial\"\n"
              "mv \"$record.partial\" \"$record\"\n");
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(records);
    ASSERT_TRUE(addShellMenu(appDir).ok);
    // What a command runs by mistake would run in one of these, where the file x must stay alone.
    tmp.write("cwd/x", "");
    tmp.write("folders/x", "");
    before_ = fs::current_path();
    fs::current_path(tmp / "cwd");
  }
  void TearDown() override {
    fs::current_path(before_);
    for (const char* place : {"cwd", "folders"}) {
      EXPECT_EQ(filesBelow(tmp / place), std::set<std::string>{"x"}) << "a command ran something besides the program";
    }
  }

  // A folder of that name in the fixture.
  std::string folder(const std::string& name) { return tmp.mkdir("folders/" + name); }

  // The arguments of the program's starts, once count of them have been recorded, in any order.
  std::multiset<Arguments> calls(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::multiset<Arguments> found;
    for (;;) {
      found.clear();
      for (const auto& record : fs::directory_iterator(records)) {
        if (record.path().extension() == ".partial") continue;
        Arguments arguments;
        std::istringstream content(readFile(record.path()));
        for (std::string argument; std::getline(content, argument, '\0');) arguments.push_back(argument);
        found.insert(arguments);
      }
      if (found.size() >= count || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fs::remove_all(records);
    fs::create_directories(records);
    return found;
  }

  // Opens the folders with a desktop entry as a GLib-based file manager does.
  void launch(const std::string& desktopFile, const Arguments& folders) {
    GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(desktopFile.c_str());
    ASSERT_NE(app, nullptr) << readFile(desktopFile);
    GList* files = nullptr;
    for (const std::string& path : folders) files = g_list_append(files, g_file_new_for_path(path.c_str()));
    GError* error = nullptr;
    EXPECT_TRUE(g_app_info_launch(G_APP_INFO(app), files, nullptr, &error)) << (error ? error->message : "");
    if (error) g_error_free(error);
    g_list_free_full(files, g_object_unref);
    g_object_unref(app);
  }

  // No '%' here: GLib checks that a desktop entry's program exists before it reads "%%" as "%",
  // so it refuses an entry whose program path holds one.
  const std::string kAppFolder = "app \"dir\" $HOME; `touch ticked` it's \\ here";
  std::string appDir = tmp / kAppFolder;
  std::string program = appDir + "/Morvane_Quintrel";
  std::string records = tmp / "records";

 private:
  fs::path before_;
};

TEST_F(ShellMenuCommandTest, OpenWithStartsTheProgramOnceForEachFolder) {
  for (const std::string& name : kAwkwardNames) {
    const std::string chosen = folder(name);
    launch(entry(kApplicationEntry), {chosen});
    EXPECT_EQ(calls(1), std::multiset<Arguments>{{chosen}});
  }
  const std::string first = folder(kAwkwardNames[0]);
  const std::string second = folder(kAwkwardNames[1]);
  launch(entry(kApplicationEntry), {first, second});
  EXPECT_EQ(calls(2), (std::multiset<Arguments>{{first}, {second}}));
}

TEST_F(ShellMenuCommandTest, DolphinsActionStartsTheProgramWithTheFolder) {
  GKeyFile* menu = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(menu, entry(kServiceMenu).c_str(), G_KEY_FILE_NONE, nullptr));
  EXPECT_EQ(taken(g_key_file_get_string(menu, "Desktop Entry", "Type", nullptr)), "Service");
  EXPECT_EQ(taken(g_key_file_get_string(menu, "Desktop Entry", "X-KDE-ServiceTypes", nullptr)), "KonqPopupMenu/Plugin");
  EXPECT_EQ(taken(g_key_file_get_string(menu, "Desktop Entry", "MimeType", nullptr)), "inode/directory;");
  gchar** actions = g_key_file_get_string_list(menu, "Desktop Entry", "Actions", nullptr, nullptr);
  ASSERT_TRUE(actions && actions[0] && !actions[1]);
  const std::string group = std::string("Desktop Action ") + actions[0];
  EXPECT_EQ(taken(g_key_file_get_string(menu, group.c_str(), "Name", nullptr)), "Scan with Morvane_Quintrel");

  // Dolphin expands an action's Exec line by the rules of a desktop entry's; GLib does it here,
  // on the line exactly as stored.
  const std::string exec = taken(g_key_file_get_value(menu, group.c_str(), "Exec", nullptr));
  const std::string runnable = tmp.write("runnable.desktop", "[Desktop Entry]\nType=Application\nName=Action\nExec=" + exec + "\n");
  for (const std::string& name : kAwkwardNames) {
    const std::string chosen = folder(name);
    launch(runnable, {chosen});
    EXPECT_EQ(calls(1), std::multiset<Arguments>{{chosen}});
  }
  g_strfreev(actions);
  g_key_file_free(menu);
}

TEST_F(ShellMenuCommandTest, NautilusScriptStartsTheProgramWithEachChosenFolder) {
  // Nautilus starts a script in the folder it shows, with the chosen names as arguments (full
  // paths in a search) and their paths, one a line, in NAUTILUS_SCRIPT_SELECTED_FILE_PATHS.
  const auto run = [&](const Arguments& arguments, const std::string& paths) {
    ScopedEnv selected("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS", paths);
    Arguments command = {entry(kNautilusScript)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string output;
    EXPECT_EQ(runProgram(command, output, (tmp / "folders").c_str()), 0) << output;
  };
  for (const std::string& name : kAwkwardNames) {
    const std::string chosen = folder(name);
    run({name}, chosen + "\n");
    EXPECT_EQ(calls(1), std::multiset<Arguments>{{chosen}}) << "chosen in the folder it lies in";
    run({chosen}, chosen + "\n");
    EXPECT_EQ(calls(1), std::multiset<Arguments>{{chosen}}) << "chosen among search results";
  }
  run({kAwkwardNames[0], kAwkwardNames[3]}, folder(kAwkwardNames[0]) + "\n" + folder(kAwkwardNames[3]) + "\n");
  EXPECT_EQ(calls(2), (std::multiset<Arguments>{{folder(kAwkwardNames[0])}, {folder(kAwkwardNames[3])}}));
}

}  // namespace
}  // namespace quintrel
