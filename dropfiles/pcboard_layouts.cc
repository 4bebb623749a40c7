#include "dropfiles/pcboard_layouts.h"

#include <algorithm>

#include "dropfiles/writers.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

using C = CallerRecord;
using Bytes = RecordBytes;
using Row = ByteField;

std::string& TextOf(C& c, Slot field) { return c.*field.text; }
const std::string& TextOf(const C& c, Slot field) { return c.*field.text; }

// Numbers, little-endian.
void ReadInt16(C& c, Slot f, const Bytes& b, const Row& r) { SetNumber(c, f, Int16At(b, r.offset)); }
void WriteInt16(const C& c, Slot f, Bytes& b, const Row& r) { PutInt16(b, r.offset, NumberIn(c, f)); }
void WriteLow16(const C& c, Slot f, Bytes& b, const Row& r) { PutLow16(b, r.offset, NumberIn(c, f)); }
void ReadInt32(C& c, Slot f, const Bytes& b, const Row& r) { SetNumber(c, f, Int32At(b, r.offset)); }
void WriteInt32(const C& c, Slot f, Bytes& b, const Row& r) { PutInt32(b, r.offset, NumberIn(c, f)); }
void ReadByte(C& c, Slot f, const Bytes& b, const Row& r) { SetNumber(c, f, ByteAt(b, r.offset)); }
void WriteByte(const C& c, Slot f, Bytes& b, const Row& r) { PutByte(b, r.offset, NumberIn(c, f)); }

// Kilobytes in the file, bytes in the record.
void ReadKilobytes(C& c, Slot f, const Bytes& b, const Row& r) { SetNumber(c, f, Int16At(b, r.offset) * 1024); }
void WriteKilobytes(const C& c, Slot f, Bytes& b, const Row& r) { PutInt16(b, r.offset, NumberIn(c, f) / 1024); }

// A port digit, "1" for COM1; anything else is none.
void ReadDigit(C& c, Slot f, const Bytes& b, const Row& r) {
  const uint8_t port = ByteAt(b, r.offset);
  SetNumber(c, f, port >= '0' && port <= '9' ? port - '0' : 0);
}

// "-1" on, " 0" off.
void ReadFlag(C& c, Slot f, const Bytes& b, const Row& r) { c.*f.flag = FlagAt(b, r.offset); }
void WriteFlag(const C& c, Slot f, Bytes& b, const Row& r) { PutFlag(b, r.offset, c.*f.flag); }

// Blank-padded text.
void ReadTrimmed(C& c, Slot f, const Bytes& b, const Row& r) { TextOf(c, f) = TrimmedTextAt(b, r.offset, r.size); }
void ReadUpper(C& c, Slot f, const Bytes& b, const Row& r) {
  TextOf(c, f) = UpperAscii(TrimmedTextAt(b, r.offset, r.size));
}
void ReadRaw(C& c, Slot f, const Bytes& b, const Row& r) { TextOf(c, f) = TextAt(b, r.offset, r.size); }
void WriteText(const C& c, Slot f, Bytes& b, const Row& r) { PutText(b, r.offset, r.size, TextOf(c, f)); }
void WriteTrimmed(const C& c, Slot f, Bytes& b, const Row& r) {
  PutText(b, r.offset, r.size, TrimBlanks(TextOf(c, f)));
}
// One character, a blank for none.
void WriteChar(const C& c, Slot f, Bytes& b, const Row& r) {
  b.at(r.offset) = static_cast<uint8_t>(TextOf(c, f).empty() ? ' ' : TextOf(c, f)[0]);
}

// "Y" for colour; the record holds "Y" or "N" whatever else the byte was.
void ReadColour(C& c, Slot f, const Bytes& b, const Row& r) {
  c.ColorOn = TextAt(b, r.offset, 1) == "Y";
  TextOf(c, f) = c.ColorOn ? "Y" : "N";
}

