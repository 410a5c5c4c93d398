#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace bigindex {

// A file of the sources, by its path from the project's root (for a test
// built with BIGINDEX_SOURCE_DIR).
inline std::string SourceText(const std::string& path) {
  std::ifstream in(std::string(BIGINDEX_SOURCE_DIR) + "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace bigindex
