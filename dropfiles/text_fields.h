// Fields of the text drop files: one value per line.
//
// A reader takes the file's lines once (ReadFormatLines keeps every line as
// read in the record's DropFileLines and hands back the format's lines, missing
// ones empty) and the format's table (line_table.h) converts each line with
// the helpers below; the writer builds the format's lines from the same
// table and hands them to ReplaceDropFile, which adds the lines that
// followed the format's last one and replaces the file in one step. Numbers follow the BBS convention: the leading decimal number of
// the line, 0 when there is none. A number too big for a 16- or 32-bit field
// is error 6 ("Overflow"), except for the 32-bit counters the door only
// carries: BBS software writes 4294967295 there for "no limit", so such a
// line is kept as read and written back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"

namespace klinkum {

/// Blanks (spaces) off both ends, off the front, off the back.
std::string TrimBlanks(const std::string& text);
std::string TrimLeadingBlanks(const std::string& text);
std::string TrimTrailingBlanks(const std::string& text);

/// The leading decimal number of `text`: blanks skipped, an optional sign,
/// digits, an optional fraction; rounded to the nearest whole number
/// (halves to even), 0 when there is none. Huge values are held at +-10^18.
int64_t NumericValue(const std::string& text);

/// The number of `text` in a field of 16 or 32 bits; Overflow (error 6,
/// raised without a location) when it does not fit.
int16_t Int16Number(const std::string& text);
int32_t Int32Number(const std::string& text);

/// `value` as a 16-bit field; Overflow when it does not fit.
int16_t CheckedInt16(int64_t value);

/// A carried 32-bit counter: the number, held at the nearest 32-bit bound
/// when it is beyond; CarriedNumberText writes such a line back as read.
int32_t CarriedNumber(const std::string& text);

/// The port rule: the number after the first three characters of the port
/// line ("COM2:" gives 2), or the line itself when it is only digits ("2");
/// 0 when outside 1..15.
int16_t PortNumber(const std::string& portLine);

/// A port line that names no port in any readable way (not empty, not
/// "LOCAL", no number of its own nor after its first three characters, as
/// in "COM\x001:", or holding a control byte anywhere) is Bad File Number
/// (52): a garbled remote call must not become a local one.
void CheckPortLine(const std::string& portLine);

/// Hours x 60 + minutes of a "HH:MM" text (its first and last two characters).
int16_t FieldMinuteOfDay(const std::string& hhmm);

/// LogonTime and LogonMinute from the clock (a format without a logon time).
void SetLogonTimeToNow(CallerRecord& record);

/// True for a flag line that is exactly "Y"; and back to "Y"/"N".
bool FlagOf(const std::string& line);
std::string YesNo(bool flag);

/// Decimal text without a leading blank.
std::string DecimalText(int64_t value);

/// Reads the file at `record.DropFilePath` into `record.DropFileLines` and
/// returns its first `count` lines (blanks trimmed when `trim`), missing
/// lines empty. CR LF, LF and (in a file without LF) CR end a line.
std::vector<std::string> ReadFormatLines(CallerRecord& record, size_t count, bool trim);

/// A drop file (`record.DropFileLines`) of fewer than `fewest` lines cannot describe a caller (the
/// name and the time left lie within them): Input Past End (62), with the
/// cause kept for DropFileProblem. `format` names the file in that text.
void RequireCallerLines(const CallerRecord& record, size_t fewest, const std::string& format);

/// Why the last drop file read was refused; empty when it was not.
const std::string& DropFileProblem();

/// What the last text drop file read could not take as it stood (a line of
/// minutes without a number, control bytes left out of a line), for the
/// log; empty when all was well.
const std::vector<std::string>& DropFileRemarks();
void NoteDropFileRemark(const std::string& remark);

/// Whether `text` begins, after blanks, with the number NumericValue reads
/// (not merely its 0 for none).
bool HoldsNumber(const std::string& text);

/// A carried 32-bit counter for writing: the line as read (trimmed) when
/// its number was beyond 32 bits and the field still holds what the reader
/// made of it, else the field's decimal.
std::string CarriedNumberText(int32_t value, const std::string& asRead);

/// Writes `lines` and then the lines of the file as read after the
/// format's `count`, each ended by CR LF, replacing TheCaller().DropFilePath in
/// one step: a failure leaves the old file as it was.
void ReplaceDropFile(std::vector<std::string> lines, size_t count);

}  // namespace klinkum
