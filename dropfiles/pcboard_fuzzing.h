// What the PCBoard fuzz targets share: a private directory (the working
// directory stays, libFuzzer reads its corpus relative to it), a fresh door
// for each input, and the rule that a failure must carry one of the
// format's location numbers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <initializer_list>
#include <string>

#include "dropfiles/drop_files_reset.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_samples.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"

namespace klinkum {

/// The path of `name` in the target's own directory.
inline std::string FuzzPath(const std::string& name) {
  static const std::string dir = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("klinkum-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return dir + "/" + name;
}

inline void StartFreshDoor() {
  ResetDropFiles();
}

inline void RequireLocation(const RunTimeFailure& failure, std::initializer_list<int16_t> allowed) {
  for (int16_t location : allowed)
    if (failure.location == location) return;
  std::fprintf(stderr, "error %d at unexpected location %d\n", failure.error, failure.location);
  std::abort();
}

inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

}  // namespace klinkum
