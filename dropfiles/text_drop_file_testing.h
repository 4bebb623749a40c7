// What the tests of the text drop files share: a fresh caller record, door
// globals and in-memory platform for each test, a temporary directory as
// working directory, and small file helpers. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dropfiles/drop_files_reset.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/work_directory.h"

namespace klinkum {

// A flag as the files write it: -1 on, 0 off.
inline std::string FlagText(bool flag) { return flag ? "-1" : "0"; }

class TextDropFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDropFiles();
  }

  void TearDown() override { MakeDirectoryWritable(); }

  std::string At(const std::string& name) const { return (Dir / name).string(); }

  static std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
  }

  void PutBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }

  void PutLines(const std::string& name, const std::vector<std::string>& lines) const {
    PutBytes(name, Joined(lines));
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  /// Lines split at CR LF (a line end without CR shows as "?LF").
  static std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      else if (end < text.size()) line += "?LF";
      lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }

  std::vector<std::string> WrittenLines(const std::string& name) const { return CrLfLines(Contents(name)); }

  /// A sample file of testdata/, as bytes.
  static std::string Sample(const std::string& name) {
    std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "testdata" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  /// A sample file of testdata/, as lines.
  static std::vector<std::string> SampleLines(const std::string& name) { return CrLfLines(Sample(name)); }

  /// Writes sample `sample` as drop file `file` with some lines replaced
  /// (numbered from 1), cut to `keep` lines when that is not 0, and points
  /// the caller record at it.
  /// One reader case: the lines changed in the sample, what the record then
  /// holds as text, and the text expected.
  struct ReaderCase {
    const char* name;
    std::map<size_t, std::string> lines;
    std::function<std::string()> field;
    std::string expected;
  };

  /// Each case on a fresh record: `put` writes the sample with the case's
  /// lines, the reader reads it and must set `kind`.
  template <class Put>
  void RunReaderCases(const std::vector<ReaderCase>& cases, Put put, void (*reader)(), DropFileKind kind) {
    for (const ReaderCase& row : cases) {
      SCOPED_TRACE(row.name);
      ResetCallerRecord();
      put(row.lines);
      reader();
      EXPECT_EQ(TheCaller().DropFileType, kind);
      EXPECT_EQ(row.field(), row.expected);
    }
  }

  void PutSample(const std::string& file, const std::string& sample,
                 const std::map<size_t, std::string>& changes, size_t keep = 0) {
    std::vector<std::string> lines = SampleLines(sample);
    if (keep > 0) lines.resize(keep);
    for (const auto& [number, text] : changes) lines.at(number - 1) = text;
    PutLines(file, lines);
    TheCaller().DropFilePath = At(file);
  }

  /// The failure `step` raised; error 0 when it raised none.
  static RunTimeFailure FailureOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const RunTimeFailure& failure) {
      return failure;
    }
    return RunTimeFailure{0, 0};
  }

  /// Makes the test directory refuse new files (read-only, or immutable
  /// for a superuser); false when this machine cannot.
  bool MakeDirectoryUnwritable() {
    namespace fs = std::filesystem;
    fs::permissions(Dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (!CanCreateFile()) return true;
    if (std::system(("chattr +i '" + Dir.string() + "' 2>/dev/null").c_str()) == 0) {
      Immutable = true;
      if (!CanCreateFile()) return true;
    }
    MakeDirectoryWritable();
    return false;
  }

  void MakeDirectoryWritable() {
    if (Immutable && std::system(("chattr -i '" + Dir.string() + "'").c_str()) == 0) Immutable = false;
    std::filesystem::permissions(Dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
  }

  ScopedWorkDir WorkDir;
  const std::filesystem::path Dir = WorkDir.Path();

 private:
  bool CanCreateFile() {
    std::string probe = At("probe");
    bool created = std::ofstream(probe).good();
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return created;
  }

  bool Immutable = false;
};

}  // namespace klinkum
