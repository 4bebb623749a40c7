// Replacing a file that another Windows program holds open without sharing
// its deletion, as a BBS showing the bulletin to a caller on another node.
#include <gtest/gtest.h>
#include <windows.h>
// Windows' macros of these names would hide the file module's own.
#undef FindFirstFile
#undef ReplaceFile

#include <fstream>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "platform/fake/work_directory.h"
#include "platform/files.h"

namespace klinkum {

namespace {

class HeldOpenTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(WorkDir.Path() / name, std::ios::binary) << bytes;
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(WorkDir.Path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  /// The file open for reading as another program opens it: its deletion
  /// (and so its replacement) not shared.
  HANDLE HoldOpen(const std::string& name) const {
    return CreateFileA((WorkDir.Path() / name).string().c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  ScopedWorkDir WorkDir;
};

TEST_F(HeldOpenTest, AReaderThatLetsGoSoonIsWaitedFor) {
  Put("Klinkum.BLT", "old");
  HANDLE held = HoldOpen("Klinkum.BLT");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread reader([held] {
    Sleep(200);
    CloseHandle(held);
  });
  EXPECT_NO_THROW(ReplaceFile("KLINKUM.BLT", "new"));
  reader.join();
  EXPECT_EQ(Contents("Klinkum.BLT"), "new");
}

TEST_F(HeldOpenTest, AReaderThatHoldsOnFailsTheReplacementAsBefore) {
  Put("Klinkum.BLT", "old");
  HANDLE held = HoldOpen("Klinkum.BLT");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  int16_t error = 0;
  try {
    ReplaceFile("KLINKUM.BLT", "new");
  } catch (const RunTimeFailure& failure) {
    error = failure.error;
  }
  CloseHandle(held);
  EXPECT_EQ(error, 70);  // Permission Denied
  EXPECT_EQ(Contents("Klinkum.BLT"), "old");
  EXPECT_EQ(FindFirstFile(".*", 2), 18) << "temporary file left behind";
}

}  // namespace

}  // namespace klinkum
