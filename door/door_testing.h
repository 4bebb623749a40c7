// What the door kit's tests share: a fresh caller record, door globals and
// in-memory platform for each test, a temporary working directory, a call
// set up as start-up leaves it, and a way to run a step to the program's
// end. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "door/door_globals.h"
#include "door/kit_reset.h"
#include "door/test_call.h"
#include "door/time_limits.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "platform/clock.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/work_directory.h"
#include "platform/local_screen.h"
#include "platform/serial.h"
#include "screen/display.h"

namespace klinkum {

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKit();
  }

  /// The fixed texts and a caller with an hour left, as start-up leaves them.
  void SetUpCall() { SetUpTestCall("Test BBS"); }

  /// A plain remote caller on COM1 with the carrier watch armed.
  void StartRemoteCall() { StartRemoteTestCall("Test BBS"); }

  /// The sysop alone at the keyboard (no port).
  void StartLocalCall() {
    SetUpCall();
    TheCaller().BaudRate = "LOCAL";
    TheCaller().LocalMode = true;
    TheCaller().AnsiOn = true;
    TheCaller().ColorOn = true;
  }

  /// Writes DOOR.SYS (the sample's lines) and reads it into the record, so
  /// that the end of the call has a drop file to hand back; the call as set
  /// up before stays as it was.
  void ReadSampleDoorSys() {
    const CallerRecord call = TheCaller();
    PutBytes("DOOR.SYS", Sample("door_sys_full.txt"));
    TheCaller().DropFilePath = At("DOOR.SYS");
    ReadDoorSys();
    TheCaller().LocalMode = call.LocalMode;
    TheCaller().BaudRate = call.BaudRate;
    TheCaller().DisplayOn = call.DisplayOn;
    TheCaller().AnsiOn = call.AnsiOn;
    TheCaller().ColorOn = call.ColorOn;
    TheCaller().MinutesLeftNow = call.MinutesLeftNow;
  }

  std::string At(const std::string& name) const { return (Dir / name).string(); }

  void PutBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }

  void PutLines(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    PutBytes(name, text);
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(At(name)); }

  // A file of the source tree, by its path from the tree's top.
  static std::string SourceFile(const std::filesystem::path& relative) {
    // Named by the build: this header is reached through a layer's include
    // root, a link that not every system resolves.
    const std::filesystem::path top = KLINKUM_SOURCE_DIR;
    const std::filesystem::path path = top / relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::string Sample(const std::string& name) {
    return SourceFile(std::filesystem::path("dropfiles") / "testdata" / name);
  }

  /// A row of the local screen without its trailing blanks.
  static std::string ScreenRow(int16_t row) {
    std::string text = LocalScreenRowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  /// The whole local screen, rows joined by "|".
  static std::string ScreenText() {
    std::string text;
    for (int16_t row = 1; row <= 25; ++row) text += ScreenRow(row) + "|";
    return text;
  }

  /// Runs `each` on every wait of the door, with the seconds since `start`.
  static void OnEverySecond(int32_t start, const std::function<void(int32_t)>& each) {
    Clock.OnWait = [start, each] {
      int32_t elapsed = SecondsSinceMidnight() - start;
      if (elapsed < 0) elapsed += 86400;
      each(elapsed);
    };
  }

  ScopedWorkDir WorkDir;
  const std::filesystem::path Dir = WorkDir.Path();
};

}  // namespace klinkum
