// Writes cut short part-way, by a file-size limit (POSIX only).
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "door/door_testing.h"
#include "door/end_call.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/drop_file_writer_testing.h"
#include "dropfiles/pcboard_samples.h"
#include "dropfiles/readers.h"
#include "dropfiles/writers.h"

namespace klinkum {

namespace {

// Files may grow to `bytes` while it lives; a write beyond fails part-way
// (EFBIG) as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(WriteDropFileTest, WriteFailingPartWayKeepsTheOldFileAndNamesTheWriter) {
  for (const TextFormat& format : kTextFormats) {
    SCOPED_TRACE(format.file);
    std::string name = "node/" + std::string(format.file);
    ReadInFreshNode(format, name, Sample(format.sample), name);
    TheCaller().MinutesLeftNow = 0;
    RunTimeFailure failure{0, 0};
    {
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
    std::filesystem::remove(At("PHAND.ERR"));
    StartRemoteCall();
    (this->*row.setUp)();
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