// The users file's YYMMDD as MM-DD-YY, and back. A date that still reads as
// it was read keeps the BBS's bytes: a blank or odd date would not survive
// the rebuild.
std::string Part(const std::string& text, size_t start, size_t count) {
  return start < text.size() ? text.substr(start, count) : "";
}
void ReadYymmdd(C& c, Slot f, const Bytes& b, const Row& r) {
  TextOf(c, f) = DateFromYymmdd(TextAt(b, r.offset, r.size));
}
void WriteYymmdd(const C& c, Slot f, Bytes& b, const Row& r) {
  const std::string& date = TextOf(c, f);
  if (DateFromYymmdd(TextAt(b, r.offset, r.size)) == date) return;
  PutText(b, r.offset, r.size, Part(date, 6, 2) + Part(date, 0, 2) + Part(date, 3, 2));
}

// USERS.SYS strings end with a NUL.
void ReadNulText(C& c, Slot f, const Bytes& b, const Row& r) { TextOf(c, f) = NulTextAt(b, r.offset, r.size); }

// A phone field: the text ends at a NUL (nothing after one is a number and
// a NUL must not travel into the users file), then blanks are trimmed.
void ReadPhone(C& c, Slot f, const Bytes& b, const Row& r) {
  const std::string text = TextAt(b, r.offset, r.size);
  TextOf(c, f) = TrimBlanks(text.substr(0, text.find('\0')));
}

void ReadExpertByte(C& c, Slot f, const Bytes& b, const Row& r) {
  TextOf(c, f) = ByteAt(b, r.offset) == 1 ? "Y" : "N";
}

// Tells the BBS to take the record back.
void WriteUpdatedMark(const C&, Slot, Bytes& b, const Row& r) { b.at(r.offset) = 1; }

// The time of the last call: now, "HH:MM" and a blank.
void WriteTimeNow(const C&, Slot, Bytes& b, const Row& r) {
  const std::string time = TimeText().substr(0, 5) + " ";
  std::copy(time.begin(), time.end(), b.begin() + r.offset);
}

// The BBS adds the minutes of the call itself when the caller returns.
void WriteElapsed(const C& c, Slot f, Bytes& b, const Row& r) {
  PutInt16(b, r.offset, static_cast<int32_t>(c.TimeAdjust) + NumberIn(c, f));
}

bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The expiry date YYMMDD as a day number. Two-digit years before 80 are of
// this century: BBS dates start in 1980, and a subscription running to 2027
// must not read as one that ended in 1927. No date, or PCBoard's "000000"
// for none, gives 0. The field is an unsigned word.
void WriteDayNumber(const C& c, Slot f, Bytes& b, const Row& r) {
  const std::string date = TrimBlanks(TextOf(c, f));
  int32_t days = 0;
  if (date.size() == 6 && AllDigits(date)) {
    const auto yy = static_cast<int16_t>(std::stoi(date.substr(0, 2)));
    const auto month = static_cast<int16_t>(std::stoi(date.substr(2, 2)));
    const auto day = static_cast<int16_t>(std::stoi(date.substr(4, 2)));
    const auto year = static_cast<int16_t>(yy < 80 ? 2000 + yy : 1900 + yy);
    if (month >= 1 && month <= 12) days = std::clamp<int32_t>(PcbDayNumber(year, month, day), 0, 65535);
  }
  PutLow16(b, r.offset, days);
}

// The alias: a "0" in the byte before switches it off. With the alias
// switched off the name field may still hold a name; an alias unchanged
// since start-up leaves it so.
std::string AliasAt(const Bytes& b, const Row& r) {
  return b.at(r.offset) == '0' ? "" : NulTextAt(b, r.offset + 1, r.size - 1);
}
void ReadAlias(C& c, Slot f, const Bytes& b, const Row& r) { TextOf(c, f) = AliasAt(b, r); }
void WriteAlias(const C& c, Slot f, Bytes& b, const Row& r) {
  if (AliasAt(b, r) != TextOf(c, f)) PutNulText(b, r.offset + 1, r.size - 1, TextOf(c, f));
}

constexpr Slot::Kind kNumber = Slot::Kind::kInt16;  // either width
constexpr Slot::Kind kText = Slot::Kind::kText;

