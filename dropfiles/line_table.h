// The text drop files as data: one const table per format, a row per line
// (its number, the caller-record field, the codec), walked by the format's
// reader and by its writer, so that each line is spelt once.
//
// A codec turns the line into the field and the field back into the line.
// A row whose codec has no writer only reads (a second field taken from a
// line another row writes back); a row without a field carries its line:
// the writer hands back the line as read. Lines the table does not name,
// and lines after the format's last, go back as they were (text_fields.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_read.h"

namespace klinkum {

/// A field of the caller record of one of the four kinds the files carry.
struct Slot {
  enum class Kind : uint8_t { kNone, kText, kInt16, kInt32, kFlag };
  constexpr Slot() = default;
  constexpr Slot(std::string CallerRecord::*field) : kind(Kind::kText), text(field) {}
  constexpr Slot(int16_t CallerRecord::*field) : kind(Kind::kInt16), int16(field) {}
  constexpr Slot(int32_t CallerRecord::*field) : kind(Kind::kInt32), int32(field) {}
  constexpr Slot(bool CallerRecord::*field) : kind(Kind::kFlag), flag(field) {}

  Kind kind = Kind::kNone;
  std::string CallerRecord::*text = nullptr;
  int16_t CallerRecord::*int16 = nullptr;
  int32_t CallerRecord::*int32 = nullptr;
  bool CallerRecord::*flag = nullptr;
};

/// A number field of either width (kInt16 in a codec's `needs` takes both).
int32_t NumberIn(const CallerRecord& record, Slot field);
void SetNumber(CallerRecord& record, Slot field, int32_t value);
/// True when a codec that `needs` a field takes one of `kind`.
bool SlotFits(Slot::Kind needs, Slot::Kind kind);

/// One line as the reader found it, for a codec.
struct LineAsRead {
  size_t number;            // 1-based
  const std::string& text;  // trimmed when the format trims
};

/// How a line becomes a field and back. `write` nullptr: the row only reads.
struct LineCodec {
  Slot::Kind needs;  // the kind of field it works on; kNone: no field
  void (*read)(CallerRecord& record, Slot field, const std::string& line);
  std::string (*write)(const CallerRecord& record, Slot field, const LineAsRead& line);
};

/// The line as read, and the field as it is.
extern const LineCodec kText;
/// As read; written with the blanks off both ends.
extern const LineCodec kTrimmedText;
/// Blanks off both ends, then as read.
extern const LineCodec kTrimmedIn;
/// The number rule of text_fields.h in a 16- or 32-bit field; decimal.
extern const LineCodec kNumber;
/// A 32-bit counter the door carries: beyond 32 bits it goes back as read.
extern const LineCodec kCounter;
/// "Y" sets the flag (after the blanks are off); written "Y"/"N".
extern const LineCodec kYesNo;
/// The port rule: the line as read, its port number into ComPort; a line
/// that names no port in any readable way is Bad File Number.
extern const LineCodec kPortLine;
/// "0" is a local call: "LOCAL" in the field, "0" in the file.
extern const LineCodec kLocalAsZero;
/// Reads only: a line that starts with the logon time, "HH:MM".
extern const LineCodec kLeadingLogonTime;
/// No field: written back as read.
extern const LineCodec kCarried;
/// No field: a carried counter (the number, or the line beyond 32 bits).
extern const LineCodec kCarriedCounter;
/// No field: a carried 16-bit number, Overflow on reading when too big.
extern const LineCodec kCarriedNumber;

struct LineField {
  uint8_t line;      // 1-based
  Slot field;        // kNone for a carried line
  LineCodec codec;
  Slot writtenFrom = {};  // the writer's field when it is another one
};

struct LineFormat {
  const char* name;           // "DOOR.SYS", also in the too-short text
  DropFileKind type;
  int16_t readLocation;
  int16_t writeLocation;      // 0: never handed back
  size_t count;               // the format's lines
  size_t fewest;              // a caller's name and time lie within these
  bool trim;                  // lines lose their blanks on reading
  std::span<const LineField> fields;
  void (*before)(CallerRecord& record);  // before the lines; may be nullptr
  void (*after)(CallerRecord& record);   // after the lines; may be nullptr
  /// Lines the writer writes (the rest are conditional); nullptr: `count`.
  size_t (*written)(const CallerRecord& record);
};

/// For `written`: all `kCount` lines, the last (the FOSSIL line) only when
/// there is one to hand back or the file had lines after it.
template <size_t kCount>
size_t LinesWithFossilLine(const CallerRecord& record) {
  return !record.FossilLine.empty() || record.DropFileLines.size() > kCount ? kCount : kCount - 1;
}

/// Bytes in, record out: the lines (missing ones empty) into `record`.
/// Failures (Overflow, a garbled port) travel as RunTimeFailure.
void DecodeLines(const LineFormat& format, const std::vector<std::string>& lines, CallerRecord& record);

/// The format's lines from `record`; its DropFileLines give the carried
/// lines as read.
std::vector<std::string> EncodeLines(const LineFormat& format, const CallerRecord& record);

/// Reads `seed.DropFilePath` as `format` into a copy of `seed`, which the
/// outcome carries; draws nothing.
DropFileRead ReadLineFormat(const LineFormat& format, const CallerRecord& seed);

/// ReadLineFormat on the live record, which takes the record made whatever
/// the outcome; for tests and fuzz targets.
DropFileRead ReadLineFormat(const LineFormat& format);

/// Writes Caller back as `format`, replacing the file in one step.
void WriteLineFormat(const LineFormat& format);

/// What is wrong with the table: a line outside 1..count, a line without
/// exactly one writing row (at most one for a format never handed back), a
/// field of the wrong kind for its codec. Empty when nothing is.
std::vector<std::string> CheckLineFormat(const LineFormat& format);

}  // namespace klinkum
