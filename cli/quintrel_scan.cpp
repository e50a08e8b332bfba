// quintrel-scan: the tool's scan without a window, for scripts and benchmarks.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp1251.h"
#include "core/elapsed.h"
#include "core/profile_file.h"
#include "core/scan_engine.h"
#include "core/text_file.h"
#include "platform/console.h"
#include "platform/file_info.h"

namespace {

using namespace quintrel;

// The three exit statuses the help text promises; --help also exits with kExitHits, as does any
// scan that printed at least one path.
constexpr int kExitHits = 0;
constexpr int kExitNoHits = 1;
constexpr int kExitError = 2;

// Printed whole to standard output only for -h or --help; errors print just their one line to
// standard error.
constexpr const char* kUsage =
    "Использование: quintrel-scan [--profile ФАЙЛ.pfl] [-m МАСКА]... [-k ЗНАЧЕНИЕ]... [--case]\n"
    "                             [--utf] [--no-keywords] [-0] ПАПКА\n"
    "\n"
    "Обходит ПАПКУ со всеми вложенными папками и печатает пути файлов, имя которых подходит\n"
    "к одной из масок и текст которых (до первого байта NUL) содержит хотя бы одно ключевое\n"
    "значение. Пути печатаются по одному в строке в порядке обхода: все файлы папки раньше\n"
    "её вложенных папок. Затем в поток ошибок выводится строка со счётчиками\n"
    "\"Просмотрено: N  Найдено: M  Время поиска: S сек\".\n"
    "\n"
    "  -p, --profile ФАЙЛ   маски, ключевые значения и флажки из профиля (.pfl);\n"
    "                       -m и -k добавляются к спискам профиля, --case, --utf и\n"
    "                       --no-keywords заменяют его флажки\n"
    "  -m, --mask МАСКА     маска имени файла (* — любые символы, ? — один символ,\n"
    "                       регистр не учитывается); можно указать несколько раз\n"
    "  -k, --key ЗНАЧЕНИЕ   ключевое значение; можно указать несколько раз\n"
    "      --case           учитывать регистр букв в ключевых значениях\n"
    "      --utf            искать ключевые значения также в файлах UTF-8 и UTF-16\n"
    "                       (UTF-16 — по метке порядка байтов или текст UTF-16 LE без неё);\n"
    "                       ключевое значение может содержать любые символы\n"
    "      --no-keywords    не проверять содержимое: выводить все файлы по маскам\n"
    "  -0, --null           завершать каждый путь байтом NUL вместо перевода строки\n"
    "  -h, --help           эта справка\n"
    "\n"
    "Маски и ключевые значения задаются в кодировке терминала (UTF-8) и ищутся в файлах\n"
    "в кодировке Windows-1251 (с --utf также в UTF-8 и UTF-16). Код выхода: 0 — найдены\n"
    "файлы, 1 — не найдено ни одного, 2 — ошибка (в том числе отсутствующий или нечитаемый\n"
    "профиль).\n"
    "\n"
    "Usage: quintrel-scan [--profile FILE.pfl] [-m MASK]... [-k VALUE]... [--case]\n"
    "                     [--utf] [--no-keywords] [-0] FOLDER\n"
    "\n"
    "Walks FOLDER and all its subfolders and prints the path of every file whose name matches\n"
    "one of the masks and whose text (up to its first NUL byte) contains at least one key\n"
    "value, one per line in walk order: all files of a folder before its subfolders. Then it\n"
    "writes the counts \"Просмотрено: N  Найдено: M  Время поиска: S сек\" (examined, found,\n"
    "search time in seconds) on one line to standard error.\n"
    "\n"
    "  -p, --profile FILE   masks, key values and options from a profile (.pfl);\n"
    "                       -m and -k add to the profile's lists, --case, --utf and\n"
    "                       --no-keywords override its options\n"
    "  -m, --mask MASK      a file-name mask (* any characters, ? one character, letter case\n"
    "                       ignored); repeat for more masks\n"
    "  -k, --key VALUE      a key value; repeat for more values\n"
    "      --case           match the letter case of key values\n"
    "      --utf            also find key values in UTF-8 and UTF-16 files (UTF-16 by its\n"
    "                       byte-order mark, or UTF-16 LE text without one); a key value\n"
    "                       may then hold any character\n"
    "      --no-keywords    do not look into files: print every file whose name matches\n"
    "  -0, --null           end each path with a NUL byte instead of a newline\n"
    "  -h, --help           this help\n"
    "\n"
    "Masks and key values are given in the terminal's encoding (UTF-8) and searched for in\n"
    "files as Windows-1251 text (with --utf also as UTF-8 and UTF-16). Exit status: 0 files\n"
    "found, 1 none found, 2 error (a missing or unreadable profile among them).\n";

// Writes the message on its own line to standard error and yields kExitError, so every caller can
// simply return fail(...).
int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return kExitError;
}

