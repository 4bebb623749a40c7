/*
 * Reads a sample call into the caller record, changes some of its fields, runs a writer and
 * compares the files on disk with the bytes that were there before. Filler bytes in the samples
 * reveal a write outside the named fields, and the offsets in the checks are those at which the
 * sample builders place the same fields. Failure tests spoil a file or a value between the read
 * and the write, then check the error number and the location it carries. The reader has to run
 * first, because the writers work from the caller record and the record bytes it leaves behind.
 * The day-number function is tested on its own, without files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <set>
#include <vector>

#include "dropfiles/caller_global.h"
#include "dropfiles/pcboard_test_dir.h"
#include "dropfiles/readers.h"
#include "dropfiles/writers.h"

namespace klinkum {

namespace {

// Offsets where two byte strings of the same length differ.
std::set<size_t> Differences(const std::string& before, const std::string& after) {
  // A length mismatch is reported but does not stop the test, so the loop goes only as far as the
  // shorter string.
  EXPECT_EQ(before.size(), after.size());
  std::set<size_t> offsets;
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
    if (before[i] != after[i]) offsets.insert(i);
  return offsets;
}

std::set<size_t> Span(size_t offset, size_t size) {
  std::set<size_t> offsets;
  for (size_t i = offset; i < offset + size; ++i) offsets.insert(i);
  return offsets;
}

std::set<size_t> Joined(std::initializer_list<std::set<size_t>> parts) {
  std::set<size_t> all;
  for (const auto& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// Checks one way only: a changed byte must be named, while a named byte may stay as it was. An
// empty `named` set therefore demands that nothing changed.
void ExpectWithin(const std::set<size_t>& changed, const std::set<size_t>& named) {
  for (size_t offset : changed) EXPECT_TRUE(named.count(offset)) << "byte " << offset << " changed";
}

// The casts keep bytes of 0x80 and up from being sign-extended. The result lies between 0 and
// 65535, so a stored -1 reads as 65535.
int32_t Word(const std::string& bytes, size_t offset) {
  return static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// What the end of the call leaves: the time keeping has run.
void ReadThenKeepTime(void (*reader)()) {
  reader();
  // The writers take the time left from MinutesLeftNow, so an untouched call writes back what was
  // read only if the two are equal.
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
}

using WritePcboardSysTest = PcboardFiles;

TEST_F(WritePcboardSysTest, UnchangedCallComesBackByteForByte) {
  std::string sys = SamplePcboardSys() + "TAIL OF A NEWER BBS";
  PutPcboardCall(sys);
  ReadThenKeepTime(ReadPcboardSys);
  WritePcboardSys();
  EXPECT_EQ(FileBytes("PCBOARD.SYS"), sys);
  EXPECT_EQ(FileBytes("USERS"), SampleUsersFile());
}

TEST_F(WritePcboardSysTest, ChangesOnlyTheNamedFields) {
  std::string sys = SamplePcboardSys();
  PutPcboardCall(sys);
  ReadThenKeepTime(ReadPcboardSys);
  TheCaller().DisplayOn = false;
  TheCaller().PrinterOn = true;
  TheCaller().PageBell = false;
  TheCaller().CallerAlarm = true;
  TheCaller().SysopNextFlag = "";
  TheCaller().GraphicsText = "N";
  TheCaller().PcbNodeChat = "D";
  TheCaller().MinutesUsed = 33;
  // This is 103423 bytes; the field counts units of 1024 and drops the remainder, so 100 is
  // written.
  TheCaller().DownloadBytesAllowed = 100 * 1024 + 1023;
  TheCaller().LanguageExt = " FR";
  TheCaller().MinutesLeftNow = 12;
  // Not PCBOARD.SYS fields on the way back.
  TheCaller().UserName = "SOMEONE ELSE";
  TheCaller().Password = "OTHER";
  TheCaller().BaudRate = "2400";
  WritePcboardSys();

  std::string after = FileBytes("PCBOARD.SYS");
  ExpectWithin(Differences(sys, after),
               Joined({Span(0, 13), Span(54, 2), Span(63, 2), Span(80, 4), Span(109, 2)}));
  // False is written as " 0" and true as "-1". The empty flag becomes a blank at byte 8, the -1
  // after it was not touched, and N and D replace Y and C.
  EXPECT_EQ(after.substr(0, 13), " 0-1 0-1 -1ND");
  EXPECT_EQ(Word(after, 54), 33);
  EXPECT_EQ(Word(after, 63), 100);
  // The leading blank is dropped before the text is padded to four bytes.
  EXPECT_EQ(after.substr(80, 4), "FR  ");
  EXPECT_EQ(Word(after, 109), 12);
}

TEST_F(WritePcboardSysTest, NumbersTooBigForTheirFieldAreOverflow) {
  PutPcboardCall();
  ReadThenKeepTime(ReadPcboardSys);
  // 40000 units of 1024 bytes do not fit a signed 16-bit field, which ends at 32767. Encoding
  // fails before WriteFileBytes is reached, so PCBOARD.SYS stays as it was.
  TheCaller().DownloadBytesAllowed = 40000 * 1024;
  RunTimeFailure failure = FailureOf([] { WritePcboardSys(); });
  EXPECT_EQ(failure.error, 6);
  EXPECT_EQ(failure.location, 9921);
  EXPECT_EQ(FileBytes("PCBOARD.SYS"), SamplePcboardSys());
}

TEST_F(WritePcboardSysTest, MissingPcboardSysFailsAt9921) {
  PutPcboardCall();
  ReadThenKeepTime(ReadPcboardSys);
  // The record bytes kept from the read are still in memory, so it is the write that fails, and it
  // must not create the file.
  std::filesystem::remove("PCBOARD.SYS");
  RunTimeFailure failure = FailureOf([] { WritePcboardSys(); });
  EXPECT_EQ(failure.error, 53);
  EXPECT_EQ(failure.location, 9921);
  EXPECT_FALSE(std::filesystem::exists("PCBOARD.SYS"));
}

using UpdateUsersRecordTest = PcboardFiles;

TEST_F(UpdateUsersRecordTest, WritesOnlyTheCallersRecordAndOnlyItsNamedFields) {
  PutPcboardCall();
  ReadPcboardSys();
  // These 35 characters are cut to 24, which leaves the blank after THAN as the last byte.
  TheCaller().City = "A CITY NAME LONGER THAN TWENTY-FOUR";
  TheCaller().DataPhone = "1";
  TheCaller().HomePhone = "";
  TheCaller().ExpertMode = "N";
  TheCaller().Protocol = "";
  TheCaller().LastScanDate = "950102";
  TheCaller().SecurityLevel = 120;
  TheCaller().TimesOn = 43;
  TheCaller().PageLength = 23;
  TheCaller().Uploads = 70000;
  TheCaller().Downloads = -1;
  TheCaller().UserComment = "NEW";
  TheCaller().ExpirationDate = "960101";
  TheCaller().LastCallDate = "01-02-95";
  UpdateUsersRecord();

  std::string before = SampleUsersFile();
  std::string after = FileBytes("USERS");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 400), before.substr(0, 400));
  EXPECT_EQ(after.substr(800), before.substr(800));
  std::string user = after.substr(400, 400);
  ExpectWithin(Differences(before.substr(400, 400), user),
               Joined({Span(25, 24), Span(61, 26), Span(87, 6), Span(98, 2), Span(101, 6), Span(107, 8),
                       Span(123, 30), Span(185, 6)}));
  EXPECT_EQ(user.substr(25, 24), "A CITY NAME LONGER THAN ");
  // Two phone fields of 13 bytes each: the data phone "1" with its padding, then the empty home
  // phone as blanks.
  EXPECT_EQ(user.substr(61, 26), Padded("1", 26));
  EXPECT_EQ(user.substr(87, 6), "950102");
  EXPECT_EQ(user.substr(98, 2), "N ");
  EXPECT_EQ(user.substr(101, 6), "950102");
  EXPECT_EQ(static_cast<uint8_t>(user[107]), 120);
  EXPECT_EQ(Word(user, 108), 43);
  EXPECT_EQ(static_cast<uint8_t>(user[110]), 23);
  // Wraps to 4464 without an error, unlike the download limit in PCBOARD.SYS, which fails when it
  // is too big.
  EXPECT_EQ(Word(user, 111), 70000 & 0xFFFF);
  EXPECT_EQ(Word(user, 113), 0xFFFF);
  EXPECT_EQ(user.substr(123, 30), Padded("NEW", 30));
  EXPECT_EQ(user.substr(185, 6), "960101");
}

TEST_F(UpdateUsersRecordTest, ClampsOneByteFields) {
  struct Row {
    int32_t security;
    int16_t pageLength;
    uint8_t securityByte;
    uint8_t pageByte;
  };
  // A one-byte field takes the nearest value from 0 to 255: 256 and 70000 give 255, -1 and -5 give
  // 0.
  const Row rows[] = {{256, 300, 255, 255}, {-1, -5, 0, 0}, {255, 0, 255, 0}, {70000, 255, 255, 255}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.security);
    ResetCallerRecord();
    PutPcboardCall();
    ReadPcboardSys();
    TheCaller().SecurityLevel = row.security;
    TheCaller().PageLength = row.pageLength;
    UpdateUsersRecord();
    std::string user = FileBytes("USERS").substr(400, 400);
    EXPECT_EQ(static_cast<uint8_t>(user[107]), row.securityByte);
    EXPECT_EQ(static_cast<uint8_t>(user[110]), row.pageByte);
  }
}

TEST_F(UpdateUsersRecordTest, OddDatesAndPaddingKeepTheBbsBytes) {
  std::string users = SampleUsersFile();
  SetText(users, 400 + 87, "      ");
  SetText(users, 400 + 25, "  INDENTED CITY         ");
  PutPcboardCall();
  // PutPcboardCall writes the sample users file, so this one has to go in after it.
  PutFile("USERS", users);
  ReadPcboardSys();
  UpdateUsersRecord();
  EXPECT_EQ(FileBytes("USERS"), users);
}

TEST_F(UpdateUsersRecordTest, ARecordThatIsGoneIsBadRecordNumber) {
  PutPcboardCall();
  ReadPcboardSys();
  // The file now ends at byte 400, just where record 2 would begin. Fetching the record fails, and
  // the update stops before it writes anything.
  PutFile("USERS", SampleUsersRecord());
  RunTimeFailure failure = FailureOf([] { UpdateUsersRecord(); });
  EXPECT_EQ(failure.error, 63);
  // The step of the end of call that runs it claims the failure.
  EXPECT_EQ(failure.location, kNoLocation);
  EXPECT_EQ(FileBytes("USERS"), SampleUsersRecord());
}

using WriteUsersSysTest = PcboardFiles;

TEST_F(WriteUsersSysTest, UnchangedCallChangesOnlyTheMarkAndTheTime) {
  for (size_t size : {258u, 285u}) {
    SCOPED_TRACE(size);
    ResetCallerRecord();
    std::string users = SampleUsersSys(size == 285 ? 1500 : 1499, size);
    PutUsersSysCall(users);
    SetFakeDateTime(1995, 1, 2, 13, 45, 10);
    ReadThenKeepTime(ReadUsersSys);
    TheCaller().MinutesUsed = 15;  // as the time keeping would have it
    WriteUsersSys();

    std::string after = FileBytes("USERS.SYS");
    ExpectWithin(Differences(users, after), Joined({{39}, Span(134, 6)}));
    EXPECT_EQ(after[39], 1);
    EXPECT_EQ(after.substr(134, 6), "13:45 ");
    EXPECT_EQ(Word(after, 222), 34699);
    EXPECT_EQ(FileBytes("USERS"), SampleUsersFile());
    std::string sys = FileBytes("PCBOARD.SYS");
    ExpectWithin(Differences(SamplePcboardSys(), sys), {});
  }
}

TEST_F(WriteUsersSysTest, WritesTheNamedFields) {
  PutUsersSysCall(SampleUsersSys(1500, 285));
  ReadThenKeepTime(ReadUsersSys);
  TheCaller().Protocol = "X";
  // USERS.SYS has two bytes for this and keeps the low 16 bits, 0x2345; the one-byte field of the
  // users file is clamped instead.
  TheCaller().SecurityLevel = 0x12345;
  TheCaller().PageLength = 999;
  TheCaller().Uploads = 6;
  TheCaller().Downloads = 10;
  TheCaller().DailyDownloadBytes = -1;
  // Added to ElapsedToday on writing: 30 - 10 gives the 20 expected at byte 220.
  TheCaller().TimeAdjust = -10;
  TheCaller().ElapsedToday = 30;
  TheCaller().ExpirationDate = "941221";
  TheCaller().LastConference = 4;
  TheCaller().TotalDownloadBytes = 5;
  TheCaller().TotalUploadBytes = 6;
  TheCaller().DeleteFlag = -3;
  TheCaller().MessagesRead = 78;
  TheCaller().MessagesLeft = 9;
  TheCaller().AliasName = "NEW ALIAS";
  TheCaller().LanguageExt = "XXXX";  // not written for this type
  WriteUsersSys();

  std::string users = FileBytes("USERS.SYS");
  EXPECT_EQ(users[141], 'X');
  EXPECT_EQ(Word(users, 145), 0x2345);
  EXPECT_EQ(static_cast<uint8_t>(users[149]), 255);
  EXPECT_EQ(Word(users, 150), 6);
  EXPECT_EQ(Word(users, 152), 10);
  EXPECT_EQ(users.substr(154, 4), std::string(4, '\xFF'));
  EXPECT_EQ(Word(users, 220), 20);
  EXPECT_EQ(Word(users, 222), 34688);
  EXPECT_EQ(Word(users, 226), 4);
  // The byte totals and message counts are four bytes wide; Word compares only their low halves.
  EXPECT_EQ(Word(users, 228), 5);
  EXPECT_EQ(Word(users, 232), 6);
  EXPECT_EQ(static_cast<uint8_t>(users[236]), 0);
  EXPECT_EQ(Word(users, 250), 78);
  EXPECT_EQ(Word(users, 254), 9);
  EXPECT_EQ(users.substr(259, 26), Padded("NEW ALIAS", 26, '\0'));
  EXPECT_EQ(users[258], '1');
  EXPECT_EQ(FileBytes("PCBOARD.SYS").substr(80, 4), ".ENG");
}

TEST_F(WriteUsersSysTest, ExpiryDayNumbers) {
  struct Row {
    const char* expiry;
    int32_t dayNumber;
  };
  // Blank, short, non-digit and month 13 dates all give 0. Two-digit years fall in two centuries:
  // 80 counts as 1980 and 27 as 2027, whose 46387 is above 32767 and so must be read back as
  // unsigned.
  const Row rows[] = {
      {"950101", 34699}, {"941221", 34688}, {"      ", 0},     {"", 0},
      {"000000", 0},     {"9501", 0},       {"95AB01", 0},     {"951301", 0},
      {"800101", 29221}, {"270101", 46387}, {"991231", 36524},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expiry);
    ResetCallerRecord();
    PutUsersSysCall(SampleUsersSys(1499, 258));
    ReadThenKeepTime(ReadUsersSys);
    TheCaller().ExpirationDate = row.expiry;
    WriteUsersSys();
    EXPECT_EQ(Word(FileBytes("USERS.SYS"), 222), row.dayNumber);
  }
}

TEST_F(WriteUsersSysTest, AliasVersionInAShortFileIsWrittenShortAndKeepsTheRest) {
  // Version 1500 has an alias, but 270 bytes cannot hold the 285-byte record. The file is handled
  // as the 258-byte one, and its last 12 bytes, where the alias would start, stay untouched.
  std::string users = SampleUsersSys(1500, 270);
  PutUsersSysCall(users);
  ReadThenKeepTime(ReadUsersSys);
  TheCaller().AliasName = "NEVER WRITTEN";
  WriteUsersSys();
  std::string after = FileBytes("USERS.SYS");
  EXPECT_EQ(after.size(), 270u);
  ExpectWithin(Differences(users, after), Joined({{39}, Span(134, 6)}));
}

TEST_F(WriteUsersSysTest, SwitchedOffAliasKeepsTheNameBytes) {
  std::string users = SampleUsersSys(1500, 285);
  // Switches the alias off. Both this byte and the 26 name bytes after it must come back as they
  // were.
  users[258] = '0';
  PutUsersSysCall(users);
  ReadThenKeepTime(ReadUsersSys);
  WriteUsersSys();
  EXPECT_EQ(FileBytes("USERS.SYS").substr(258), users.substr(258));
}

TEST_F(WriteUsersSysTest, FailuresCarryTheStepsLocation) {
  struct Row {
    const char* name;
    std::function<void()> spoil;
    int16_t error;
    int16_t location;
  };
  // PCBOARD.SYS is written before USERS.SYS, each under its own location, which tells the first
  // two rows apart. In the last row 32767 + 1 is too big for a signed 16-bit field.
  const Row rows[] = {
      {"PCBOARD.SYS gone", [] { std::filesystem::remove("PCBOARD.SYS"); }, 53, 9924},
      {"USERS.SYS gone", [] { std::filesystem::remove("USERS.SYS"); }, 53, 9930},
      {"elapsed time overflows", [] { TheCaller().ElapsedToday = 32767, TheCaller().TimeAdjust = 1; }, 6, 9930},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    PutUsersSysCall(SampleUsersSys(1499, 258));
    ReadThenKeepTime(ReadUsersSys);
    // Spoiled only after the read, so that the failure comes from the writer.
    row.spoil();
    RunTimeFailure failure = FailureOf([] { WriteUsersSys(); });
    EXPECT_EQ(failure.error, row.error);
    EXPECT_EQ(failure.location, row.location);
  }
  ResetCallerRecord();
  PutUsersSysCall(SampleUsersSys(1500, 285));
  ReadThenKeepTime(ReadUsersSys);
  // The sum -32769 falls below the 16-bit range. The 285-byte record is encoded under a location
  // of its own, 9935 in place of 9930.
  TheCaller().ElapsedToday = -32768;
  TheCaller().TimeAdjust = -1;
  RunTimeFailure failure = FailureOf([] { WriteUsersSys(); });
  EXPECT_EQ(failure.error, 6);
  EXPECT_EQ(failure.location, 9935);
}

// Other nodes and the BBS hold these files open: they are written into,
// never replaced by a new file. Linux BBS software names them in any case.
TEST_F(WriteUsersSysTest, RecordFilesAreUpdatedInPlaceWhateverTheirCase) {
  PutFile("users.sys", SampleUsersSys(1500, 285));
  PutFile("pcboard.sys", SamplePcboardSys());
  PutFile("pcboard.dat", SamplePcbDat("USERS"));
  PutFile("users", SampleUsersFile());
  TheCaller().DropFilePath = "USERS.SYS";
  // An inode number that is the same before and after shows that the file was written into, not
  // swapped for a new one.
  auto inode = [](const char* name) {
    struct stat info {};
    EXPECT_EQ(stat(name, &info), 0) << name;
    return info.st_ino;
  };
  const char* const files[] = {"users", "pcboard.sys", "users.sys"};
  std::vector<ino_t> before;
  for (const char* name : files) before.push_back(inode(name));
  ReadThenKeepTime(ReadUsersSys);
  TheCaller().SecurityLevel = 120;
  TheCaller().MinutesLeftNow = 3;
  WriteUsersSys();
  for (size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(inode(files[i]), before[i]) << files[i];
  // The four files put in above; a fifth entry would be a temporary file or an upper-case twin
  // left by the writer.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 4);
  EXPECT_EQ(static_cast<uint8_t>(FileBytes("users")[400 + 107]), 120);
  EXPECT_EQ(Word(FileBytes("pcboard.sys"), 109), 3);
  EXPECT_EQ(Word(FileBytes("users.sys"), 145), 120);
}

TEST(PcbDayNumber, CountsFrom1900WithoutLeapDays) {
  struct Row {
    int16_t year, month, day;
    int32_t expected;
  };
  // The table gives February 28 days in every year, so 29 February 1996 would get 35124, the same
  // number as 1 March. Months 0 and 13 add no days for the months before: 34698 for 1995 plus day
  // 5 gives 34703.
  const Row rows[] = {
      {1995, 1, 1, 34699}, {1994, 12, 21, 34688}, {1900, 1, 1, 1},     {1900, 3, 1, 60},
      {1996, 3, 1, 35124}, {2000, 1, 1, 36526},  {1989, 9, 1, 32751}, {1995, 0, 5, 34703},
      {1995, 13, 5, 34703},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month) + "-" + std::to_string(row.day));
    EXPECT_EQ(PcbDayNumber(row.year, row.month, row.day), row.expected);
  }
}

}  // namespace

}  // namespace klinkum