const ByteCodec kInt16{Slot::Kind::kInt16, 2, ReadInt16, WriteInt16};
const ByteCodec kLow16{kNumber, 2, ReadInt16, WriteLow16};
const ByteCodec kInt32{Slot::Kind::kInt32, 4, ReadInt32, WriteInt32};
const ByteCodec kByte{kNumber, 1, ReadByte, WriteByte};
const ByteCodec kKilobytes{Slot::Kind::kInt32, 2, ReadKilobytes, WriteKilobytes};
const ByteCodec kDigit{kNumber, 1, ReadDigit, nullptr};
const ByteCodec kFlag{Slot::Kind::kFlag, 2, ReadFlag, WriteFlag};
const ByteCodec kTrimmed{kText, 0, ReadTrimmed, WriteText};
const ByteCodec kUpper{kText, 0, ReadUpper, nullptr};
const ByteCodec kRaw{kText, 0, ReadRaw, WriteText};
const ByteCodec kRawTrimmedOut{kText, 0, ReadRaw, WriteTrimmed};
const ByteCodec kTrimmedChar{kText, 1, ReadTrimmed, WriteChar};
const ByteCodec kRawChar{kText, 1, ReadRaw, WriteChar};
const ByteCodec kColour{kText, 1, ReadColour, WriteChar};
const ByteCodec kYymmdd{kText, 6, ReadYymmdd, WriteYymmdd};
const ByteCodec kNulText{kText, 0, ReadNulText, nullptr};
const ByteCodec kPhone{kText, 14, ReadPhone, nullptr};
const ByteCodec kExpertByte{kText, 1, ReadExpertByte, nullptr};
const ByteCodec kUpdatedMark{Slot::Kind::kNone, 1, nullptr, WriteUpdatedMark};
const ByteCodec kTimeNow{Slot::Kind::kNone, 6, nullptr, WriteTimeNow};
const ByteCodec kElapsed{kNumber, 2, ReadInt16, WriteElapsed};
const ByteCodec kDayNumber{kText, 2, nullptr, WriteDayNumber};
const ByteCodec kAlias{kText, 27, ReadAlias, WriteAlias};

constexpr uint8_t kRead = kReadInBoth;
constexpr uint8_t kWrite = kWriteInBoth;

// The USERS.SYS call takes the password, the name, the language and the
// minutes used from its own file.
const ByteField kPcboardSysFields[] = {
    {0, 2, &C::DisplayOn, kFlag, kInBoth},
    {2, 2, &C::PrinterOn, kFlag, kInBoth},
    {4, 2, &C::PageBell, kFlag, kInBoth},
    {6, 2, &C::CallerAlarm, kFlag, kInBoth},
    {8, 1, &C::SysopNextFlag, kTrimmedChar, kInBoth},
    {9, 2, &C::ErrorCorrected, kFlag, kRead},
    {11, 1, &C::GraphicsText, kColour, kInBoth},
    {12, 1, &C::PcbNodeChat, kRawChar, kInBoth},
    {13, 5, &C::PortSpeed, kTrimmed, kRead},
    {18, 5, &C::BaudRate, kUpper, kRead},
    {23, 2, &C::UserRecord, kInt16, kRead},
    {25, 15, &C::FirstName, kTrimmed, kRead},
    {40, 12, &C::Password, kTrimmed, kReadInPcboardCall},
    {52, 2, &C::LogonMinute, kInt16, kRead},
    {54, 2, &C::MinutesUsed, kInt16, kReadInPcboardCall | kWrite},
    {56, 5, &C::LogonTime, kTrimmed, kRead},
    {61, 2, &C::TimeAllowed, kInt16, kRead},
    {63, 2, &C::DownloadBytesAllowed, kKilobytes, kInBoth},
    {65, 1, &C::Conference, kTrimmed, kRead},
    {80, 4, &C::LanguageExt, kRawTrimmedOut, kReadInPcboardCall | kWriteInPcboardCall},
    {84, 25, &C::UserName, kTrimmed, kReadInPcboardCall},
    {109, 2, &C::MinutesLeft, kInt16, kInBoth, &C::MinutesLeftNow},
    {111, 1, &C::NodeNumber, kByte, kRead},
    {125, 1, &C::ComPort, kDigit, kRead},
};