// For U+20AC the text is "U+20AC"; code points above U+FFFF get five or six hex digits, which
// still fit the 16-byte buffer with its terminator.
std::string describeCharacter(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

// Converts a command-line text to Windows-1251, or explains why it cannot be.
bool toCodePage(std::string_view what, const std::string& argument, std::string& out, std::string& error) {
  // fromUtf8 stops at the first character without a byte, so the error names only that one
  // character even when several are missing.
  const cp1251::Encoded encoded = cp1251::fromUtf8(argument);
  if (encoded.ok) {
    out = encoded.text;
    return true;
  }
  // The Russian label passed in as what also picks the English half of the message: "Маска" gives
  // mask, any other label gives key value.
  error = std::string(what) + " \"" + argument + "\" содержит символ " + describeCharacter(encoded.unrepresentable) +
          ", которого нет в кодировке Windows-1251! (" + std::string(what == "Маска" ? "mask" : "key value") +
          " holds a character that Windows-1251 cannot represent)";
  return false;
}

// Holds the command line as given; an optional that stays empty means the switch was absent, which
// settle reads as "keep the profile's value".
struct Options {
  ScanSettings settings;  // masks given by -m
  std::vector<std::string> keyArguments;  // -k, converted only once the key filter is known to be on
  std::optional<std::string> profile;
  std::optional<bool> caseSensitive;  // --case
  std::optional<bool> utf;            // --utf
  // The only value parse ever stores here is false; no switch turns the key filter on.
  std::optional<bool> keyFilter;      // --no-keywords
  bool nulTerminated = false;
  bool help = false;
  // Lets parse refuse a second folder; main does not read it and relies on folderExists to reject
  // a bad root.
  bool folderGiven = false;
};

// Parses the command line; returns false with an error text on bad usage.
bool parse(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  // Once "--" is seen, every later argument, even one starting with '-', is taken as the folder.
  bool optionsEnd = false;
  // Index 0 is skipped as the program's own name.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    // value consumes the following argument by advancing i, so the loop resumes after it; at the
    // end of the list it sets error and yields null.
    const auto value = [&](std::string_view name) -> const std::string* {
      if (i + 1 >= arguments.size()) {
        error = "Не задано значение для " + std::string(name) + " (missing value for " + std::string(name) + ")";
        return nullptr;
      }
      return &arguments[++i];
    };
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (arg == "-m" || arg == "--mask")) {
      const std::string* mask = value(arg);
      if (!mask) return false;
      std::string converted;
      // Masks are converted at once, so a mask the code page cannot hold ends parsing; key values
      // wait for settle, which knows whether the encodings are on.
      if (!toCodePage("Маска", *mask, converted, error)) return false;
      options.settings.masks.push_back(converted);
    } else if (!optionsEnd && (arg == "-k" || arg == "--key")) {
      const std::string* key = value(arg);
      if (!key) return false;
      options.keyArguments.push_back(*key);
    } else if (!optionsEnd && (arg == "-p" || arg == "--profile")) {
      const std::string* profile = value(arg);
      if (!profile) return false;
      // A second --profile is refused even when it names the same file.
      if (options.profile) {
        error = "Можно указать только один профиль (only one profile may be given)";
        return false;
      }
      options.profile = pathFromArgument(*profile);
    } else if (!optionsEnd && arg == "--case") {
      options.caseSensitive = true;
    } else if (!optionsEnd && arg == "--utf") {
      options.utf = true;
    } else if (!optionsEnd && arg == "--no-keywords") {
      options.keyFilter = false;
    } else if (!optionsEnd && (arg == "-0" || arg == "--null")) {
      options.nulTerminated = true;
    } else if (!optionsEnd && (arg == "-h" || arg == "--help")) {
      options.help = true;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      error = "Неизвестный параметр: " + std::string(arg) + " (unknown option; see --help)";
      return false;
    } else if (options.folderGiven) {
      error = "Можно указать только одну папку (only one folder may be given)";
      return false;
    } else {
      options.settings.root = pathFromArgument(std::string(arg));
      options.folderGiven = true;
    }
  }
  return true;
}

