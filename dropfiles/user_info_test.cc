/*
 * Checks how USERINFO.DAT is laid over the DOOR.SYS that comes with it. ReadBoth reads the two
 * into the same global caller record, so a test can change a line in either file and see which
 * value wins. Writing must then touch USERINFO.DAT alone.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"

namespace klinkum {

namespace {

class UserInfoTest : public TextDropFileTest {
 protected:
  // As start-up does it: the DOOR.SYS beside the file first.
  void ReadBoth(const std::map<size_t, std::string>& doorSys, const std::map<size_t, std::string>& userInfo) {
    // No path is set here: PutSample has to point DropFilePath at each file before its reader
    // runs.
    PutSample("DOOR.SYS", "door_sys_full.txt", doorSys);
    ReadDoorSys();
    PutSample("USERINFO.DAT", "user_info_full.txt", userInfo);
    ReadUserInfo();
  }
};

TEST_F(UserInfoTest, OverridesWhatDoorSysGave) {
  ReadBoth({}, {});
  EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kUserInfo);
  EXPECT_EQ(TheCaller().UserName, "JOHN PUBLIC");
  EXPECT_EQ(TheCaller().BaudRate, "2400");
  EXPECT_EQ(TheCaller().LogonTime, "11:45");
  // 11 x 60 + 45 = 705, worked out from the logon time this file gave.
  EXPECT_EQ(TheCaller().LogonMinute, 705);
  EXPECT_EQ(TheCaller().MinutesLeft, 45);
  EXPECT_EQ(TheCaller().LastConference, 3);
  // Counters go through CarriedNumber, so 4294967295 would also come out as 2147483647 and not as
  // an overflow.
  EXPECT_EQ(UserInfoCounter(17), 2147483647);
  EXPECT_EQ(UserInfoCounter(18), -5);
  EXPECT_TRUE(TheCaller().ErrorCorrected);
  // What only DOOR.SYS carries stays.
  EXPECT_EQ(TheCaller().ComPort, 2);
  EXPECT_EQ(TheCaller().City, "M\x9A" "NCHEN");
}

TEST_F(UserInfoTest, LocalRateMakesTheCallLocal) {
  ReadBoth({}, {{2, "LOCAL"}});
  EXPECT_EQ(TheCaller().BaudRate, "LOCAL");
}

TEST_F(UserInfoTest, NoPortInDoorSysKeepsTheCallLocal) {
  // "COM0:" gives port 0, outside 1 to 15, so the rate of 2400 is set aside for "LOCAL".
  ReadBoth({{1, "COM0:"}}, {{2, "2400"}});
  EXPECT_EQ(TheCaller().ComPort, 0);
  EXPECT_EQ(TheCaller().BaudRate, "LOCAL");
  TheCaller().MinutesLeftNow = 45;
  WriteUserInfo();
  EXPECT_EQ(WrittenLines("USERINFO.DAT")[1], "2400");
}

TEST_F(UserInfoTest, RoundTripChangesOnlyTheMinutesLeftAndLeavesDoorSys) {
  ReadBoth({}, {});
  TheCaller().MinutesLeftNow = 3;
  WriteUserInfo();
  std::vector<std::string> expected = SampleLines("user_info_full.txt");
  expected[7] = "3";
  EXPECT_EQ(WrittenLines("USERINFO.DAT"), expected);
  EXPECT_EQ(Contents("DOOR.SYS"), Sample("door_sys_full.txt"));
}

TEST_F(UserInfoTest, OverflowAndWriteFailureCarryTheirLocations) {
  PutSample("USERINFO.DAT", "user_info_full.txt", {{11, "40000"}});
  RunTimeFailure failure = FailureOf(ReadUserInfo);
  EXPECT_EQ(failure.error, 6);
  EXPECT_EQ(failure.location, 75);

  TheCaller().DropFilePath = At("NOWHERE/USERINFO.DAT");
  failure = FailureOf(WriteUserInfo);
  EXPECT_EQ(failure.error, 76);
  EXPECT_EQ(failure.location, 9923);
}

}  // namespace

}  // namespace klinkum
