// Shared start of the screen tests: an empty call on the in-memory
// platform with a remote ANSI colour caller on an open line and the local
// display on, and a temporary working directory for the error log.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "door/door_globals.h"
#include "dropfiles/caller_record.h"
#include "platform/fake/fake_platform.h"

inline void StartScreenTest() {
  ResetCallerRecord();
  ResetDoorGlobals();
  ResetFakePlatform();
  Door.CrLf = "\r\n";
  Door.EscText = "\x1b";
  Caller.DisplayOn = -1;
  Caller.AnsiOn = -1;
  Caller.ColorOn = -1;
  Caller.LocalMode = 0;
  Line.Open = true;
}

// Makes a fresh directory the current one for the life of the object.
class ScopedWorkDir {
 public:
  ScopedWorkDir() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("klinkum-screen-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScopedWorkDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
