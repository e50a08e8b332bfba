/*
 * On POSIX systems arguments and paths are passed on as the bytes they arrived in; no conversion
 * is made.
 */
#include "platform/console.h"

namespace quintrel {

std::vector<std::string> startConsoleProgram(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::string pathFromArgument(const std::string& argument) { return argument; }

std::string printablePath(const std::string& path) { return path; }

}  // namespace quintrel
