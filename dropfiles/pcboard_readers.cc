// The PCBoard readers: PCBOARD.SYS (type 1) and USERS.SYS (type 2, with the
// PCBOARD.SYS beside it), each with PCBOARD.DAT to find the users file and
// the caller's record in it; and the drop-file existence check the other
// readers share.
//
// Each binary record is read whole and kept in the caller record, so that
// the writers can hand back every byte the door does not name.
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_fields.h"
#include "dropfiles/pcboard_files.h"
#include "dropfiles/readers.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/text.h"

namespace klinkum {

namespace {



constexpr size_t kUsersFileLine = 29;

// A reader's last message, on a cleared local screen for 4 seconds; nothing
// goes to the caller, the line is not open yet. Row 0: at the top.
void ShowReaderMessage(const std::string& message, int16_t colour, int16_t row, int16_t col) {
  ConsoleSetColor(7, 0);
  ConsoleClear();
  ConsoleSetColor(colour, 0);
  if (row > 0) ConsoleSetCursor(row, col);
  ConsoleWrite(message);
  WaitSeconds(4);
}

// The PCBOARD.SYS fields both PCBoard types take. The USERS.SYS type has
// its own password, name, language and minutes used.
void TakePcboardSys(const RecordBytes& sys, bool wholeCall) {
  Caller.BaudRate = UpperAscii(TrimmedTextAt(sys, 18, 5));
  Caller.PortSpeed = TrimmedTextAt(sys, 13, 5);
  // PCBoard leaves the rate blank when the door must not run at all.
  if (Caller.BaudRate.empty()) EndProgram();

  Caller.DisplayOn = FlagAt(sys, 0);
  Caller.PrinterOn = FlagAt(sys, 2);
  Caller.PageBell = FlagAt(sys, 4);
  Caller.CallerAlarm = FlagAt(sys, 6);
  Caller.ErrorCorrected = FlagAt(sys, 9);
  Caller.SysopNextFlag = TrimmedTextAt(sys, 8, 1);
  bool colour = TextAt(sys, 11, 1) == "Y";
  Caller.GraphicsText = colour ? "Y" : "N";
  Caller.ColorOn = colour;
  Caller.PcbNodeChat = TextAt(sys, 12, 1);
  Caller.UserRecord = Int16At(sys, 23);
  Caller.FirstName = TrimmedTextAt(sys, 25, 15);
  Caller.LogonMinute = Int16At(sys, 52);
  Caller.LogonTime = TrimmedTextAt(sys, 56, 5);
  Caller.TimeAllowed = Int16At(sys, 61);
  Caller.DownloadBytesAllowed = static_cast<int32_t>(Int16At(sys, 63)) * 1024;
  Caller.Conference = TrimmedTextAt(sys, 65, 1);
  Caller.MinutesLeft = Int16At(sys, 109);
  Caller.NodeNumber = ByteAt(sys, 111);
  uint8_t port = ByteAt(sys, 125);
  Caller.ComPort = (port >= '0' && port <= '9') ? static_cast<int16_t>(port - '0') : 0;
  if (wholeCall) {
    Caller.Password = TrimmedTextAt(sys, 40, 12);
    Caller.MinutesUsed = Int16At(sys, 54);
    Caller.LanguageExt = TextAt(sys, 80, 4);
    Caller.UserName = TrimmedTextAt(sys, 84, 25);
  }
  Caller.PcboardSysBytes = sys;
}

// PCBOARD.SYS as a whole: BBS software writes longer files, whose tail must
// survive the write-back.
RecordBytes ReadWholePcboardSys(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  if (bytes.size() < kPcboardSysSize) RaiseFailure(Error::kInputPastEnd);
  return RecordBytes(bytes.begin(), bytes.end());
}

void TakeLastCallDate(const RecordBytes& user) {
  Caller.LastCallDate = DateFromYymmdd(TextAt(user, 87, 6));
}

void TakeUsersRecord(const RecordBytes& user) {
  Caller.City = TrimmedTextAt(user, 25, 24);
  Caller.DataPhone = TrimmedTextAt(user, 61, 13);
  Caller.HomePhone = TrimmedTextAt(user, 74, 13);
  TakeLastCallDate(user);
  Caller.ExpertMode = TextAt(user, 98, 1);
  Caller.Protocol = TextAt(user, 99, 1);
  Caller.LastScanDate = TextAt(user, 101, 6);
  Caller.SecurityLevel = ByteAt(user, 107);
  Caller.TimesOn = Int16At(user, 108);
  Caller.PageLength = ByteAt(user, 110);
  Caller.Uploads = Int16At(user, 111);
  Caller.Downloads = Int16At(user, 113);
  Caller.UserComment = TextAt(user, 123, 30);
  Caller.ElapsedToday = Int16At(user, 183);
  Caller.ExpirationDate = TextAt(user, 185, 6);
}

// A phone field: the text ends at a NUL (nothing after one is a number and
// a NUL must not travel into the users file), then blanks are trimmed.
std::string PhoneAt(const RecordBytes& record, size_t offset) {
  std::string text = TextAt(record, offset, 14);
  return TrimBlanks(text.substr(0, text.find('\0')));
}

// The fields both USERS.SYS layouts share.
void TakeUsersSys(const RecordBytes& users) {
  Caller.UsersSysVersion = Int16At(users, 0);
  Caller.UserName = NulTextAt(users, 40, 26);
  Caller.City = NulTextAt(users, 66, 25);
  Caller.Password = NulTextAt(users, 91, 13);
  Caller.DataPhone = PhoneAt(users, 104);
  Caller.HomePhone = PhoneAt(users, 118);
  Caller.ExpertMode = ByteAt(users, 140) == 1 ? "Y" : "N";
  Caller.Protocol = TextAt(users, 141, 1);
  Caller.SecurityLevel = Int16At(users, 145);
  Caller.TimesOn = Int16At(users, 147);
  Caller.PageLength = ByteAt(users, 149);
  Caller.Uploads = Int16At(users, 150);
  Caller.Downloads = Int16At(users, 152);
  Caller.DailyDownloadBytes = Int32At(users, 154);
  Caller.UserComment = NulTextAt(users, 158, 31);
  Caller.ElapsedToday = Int16At(users, 220);
  Caller.LastConference = Int16At(users, 226);
  Caller.TotalDownloadBytes = Int32At(users, 228);
  Caller.TotalUploadBytes = Int32At(users, 232);
  Caller.DeleteFlag = ByteAt(users, 236);
  Caller.MessagesRead = Int32At(users, 250);
  Caller.MessagesLeft = Int32At(users, 254);
  Caller.UsersSysBytes = users;
}

}  // namespace

void CheckDropFile(const std::string& path, int16_t location) {
  if (FileExists(path)) {
    // A write-back killed half-way left a copy, the password in it.
    RemoveTemporaryCopies(path);
    return;
  }
  ShowReaderMessage("Error reading System File!!", 12, 19, 20);
  RaiseFailure(Error::kFileNotFound, location);
}

void ReadPcbDat() {
  AtLocation(Location::kReadPcbDat, [&] {
    Caller.PcbDatPath = TrimBlanks(GetEnv("PCBDAT"));
    if (Caller.PcbDatPath.empty()) {
      std::string drop = TrimBlanks(Caller.DropFilePath);
      if (Caller.DropFileType == DropFileKind::kUsersSys) {
        Caller.PcbDatPath = drop.substr(0, drop.size() >= 9 ? drop.size() - 9 : 0) + "PCBOARD.DAT";
      } else {
        Caller.PcbDatPath = drop.substr(0, drop.size() >= 3 ? drop.size() - 3 : 0) + "DAT";
      }
    }
    std::vector<std::string> lines = ReadTextLines(Caller.PcbDatPath);
    if (lines.size() < kUsersFileLine) RaiseFailure(Error::kInputPastEnd);
    Caller.UsersFilePath = TrimBlanks(lines[kUsersFileLine - 1]);
  });
}

void ReadPcboardSys() {
  Caller.DropFileType = DropFileKind::kPcboardSys;
  CheckDropFile(Caller.DropFilePath, Location::kReadPcboardSys);
  AtLocation(Location::kReadPcboardSys,
             [&] { TakePcboardSys(ReadWholePcboardSys(Caller.DropFilePath), true); });
  ReadPcbDat();
  AtLocation(Location::kReadPcboardSysUsers, [&] { TakeUsersRecord(ReadUsersRecord()); });
}

void ReadUsersSys() {
  Caller.DropFileType = DropFileKind::kUsersSys;
  AtLocation(Location::kReadUsersSysPcboard, [&] {
    std::string path = PcboardSysBeside(Caller.DropFilePath);
    if (FileLength(path) < static_cast<int64_t>(kPcboardSysSize)) {
      ShowReaderMessage("Error reading PCBOARD.SYS", 15, 0, 0);
      EndProgram();
    }
    TakePcboardSys(ReadWholePcboardSys(path), false);
  });
  ReadPcbDat();
  AtLocation(Location::kReadUsersSysUsers, [&] {
    RecordBytes user = ReadUsersRecord();
    Caller.LastScanDate = TextAt(user, 101, 6);
    Caller.ExpirationDate = TextAt(user, 185, 6);
    TakeLastCallDate(user);
  });
  bool extended = AtLocation(Location::kReadUsersSys, [&] {
    RecordBytes users = ReadLeadingRecord(Caller.DropFilePath, kUsersSysSize, kUsersSysSize);
    Caller.UsersSysVersion = Int16At(users, 0);
    if (Caller.UsersSysVersion >= kUsersSysExtendedVersion) return true;
    TakeUsersSys(users);
    return false;
  });
  if (extended) ReadUsersSysExtended();
}

void ReadUsersSysExtended() {
  AtLocation(Location::kReadUsersSysExtended, [&] {
    RecordBytes users =
        ReadLeadingRecord(Caller.DropFilePath, kUsersSysExtendedSize, kUsersSysSize);
    if (users.size() < kUsersSysExtendedSize) {
      // The version asks for the alias, but the file ends before it: the
      // record is the short one, and the bytes past it are not data.
      users.resize(kUsersSysSize);
      TakeUsersSys(users);
      return;
    }
    TakeUsersSys(users);
    Caller.AliasName = TextAt(users, 258, 1) == "0" ? "" : NulTextAt(users, 259, 26);
  });
}

}  // namespace klinkum
