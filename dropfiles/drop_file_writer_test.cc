/*
 * Drives HandBackDropFile and EndCall over real files in the test directory and checks what is
 * left on disk, on the screen and in the error log. The first tests set a type by number, with no
 * file read, to see which writer runs. The next two read each sample in kTextFormats into the
 * shared caller record and hand it back, once undisturbed and once with the file size capped. The
 * last ends whole calls and looks for the failure in the log. Because the record, the fake
 * platform and the process limits are shared, rows reset what an earlier row could have changed.
 */
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <iterator>

#include "door/door_testing.h"
#include "door/end_call.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/formats.h"
#include "dropfiles/pcboard_samples.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"
#include "platform/local_screen.h"

namespace klinkum {

namespace {

// The text formats as the end of the call finds them: read from the sample,
// nothing changed during the call.
struct TextFormat {
  const char* file;
  const char* sample;
  // Takes no argument: it reads from TheCaller().DropFilePath, which must be set before the call.
  void (*reader)();
  // The number a failed write must report as its location.
  int16_t writeLocation;
};

const TextFormat kTextFormats[] = {
    {"DOOR.SYS", "door_sys_full.txt", ReadDoorSys, 9919},
    {"CALLINFO.BBS", "call_info_full.txt", ReadCallInfo, 9917},
    {"DORINFO1.DEF", "dor_info_full.txt", ReadDorInfo, 9920},
    {"SFDOORS.DAT", "sf_doors_full.txt", ReadSfDoors, 9922},
    {"USERINFO.DAT", "user_info_full.txt", ReadUserInfo, 9923},
    {"TRIBBS.SYS", "tri_bbs_full.txt", ReadTriBbs, 9950},
};

class WriteDropFileTest : public TextDropFileTest {
 protected:
  /// An empty directory "node" holding only `name` with `bytes`, read by the
  /// format's reader through `path`.
  void ReadInFreshNode(const TextFormat& format, const std::string& name, const std::string& bytes,
                       const std::string& path);
  // Counts direct entries only, so 1 means the drop file is alone and a leftover temporary file
  // would make it 2.
  long NodeEntries() const { return std::distance(std::filesystem::directory_iterator(Dir / "node"), {}); }
};

TEST_F(WriteDropFileTest, RunsTheWriterOfTheTypeRead) {
  struct Row {
    int16_t type;
    const char* file;
    size_t lines;
  } rows[] = {{3, "DOOR.SYS", 32}, {4, "CALLINFO.BBS", 36}, {6, "DORINFO1.DEF", 12},
              {7, "SFDOORS.DAT", 32}, {8, "USERINFO.DAT", 19}, {10, "TRIBBS.SYS", 18}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // DropFileLines holds nothing from a reader here; the expected counts come from the format, as
    // EncodeLines sizes its result without looking at how many lines were read.
    ResetCallerRecord();
    TheCaller().DropFileType = static_cast<DropFileKind>(row.type);
    TheCaller().DropFilePath = At(row.file);
    HandBackDropFile();
    EXPECT_EQ(WrittenLines(row.file).size(), row.lines);
  }
}

TEST_F(WriteDropFileTest, TypesWithoutWriterWriteNothing) {
  for (int16_t type : {5, 9}) {
    SCOPED_TRACE(type);
    TheCaller().DropFileType = static_cast<DropFileKind>(type);
    TheCaller().DropFilePath = At("GTUSER.BBS");
    HandBackDropFile();
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
    // No wait is what sets these types apart from an unknown one, which also writes nothing but
    // pauses behind its banner.
    EXPECT_EQ(Clock.WaitedMillis, 0);
  }
}

TEST_F(WriteDropFileTest, UnknownTypeShowsTheBannerAndWritesNothing) {
  for (int16_t type : {0, 12, -1}) {
    SCOPED_TRACE(type);
    // Clears the waited time and the screen, so that each type must show the banner itself and the
    // four seconds do not add up over the rows.
    ResetFakePlatform();
    TheCaller().DropFileType = static_cast<DropFileKind>(type);
    TheCaller().DropFilePath = At("DOOR.SYS");
    HandBackDropFile();
    // The banner starts at the twentieth column, index 19, and is 27 characters long.
    EXPECT_EQ(LocalScreenRowText(20).substr(19, 27), "Error writing System File!!");
    EXPECT_GE(Clock.WaitedMillis, 3900);
    EXPECT_LE(Clock.WaitedMillis, 4100);
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
  }
}

void WriteDropFileTest::ReadInFreshNode(const TextFormat& format, const std::string& name,
                                        const std::string& bytes, const std::string& path) {
  // The reset comes before the path is set, or it would wipe it. The old directory goes too, since
  // a file of the previous format would spoil the NodeEntries count.
  ResetCallerRecord();
  std::filesystem::remove_all(Dir / "node");
  std::filesystem::create_directory(Dir / "node");
  PutBytes(name, bytes);
  TheCaller().DropFilePath = At(path);
  format.reader();
}

std::string LowerCase(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for a negative char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Files may grow to `bytes` while it lives; a write beyond fails part-way
// (EFBIG) as on a full disk.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored before the limit drops, because its default action ends the process instead
  // of letting the write return EFBIG. Only the soft limit is lowered; with the hard limit
  // untouched, the destructor can raise it again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse: the limit is lifted while the signal is still ignored.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(WriteDropFileTest, BareLineFeedsAndAnyCaseComeBackAsCrLfIntoTheSameFile) {
  for (const TextFormat& format : kTextFormats) {
    SCOPED_TRACE(format.file);
    std::string name = "node/" + LowerCase(format.file);
    ReadInFreshNode(format, name, Joined(SampleLines(format.sample), "\n"), "NODE/" + std::string(format.file));
    // With the time left equal to the time read, no elapsed minutes can make the result differ
    // from the sample.
    TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
    HandBackDropFile();
    EXPECT_EQ(Contents(name), Sample(format.sample));
    // A second entry would mean the upper-case path had created its own file beside the lower-case
    // one.
    EXPECT_EQ(NodeEntries(), 1);
  }
}

TEST_F(WriteDropFileTest, WriteFailingPartWayKeepsTheOldFileAndNamesTheWriter) {
  for (const TextFormat& format : kTextFormats) {
    SCOPED_TRACE(format.file);
    std::string name = "node/" + std::string(format.file);
    ReadInFreshNode(format, name, Sample(format.sample), name);
    TheCaller().MinutesLeftNow = 0;
    RunTimeFailure failure{0, 0};
    {
      // The inner block lifts the limit before the checks run, as their own output may go to a
      // file as well.
      FileSizeLimit limit(16);
      failure = FailureOf(HandBackDropFile);
    }
    EXPECT_EQ(failure.error, 61);
    EXPECT_EQ(failure.location, format.writeLocation);
    EXPECT_EQ(Contents(name), Sample(format.sample));
    // Nothing half-written is left beside it.
    EXPECT_EQ(NodeEntries(), 1);
  }
}

// The hand-back at the end of a real call: a failure goes through the
// door's error trap to the error log under the step's location number.
class FailedHandBackTest : public DoorTest {
 public:
  // The calls of the table below, each read as start-up would.
  using DoorTest::ReadSampleDoorSys;
  // USERS is replaced only after ReadPcboardSys, so the call starts normally and the changed file
  // is first met at the hand-back.
  void ReadPcboardCallWhoseRecordGoes() {
    PutBytes("PCBOARD.SYS", SamplePcboardSys());
    PutBytes("PCBOARD.DAT", SamplePcbDat());
    PutBytes("USERS", SampleUsersFile());
    TheCaller().DropFilePath = At("PCBOARD.SYS");
    ReadPcboardSys();
    PutBytes("USERS", SampleUsersRecord());
  }
};

TEST_F(FailedHandBackTest, IsLoggedUnderTheWritersLocation) {
  struct Row {
    const char* name;
    void (FailedHandBackTest::*setUp)();
    rlim_t fileSizeLimit;
    const char* logged;
  } rows[] = {
      // The log line itself still fits under the limit; DOOR.SYS does not.
      {"DOOR.SYS cut short", &FailedHandBackTest::ReadSampleDoorSys, 200, "ERROR #  61  in Line 9919 "},
      // The users-file step carries the number of the end of call's step.
      {"users record gone", &FailedHandBackTest::ReadPcboardCallWhoseRecordGoes, RLIM_INFINITY,
       "ERROR #  63  in Line 9910 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    ResetFakePlatform();
    // The rows share one directory; a log left by the first could satisfy or confuse the search in
    // the second.
    std::filesystem::remove(At("PHAND.ERR"));
    StartRemoteCall();
    (this->*row.setUp)();
    // Taken after the set-up and before EndCall, so the last check compares the file with its
    // state during the call.
    const std::string dropFile = Contents(std::filesystem::path(TheCaller().DropFilePath).filename());
    bool ended = false;
    {
      FileSizeLimit limit(row.fileSizeLimit);
      ended = Ends([] { EndCall("N"); });
    }
    EXPECT_TRUE(ended);
    std::string log = Exists("PHAND.ERR") ? Contents("PHAND.ERR") : "";
    EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    EXPECT_EQ(Contents(std::filesystem::path(TheCaller().DropFilePath).filename()), dropFile);
  }
}

}  // namespace

}  // namespace klinkum
