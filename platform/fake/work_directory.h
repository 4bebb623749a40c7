// A fresh directory as the working directory for the life of the object,
// for tests whose files are real even on the in-memory platform. The
// previous directory comes back and the fresh one goes at the end.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace klinkum {

class ScopedWorkDir {
 public:
  ScopedWorkDir() : previous_(std::filesystem::current_path()) {
    // Short: DOS paths stop at 79 characters. /tmp where there is one: on
    // the drive of the sources, which tests read by their build-time paths.
    std::filesystem::path base = "/tmp";
    if (!std::filesystem::is_directory(base)) base = std::filesystem::temp_directory_path();
    std::random_device random;
    do {
      path_ = base / ("kt-" + std::to_string(random() % 1000000));
    } while (!std::filesystem::create_directory(path_));
    std::filesystem::current_path(path_);
  }
  ~ScopedWorkDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace klinkum