// The scan's settings: the profile's lists first, then the items of -m and -k; the options from
// the profile unless the command line sets them. False with an error text when the profile
// cannot be read.
bool settle(Options& options, std::string& error) {
  ScanSettings& settings = options.settings;
  if (options.profile) {
    const std::string& path = *options.profile;
    // Existence is checked first so a missing profile gets its own message; any other failure
    // comes from loadProfileFile's status and error text.
    if (!fileExists(path)) {
      error = "Файл профиля не найден: " + printablePath(path) + " (profile file not found)";
      return false;
    }
    const LoadedProfile loaded = loadProfileFile(path);
    if (loaded.status != LoadedProfile::Status::Loaded) {
      error = "Не удалось прочитать профиль " + printablePath(path) + ": " + loaded.error + " (the profile cannot be read)";
      return false;
    }
    const Profile& profile = loaded.profile;
    // Inserting at the front keeps the profile's masks ahead of those from -m, which parse has
    // already put in the list.
    settings.masks.insert(settings.masks.begin(), profile.masks.begin(), profile.masks.end());
    settings.keyFilter = profile.keyWords;
    settings.caseSensitive = profile.caseSensitive;
    settings.unicodeForms = profile.utfEncodings;
    // The --utf override is applied here as well as below because the key loop that follows must
    // already know whether the Unicode forms are on.
    if (options.utf) settings.unicodeForms = *options.utf;
    std::vector<std::string> keys;
    // A profile key whose index is in unicodeKeys goes to unicodeOnlyKeys when the encodings are
    // on, fails the run when they are off and the key filter will be on, and is dropped when the
    // key filter is off.
    for (std::size_t i = 0; i < profile.keys.size(); ++i) {
      const auto unicode = profile.unicodeKeys.find(i);
      if (unicode == profile.unicodeKeys.end()) {
        keys.push_back(profile.keys[i]);
      } else if (settings.unicodeForms) {
        settings.unicodeOnlyKeys.push_back(unicode->second);
      } else if (options.keyFilter.value_or(profile.keyWords)) {
        // The encodings are off: the key value is refused as the code page cannot hold it.
        std::string unused;
        toCodePage("Ключевое значение", unicode->second.c_str(), unused, error);
        return false;
      }
    }
    // Placed at the front, ahead of the converted -k values that this function appends later.
    settings.keys.insert(settings.keys.begin(), keys.begin(), keys.end());
  }
  // Command-line switches are applied last, so they win over the profile; without a profile any
  // switch not given leaves the ScanSettings default.
  if (options.keyFilter) settings.keyFilter = *options.keyFilter;
  if (options.caseSensitive) settings.caseSensitive = *options.caseSensitive;
  if (options.utf) settings.unicodeForms = *options.utf;
  // Without the key filter the key values are not used, so none of them can stand in the way.
  if (!settings.keyFilter) return true;
  // Key values from -k are converted only now, after the key filter and --utf are settled, so a
  // value that would fail without --utf is accepted with it.
  for (const std::string& key : options.keyArguments) {
    std::string converted;
    // With the encodings on, a key value the code page cannot hold is looked for in them alone.
    if (settings.unicodeForms && !cp1251::fromUtf8(key).ok) {
      settings.unicodeOnlyKeys.emplace_back(key);
      continue;
    }
    if (!toCodePage("Ключевое значение", key, converted, error)) return false;
    settings.keys.push_back(converted);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  // Parse errors are reported before --help is honoured, so "-h -x" still fails with exit status
  // 2.
  if (!parse(startConsoleProgram(argc, argv), options, error)) return fail(error);
  // Help is answered before settle, so neither the profile nor the folder is checked.
  if (options.help) {
    std::fputs(kUsage, stdout);
    return kExitHits;
  }
  if (!settle(options, error)) return fail(error);
  // The same checks, in the same order and with the same texts, as the window's scan button.
  if (!folderExists(options.settings.root)) return fail("Не найдена директория для сканирования!");
  if (options.settings.masks.empty()) return fail("Не заданы типы файлов!");
  // Only with the key filter on; a key held only in its Unicode form also satisfies the check.
  if (options.settings.keyFilter && options.settings.keys.empty() && options.settings.unicodeOnlyKeys.empty())
    return fail("Не заданы ключевые слова!");

  // The buffer is static because stdout may still use it after main returns; full buffering
  // gathers many paths into few writes.
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  const char terminator = options.nulTerminated ? '\0' : '\n';
  std::uint64_t found = 0;
  ScanEngine engine;
  ScanEngine::Callbacks callbacks;
  // Runs once per matching file in walk order; found counts the calls, so it counts every hit even
  // if its write failed.
  callbacks.hit = [&](const std::string& path) {
    const std::string printed = printablePath(path);
    std::fwrite(printed.data(), 1, printed.size(), stdout);
    std::fputc(terminator, stdout);
    ++found;
    // Output nobody can read (a full disk, a closed pipe) ends the scan.
    if (std::ferror(stdout)) engine.abort();
  };
  // Timing starts only after the argument and profile checks, so only the walk itself is measured.
  const std::uint32_t start = tickCount();
  try {
    engine.run(options.settings, callbacks);
  } catch (const std::exception& error) {
    std::fflush(stdout);
    return fail(std::string("Поиск прерван: ") + error.what() + " (the scan failed)");
  }
  // Taken before the final flush, so the time spent writing the buffered tail is not counted.
  const std::uint32_t elapsed = elapsedTicks(start, tickCount());
  // ferror also catches a write error left by an earlier flush during the scan; errno holds
  // whatever the last failing call set.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return fail(std::string("Не удалось вывести найденные файлы: ") + std::strerror(errno) +
                " (the found files could not be written)");
  }
  // The counts go to standard error so standard output holds only paths; roundedSeconds turns 2499
  // ms into 2.
  std::fprintf(stderr, "Просмотрено: %llu  Найдено: %llu  Время поиска: %u сек\n",
               static_cast<unsigned long long>(engine.examined()), static_cast<unsigned long long>(found),
               roundedSeconds(elapsed));
  // Reached only when all output was written; a scan aborted by a write error has already ended
  // with status 2 above.
  return found > 0 ? kExitHits : kExitNoHits;
}
