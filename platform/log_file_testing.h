// The fixture of the log's tests: a fresh working directory and its files read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fake/work_directory.h"

namespace klinkum {

class LogFileTest : public ::testing::Test {
 protected:
  std::string Contents(const std::string& name) const {
    std::ifstream in(WorkDir.Path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  uint64_t Size(const std::string& name) const {
    std::error_code missing;
    const uintmax_t size = std::filesystem::file_size(WorkDir.Path() / name, missing);
    return missing ? 0 : size;
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  ScopedWorkDir WorkDir;
};

/// A line of writer `writer`, number `number`.
inline std::string LineOf(int writer, int number) {
  // Long enough that a torn write would show: 100 bytes and a number.
  return "writer " + std::to_string(writer) + " line " + std::to_string(number) + " " +
         std::string(100, 'a' + writer % 26) + "\r\n";
}

}  // namespace klinkum
