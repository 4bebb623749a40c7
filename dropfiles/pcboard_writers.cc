// The PCBoard writers: the caller's users-file record, PCBOARD.SYS and, for
// the USERS.SYS type, USERS.SYS, each updated in place.
//
// The users file is the BBS's whole user base, shared by every node: only
// the caller's record is written, fetched again just before, so that bytes
// the door does not name are the ones on disk now. PCBOARD.SYS and USERS.SYS
// are written from the records kept at start-up; only the record's own bytes
// are written, so whatever follows it in the file stays.
#include <algorithm>

#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_fields.h"
#include "dropfiles/pcboard_files.h"
#include "dropfiles/writers.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace klinkum {

namespace {


std::string Bytes(const RecordBytes& record, size_t count) {
  return std::string(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(count));
}

char FirstOrBlank(const std::string& text) { return text.empty() ? ' ' : text[0]; }

// MID$-like, for rebuilding a date the caller record holds in another form.
std::string Part(const std::string& text, size_t start, size_t count) {
  return start < text.size() ? text.substr(start, count) : "";
}

// MM-DD-YY back to YYMMDD. A date that still reads as it was read keeps the
// BBS's bytes: a blank or odd date would not survive the rebuild.
void PutLastCallDate(RecordBytes& user) {
  const std::string& date = Caller.LastCallDate;
  if (DateFromYymmdd(TextAt(user, 87, 6)) == date) return;
  PutText(user, 87, 6, Part(date, 6, 2) + Part(date, 0, 2) + Part(date, 3, 2));
}

// The record kept at start-up, or the file's own when there is none.
RecordBytes PcboardSysAsRead(const std::string& path) {
  if (Caller.PcboardSysBytes.size() >= kPcboardSysSize) return Caller.PcboardSysBytes;
  return ReadLeadingRecord(path, kPcboardSysSize, kPcboardSysSize);
}

void UpdatePcboardSys(const std::string& path, bool language) {
  RecordBytes sys = PcboardSysAsRead(path);
  PutFlag(sys, 0, Caller.DisplayOn);
  PutFlag(sys, 2, Caller.PrinterOn);
  PutFlag(sys, 4, Caller.PageBell);
  PutFlag(sys, 6, Caller.CallerAlarm);
  sys[8] = static_cast<uint8_t>(FirstOrBlank(Caller.SysopNextFlag));
  sys[11] = static_cast<uint8_t>(FirstOrBlank(Caller.GraphicsText));
  sys[12] = static_cast<uint8_t>(FirstOrBlank(Caller.PcbNodeChat));
  PutInt16(sys, 54, Caller.MinutesUsed);
  PutInt16(sys, 63, Caller.DownloadBytesAllowed / 1024);
  if (language) PutText(sys, 80, 4, TrimBlanks(Caller.LanguageExt));
  PutInt16(sys, 109, Caller.MinutesLeftNow);
  WriteFileBytes(path, 0, Bytes(sys, kPcboardSysSize));
}

// USERS.SYS as read at start-up (258 or 285 bytes, as the reader chose).
RecordBytes UsersSysAsRead() {
  if (!Caller.UsersSysBytes.empty()) return Caller.UsersSysBytes;
  RecordBytes users = ReadLeadingRecord(Caller.DropFilePath, kUsersSysExtendedSize, kUsersSysSize);
  if (Int16At(users, 0) < kUsersSysExtendedVersion || users.size() < kUsersSysExtendedSize) {
    users.resize(kUsersSysSize);
  }
  return users;
}

bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The expiry date YYMMDD as a day number. Two-digit years before 80 are of
// this century: BBS dates start in 1980, and a subscription running to 2027
// must not read as one that ended in 1927. No date, or PCBoard's "000000"
// for none, gives 0. The field is an unsigned word.
int32_t ExpiryDayNumber() {
  std::string date = TrimBlanks(Caller.ExpirationDate);
  if (date.size() != 6 || !AllDigits(date)) return 0;
  int16_t yy = static_cast<int16_t>(std::stoi(date.substr(0, 2)));
  int16_t month = static_cast<int16_t>(std::stoi(date.substr(2, 2)));
  int16_t day = static_cast<int16_t>(std::stoi(date.substr(4, 2)));
  if (month < 1 || month > 12) return 0;
  int16_t year = static_cast<int16_t>(yy < 80 ? 2000 + yy : 1900 + yy);
  return std::clamp<int32_t>(PcbDayNumber(year, month, day), 0, 65535);
}

void UpdateUsersSys(RecordBytes& users) {
  users[39] = 1;  // tells the BBS to take the record back
  std::string time = TimeText().substr(0, 5) + " ";
  std::copy(time.begin(), time.end(), users.begin() + 134);
  PutText(users, 141, 1, Caller.Protocol);
  PutLow16(users, 145, Caller.SecurityLevel);
  PutByte(users, 149, Caller.PageLength);
  PutLow16(users, 150, Caller.Uploads);
  PutLow16(users, 152, Caller.Downloads);
  PutInt32(users, 154, Caller.DailyDownloadBytes);
  // The BBS adds the minutes of the call itself when the caller returns.
  PutInt16(users, 220, static_cast<int32_t>(Caller.TimeAdjust) + Caller.ElapsedToday);
  PutLow16(users, 222, ExpiryDayNumber());
  PutLow16(users, 226, Caller.LastConference);
  PutInt32(users, 228, Caller.TotalDownloadBytes);
  PutInt32(users, 232, Caller.TotalUploadBytes);
  PutByte(users, 236, Caller.DeleteFlag);
  PutInt32(users, 250, Caller.MessagesRead);
  PutInt32(users, 254, Caller.MessagesLeft);
}

void WriteUsersSysExtended(RecordBytes& users) {
  AtLocation(Location::kWriteUsersSysExtended, [&] {
    UpdateUsersSys(users);
    // With the alias switched off the name field may still hold a name;
    // an alias unchanged since start-up leaves it so.
    std::string asRead = users[258] == '0' ? "" : NulTextAt(users, 259, 26);
    if (asRead != Caller.AliasName) PutNulText(users, 259, 26, Caller.AliasName);
    WriteFileBytes(Caller.DropFilePath, 0, Bytes(users, kUsersSysExtendedSize));
  });
}

}  // namespace

