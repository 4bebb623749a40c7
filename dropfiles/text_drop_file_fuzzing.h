// The shared body of the drop-file fuzz targets: the input becomes the drop
// file, the reader runs on a fresh record and must either fill it or fail
// under its own location number. A writable format is then handed back
// and read again: what the door writes it must read, and handing back what
// it wrote must give the same bytes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/drop_files_reset.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"
#include "platform/files.h"

namespace klinkum {

namespace fuzzing {

// A directory of its own for the run, gone when the run ends.
struct FuzzDirectory {
  std::filesystem::path Path;
  FuzzDirectory() {
    std::random_device random;
    Path = std::filesystem::temp_directory_path() / ("kfz" + std::to_string(random() % 100000000));
    std::filesystem::create_directories(Path);
  }
  ~FuzzDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
};

inline std::string DropFileFor(const char* name) {
  static FuzzDirectory directory;
  return (directory.Path / name).string();
}

// True when `step` ran through; a failure elsewhere than `location` aborts.
template <class Step>
bool RunsOrFailsAt(Step step, int16_t location) {
  try {
    step();
    return true;
  } catch (const RunTimeFailure& failure) {
    if (failure.location != location) std::abort();
  } catch (const ProgramEnded&) {
  }
  return false;
}

// One pass: read, and for a writable format write back; the bytes written.
inline bool ReadAndWrite(const std::string& path, void (*reader)(), int16_t readLocation,
                         void (*writer)(), int16_t writeLocation, std::string& written) {
  ResetDropFiles();
  TheCaller().DropFilePath = path;
  if (!RunsOrFailsAt(reader, readLocation)) return false;
  if (writer == nullptr) return false;
  // As start-up and the time keeping leave the record.
  TheCaller().LocalMode = TheCaller().BaudRate == "LOCAL";
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft < 0 ? 0 : TheCaller().MinutesLeft;
  if (!RunsOrFailsAt(writer, writeLocation)) return false;
  written = ReadWholeFile(path);
  return true;
}

inline int FuzzTextDropFile(const uint8_t* data, size_t size, const char* fileName, void (*reader)(),
                            int16_t readLocation, void (*writer)() = nullptr, int16_t writeLocation = 0) {
  const std::string path = DropFileFor(fileName);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  std::string first, second, third;
  if (!ReadAndWrite(path, reader, readLocation, writer, writeLocation, first)) return 0;
  if (!ReadAndWrite(path, reader, readLocation, writer, writeLocation, second)) std::abort();
  // The first hand-back may put a line in the format's own form ("LOCAL"
  // as "0"); from then on nothing may move.
  if (!ReadAndWrite(path, reader, readLocation, writer, writeLocation, third)) std::abort();
  if (second != third) std::abort();
  return 0;
}

}  // namespace fuzzing

}  // namespace klinkum
