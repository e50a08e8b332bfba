#pragma once
// The command line and standard streams of a console program.

#include <string>
#include <vector>

namespace quintrel {

// Makes the standard streams carry UTF-8 text and bytes unchanged, and gives the program's
// arguments (the program's name first) as UTF-8: on POSIX systems as the terminal gave them, on
// Windows converted from the wide command line.
std::vector<std::string> startConsoleProgram(int argc, char** argv);

// A path given on the command line as the system's path bytes (Windows-1251 on Windows, where a
// character the code page lacks becomes "?").
std::string pathFromArgument(const std::string& argument);

// A path of the system's bytes as the program prints it: on Windows converted to UTF-8.
std::string printablePath(const std::string& path);

}  // namespace quintrel
