// A clean start for the game's tests: every global reset, the fake
// platform, and a fresh temporary directory as the working directory (the
// game's files are real files even on the fake platform).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "door/door_globals.h"
#include "dropfiles/caller_record.h"
#include "game/game_state.h"
#include "platform/fake/fake_platform.h"

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCallerRecord();
    ResetDoorGlobals();
    ResetFakePlatform();
    ResetGameState();
    Caller.DoorName = "Klinkum";
    Door.DoorVersion = " V 2.0";
    Door.FileStem = "Klinkum";
    Door.CrLf = "\r\n";
    Door.EscText = "\x1b";
    Door.SpaceText = " ";
    Door.BackspaceText = "\b";
    // A local call: everything shows on the local screen, nothing is sent.
    Caller.LocalMode = 1;
    Caller.DisplayOn = -1;
    Caller.AnsiOn = -1;
    Caller.ColorOn = -1;
    std::random_device random;
    Dir = std::filesystem::temp_directory_path() /
          ("klinkum_game_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(Dir);
    OldDir = std::filesystem::current_path();
    std::filesystem::current_path(Dir);
  }

  void TearDown() override {
    std::filesystem::current_path(OldDir);
    std::filesystem::remove_all(Dir);
  }

  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  static void Spit(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // The expected files beside the tests.
  static std::filesystem::path TestData(const std::string& name) {
    return std::filesystem::path(__FILE__).parent_path() / "testdata" / name;
  }

  std::filesystem::path Dir;
  std::filesystem::path OldDir;
};