int32_t PcbDayNumber(int16_t year, int16_t month, int16_t day) {
  static constexpr int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int64_t days = (static_cast<int64_t>(year) * 36525 - 69397500) / 100 + day;
  if (month >= 1 && month <= 12) days += kDaysBefore[month - 1];
  return static_cast<int32_t>(days);
}

void UpdateUsersRecord() {
  RecordBytes user = ReadUsersRecord();
  PutText(user, 25, 24, Caller.City);
  PutText(user, 61, 13, Caller.DataPhone);
  PutText(user, 74, 13, Caller.HomePhone);
  PutLastCallDate(user);
  PutText(user, 98, 1, Caller.ExpertMode);
  PutText(user, 99, 1, Caller.Protocol);
  PutText(user, 101, 6, Caller.LastScanDate);
  PutByte(user, 107, Caller.SecurityLevel);
  PutLow16(user, 108, Caller.TimesOn);
  PutByte(user, 110, Caller.PageLength);
  PutLow16(user, 111, Caller.Uploads);
  PutLow16(user, 113, Caller.Downloads);
  PutText(user, 123, 30, Caller.UserComment);
  PutText(user, 185, 6, Caller.ExpirationDate);
  WriteFileBytes(Caller.UsersFilePath, UsersRecordOffset(), Bytes(user, kUsersRecordSize));
}

void WritePcboardSys() {
  UpdateUsersRecord();
  AtLocation(Location::kWritePcboardSys, [&] { UpdatePcboardSys(Caller.DropFilePath, true); });
}

void WriteUsersSys() {
  UpdateUsersRecord();
  AtLocation(Location::kWriteUsersSysPcboard,
             [&] { UpdatePcboardSys(PcboardSysBeside(Caller.DropFilePath), false); });
  RecordBytes users = AtLocation(Location::kWriteUsersSys, [&] { return UsersSysAsRead(); });
  if (users.size() >= kUsersSysExtendedSize) {
    WriteUsersSysExtended(users);
    return;
  }
  AtLocation(Location::kWriteUsersSys, [&] {
    UpdateUsersSys(users);
    WriteFileBytes(Caller.DropFilePath, 0, Bytes(users, kUsersSysSize));
  });
}

}  // namespace klinkum