// The USERS.SYS call takes only the dates from the users file.
const ByteField kUsersRecordFields[] = {
    {25, 24, &C::City, kTrimmed, kReadInPcboardCall | kWrite},
    {61, 13, &C::DataPhone, kTrimmed, kReadInPcboardCall | kWrite},
    {74, 13, &C::HomePhone, kTrimmed, kReadInPcboardCall | kWrite},
    {87, 6, &C::LastCallDate, kYymmdd, kInBoth},
    {98, 1, &C::ExpertMode, kRaw, kReadInPcboardCall | kWrite},
    {99, 1, &C::Protocol, kRaw, kReadInPcboardCall | kWrite},
    {101, 6, &C::LastScanDate, kRaw, kInBoth},
    {107, 1, &C::SecurityLevel, kByte, kReadInPcboardCall | kWrite},
    {108, 2, &C::TimesOn, kLow16, kReadInPcboardCall | kWrite},
    {110, 1, &C::PageLength, kByte, kReadInPcboardCall | kWrite},
    {111, 2, &C::Uploads, kLow16, kReadInPcboardCall | kWrite},
    {113, 2, &C::Downloads, kLow16, kReadInPcboardCall | kWrite},
    {123, 30, &C::UserComment, kRaw, kReadInPcboardCall | kWrite},
    {183, 2, &C::ElapsedToday, kInt16, kReadInPcboardCall},
    {185, 6, &C::ExpirationDate, kRaw, kInBoth},
};

const ByteField kUsersSysFields[] = {
    {0, 2, &C::UsersSysVersion, kInt16, kRead},
    {39, 1, {}, kUpdatedMark, kWrite},
    {40, 26, &C::UserName, kNulText, kRead},
    {66, 25, &C::City, kNulText, kRead},
    {91, 13, &C::Password, kNulText, kRead},
    {104, 14, &C::DataPhone, kPhone, kRead},
    {118, 14, &C::HomePhone, kPhone, kRead},
    {134, 6, {}, kTimeNow, kWrite},
    {140, 1, &C::ExpertMode, kExpertByte, kRead},
    {141, 1, &C::Protocol, kRaw, kInBoth},
    {145, 2, &C::SecurityLevel, kLow16, kInBoth},
    {147, 2, &C::TimesOn, kInt16, kRead},
    {149, 1, &C::PageLength, kByte, kInBoth},
    {150, 2, &C::Uploads, kLow16, kInBoth},
    {152, 2, &C::Downloads, kLow16, kInBoth},
    {154, 4, &C::DailyDownloadBytes, kInt32, kInBoth},
    {158, 31, &C::UserComment, kNulText, kRead},
    {220, 2, &C::ElapsedToday, kElapsed, kInBoth},
    {222, 2, &C::ExpirationDate, kDayNumber, kWrite},
    {226, 2, &C::LastConference, kLow16, kInBoth},
    {228, 4, &C::TotalDownloadBytes, kInt32, kInBoth},
    {232, 4, &C::TotalUploadBytes, kInt32, kInBoth},
    {236, 1, &C::DeleteFlag, kByte, kInBoth},
    {250, 4, &C::MessagesRead, kInt32, kInBoth},
    {254, 4, &C::MessagesLeft, kInt32, kInBoth},
};

const ByteField kUsersSysAliasFields[] = {
    {258, 27, &C::AliasName, kAlias, kInBoth},
};

}  // namespace

const ByteLayout kPcboardSysLayout{"PCBOARD.SYS", kPcboardSysSize, kPcboardSysFields};
const ByteLayout kUsersRecordLayout{"the users file", kUsersRecordSize, kUsersRecordFields};
const ByteLayout kUsersSysLayout{"USERS.SYS", kUsersSysSize, kUsersSysFields};
const ByteLayout kUsersSysAliasLayout{"USERS.SYS", kUsersSysExtendedSize, kUsersSysAliasFields};
