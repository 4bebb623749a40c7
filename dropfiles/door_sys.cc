// DOOR.SYS: 52 lines, one value each. Short files of 31 or 32 lines are
// common, so the writer adds the directory lines 33 on only when the file
// carried them.
#include "dropfiles/caller_record.h"
#include "dropfiles/line_formats.h"
#include "dropfiles/text_fields.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace klinkum {

namespace {

using C = CallerRecord;

void ReadPort(C& c, Slot field, const std::string& line) {
  CheckPortLine(line);
  c.*field.text = UpperAscii(line) == "LOCAL" ? "COM0:" : line;
  c.ComPort = PortNumber(c.*field.text);
}

// "12/21/94" and "12/21/1994" both become "12-21-94"; a text of another
// length is no such date and goes back as the BBS wrote it.
void ReadLastCallDate(C& c, Slot field, const std::string& line) {
  c.*field.text = line.size() != 8 && line.size() != 10
                      ? line
                      : line.substr(0, 2) + "-" + line.substr(3, 2) + "-" + line.substr(line.size() - 2);
}

void ReadGraphics(C& c, Slot field, const std::string& line) {
  c.*field.text = UpperAscii(line);
  c.ColorOn = c.*field.text == "GR" || c.*field.text == "RIP";
}

void ReadLogonTime(C& c, Slot field, const std::string& line) {
  c.*field.text = line;
  c.LogonMinute = FieldMinuteOfDay(line);
}

const LineCodec kPort{Slot::Kind::kText, ReadPort, kText.write};
const LineCodec kLastCallDate{Slot::Kind::kText, ReadLastCallDate, kText.write};
const LineCodec kGraphics{Slot::Kind::kText, ReadGraphics, kText.write};
const LineCodec kLogonTime{Slot::Kind::kText, ReadLogonTime, kText.write};
// Line 2 is also the rate.
const LineCodec kAlso{Slot::Kind::kText, kText.read, nullptr};

const LineField kFields[] = {
    {1, &C::ComPortName, kPort},
    {2, &C::DoorSysBaudText, kText},
    {2, &C::BaudRate, kAlso},
    {3, &C::ParityBits, kNumber},
    {4, &C::NodeNumber, kNumber},
    {5, &C::PortSpeed, kText},
    {6, &C::DisplayOn, kYesNo},
    {7, &C::PrinterOn, kYesNo},
    {8, &C::PageBell, kYesNo},
    {9, &C::CallerAlarm, kYesNo},
    {10, &C::UserName, kText},
    {11, &C::City, kText},
    {12, &C::HomePhone, kText},
    {13, &C::DataPhone, kText},
    {14, &C::Password, kText},
    {15, &C::SecurityLevel, kNumber},
    {16, &C::TimesOn, kNumber},
    {17, &C::LastCallDate, kLastCallDate},
    {18, &C::SecondsLeftText, kText},
    {19, &C::MinutesLeft, kNumber, &C::MinutesLeftNow},
    {20, &C::GraphicsText, kGraphics},
    {21, &C::PageLength, kNumber},
    {22, &C::ExpertMode, kText},
    {23, &C::ConferencesText, kText},
    {24, &C::Conference, kText},
    {25, &C::ExpirationDate, kText},
    {26, &C::UserRecord, kNumber},
    {27, &C::Protocol, kText},
    {28, &C::Uploads, kCounter},
    {29, &C::Downloads, kCounter},
    {30, &C::DailyDownloadK, kCounter},
    {31, &C::MaxDailyDownloadK, kCounter},
    {32, &C::BirthDate, kText},
    {33, &C::MainDirPath, kText},
    {34, &C::GenDirPath, kText},
    {35, &C::DoorSysSysop, kText},
    {36, &C::AliasName, kText},
    {37, &C::EventTime, kText},
    {38, &C::ErrorCorrected, kYesNo},
    {39, &C::AnsiNgText, kText},
    {40, &C::LockingText, kText},
    {41, &C::DefaultColor, kNumber},
    {42, &C::TimeCredits, kNumber},
    {43, &C::LastScanDate, kText},
    {44, &C::LogonTime, kLogonTime},
    {45, &C::LastCallTime, kText},
    {46, &C::MaxDailyFiles, kCounter},
    {47, &C::DownloadsToday, kCounter},
    {48, &C::UploadK, kCounter},
    {49, &C::DownloadK, kCounter},
    {50, &C::UserComment, kText},
    {51, &C::DoorsOpened, kNumber},
    {52, &C::MessagesLeft, kCounter},
};

void After(C& c) {
  // Without a port the call is local whatever rate line 2 gives.
  if (c.ComPort == 0) {
    c.BaudRate = "LOCAL";
  }
  if (c.LogonTime.empty()) SetLogonTimeToNow(c);
}

// Lines the BBS wrote go back even with empty directory paths: a BBS that
// reads the file back finds the alias, the credits and the rest where it
// put them.
size_t Written(const C& c) {
  const size_t linesRead = c.DropFileLines.size();
  if ((!c.MainDirPath.empty() && !c.GenDirPath.empty()) || linesRead >= 34) return 52;
  if (!c.MainDirPath.empty() || linesRead >= 33) return 33;
  return 32;
}

}  // namespace

const LineFormat kDoorSysFormat{
    .name = "DOOR.SYS",
    .type = DropFileKind::kDoorSys,
    .readLocation = Location::kReadDoorSys,
    .writeLocation = Location::kWriteDoorSys,
    .count = 52,
    .fewest = 19,
    .trim = true,
    .fields = kFields,
    .before = nullptr,
    .after = After,
    .written = Written,
};

}  // namespace klinkum
