// A test fixture for the PCBoard files: a clean caller record and fake
// platform, and a fresh temporary directory as the working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dropfiles/drop_files_reset.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_samples.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/work_directory.h"

namespace klinkum {

class PcboardFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDropFiles();
  }

  /// A type-1 call: PCBOARD.SYS, PCBOARD.DAT and the users file.
  void PutPcboardCall(const std::string& sys = SamplePcboardSys()) {
    PutFile("PCBOARD.SYS", sys);
    PutFile("PCBOARD.DAT", SamplePcbDat());
    PutFile("USERS", SampleUsersFile());
    TheCaller().DropFilePath = "PCBOARD.SYS";
  }

  /// A type-2 call: the same with USERS.SYS beside PCBOARD.SYS.
  void PutUsersSysCall(const std::string& users) {
    PutPcboardCall();
    PutFile("USERS.SYS", users);
    TheCaller().DropFilePath = "USERS.SYS";
  }

  /// The failure `step` raises; {0, 0} when it raises none.
  static RunTimeFailure FailureOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const RunTimeFailure& failure) {
      return failure;
    }
    return RunTimeFailure{0, 0};
  }

  ScopedWorkDir WorkDir;
  const std::string Dir = WorkDir.Path().string();
};

}  // namespace klinkum
