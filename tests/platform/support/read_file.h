#pragma once
// The whole content of a file, empty when it cannot be read.

#include <fstream>
#include <sstream>
#include <string>

namespace quintrel::test {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace quintrel::test
