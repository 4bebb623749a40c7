// The fixture of the file module's tests: a fresh directory, named by an
// absolute path without a drive, and its files written and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "platform/failure.h"
#include "platform/fake/work_directory.h"
#include "platform/files.h"

namespace klinkum {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFoundFileRecord(); }

  std::string At(const std::string& name) const { return Dir + "/" + name; }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  int16_t ErrorOf(const std::function<void()>& step) const {
    try {
      step();
    } catch (const RunTimeFailure& failure) {
      EXPECT_EQ(failure.location, kNoLocation);
      return failure.error;
    }
    return 0;
  }

  ScopedWorkDir WorkDir;
  const std::string Dir = WorkDir.Path().generic_string();
};

}  // namespace klinkum
