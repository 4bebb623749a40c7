/*
 * Moves a text drop file's lines into the caller record and back, driven by a LineFormat table
 * whose rows tie a line number to a field and a codec. ReadLineFormat gets the lines, checks their
 * number and lets DecodeLines run the rows' read functions in table order. At the end of the call
 * WriteLineFormat has EncodeLines build the lines from the live record and passes them to
 * ReplaceDropFile. Lines the door does not change come from DropFileLines, the text as it was
 * read. CheckLineFormat examines a table alone, without touching a file or a record.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/line_table.h"

#include "dropfiles/text_fields.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace klinkum {

namespace {

// Valid only for a text slot. The kind is not tested here; CheckLineFormat compares it with what
// the codec needs.
std::string& TextOf(CallerRecord& record, Slot field) { return record.*field.text; }
const std::string& TextOf(const CallerRecord& record, Slot field) { return record.*field.text; }

void ReadText(CallerRecord& record, Slot field, const std::string& line) { TextOf(record, field) = line; }
std::string WriteText(const CallerRecord& record, Slot field, const LineAsRead&) { return TextOf(record, field); }

std::string WriteTrimmedText(const CallerRecord& record, Slot field, const LineAsRead&) {
  return TrimBlanks(TextOf(record, field));
}

void ReadTrimmed(CallerRecord& record, Slot field, const std::string& line) {
  TextOf(record, field) = TrimBlanks(line);
}

void ReadNumber(CallerRecord& record, Slot field, const std::string& line) {
  // Int16Number yields 16 bits, so the narrowing cast in SetNumber loses nothing for a narrow
  // field.
  SetNumber(record, field, field.kind == Slot::Kind::kInt16 ? Int16Number(line) : Int32Number(line));
}

std::string WriteNumber(const CallerRecord& record, Slot field, const LineAsRead&) {
  return DecimalText(NumberIn(record, field));
}

void ReadCounter(CallerRecord& record, Slot field, const std::string& line) {
  record.*field.int32 = CarriedNumber(line);
}

std::string WriteCounter(const CallerRecord& record, Slot field, const LineAsRead& line) {
  return CarriedNumberText(record.*field.int32, line.text);
}

void ReadYesNo(CallerRecord& record, Slot field, const std::string& line) {
  record.*field.flag = FlagOf(TrimBlanks(line));
}

std::string WriteYesNo(const CallerRecord& record, Slot field, const LineAsRead&) {
  return YesNo(record.*field.flag);
}

void ReadPortLine(CallerRecord& record, Slot field, const std::string& line) {
  // The check comes first, on the raw line, before either member is set. ComPort is derived from
  // the text; writing uses the text alone.
  CheckPortLine(line);
  TextOf(record, field) = line;
  record.ComPort = PortNumber(line);
}

void ReadLocalAsZero(CallerRecord& record, Slot field, const std::string& line) {
  // The match is exact: "0" becomes "LOCAL" and is written as "0" again, while " 0" stays as it
  // is. A line that already said "LOCAL" is also written as "0".
  TextOf(record, field) = line == "0" ? "LOCAL" : line;
}

std::string WriteLocalAsZero(const CallerRecord& record, Slot field, const LineAsRead&) {
  return TextOf(record, field) == "LOCAL" ? "0" : TextOf(record, field);
}

void ReadLeadingLogonTime(CallerRecord& record, Slot field, const std::string& line) {
  // A line shorter than five characters, even an empty one, is fine for substr. "9:05 PM" is cut
  // to "9:05 " and trimmed to "9:05".
  TextOf(record, field) = TrimBlanks(line.substr(0, 5));
  record.LogonMinute = FieldMinuteOfDay(TextOf(record, field));
}

void ReadNothing(CallerRecord&, Slot, const std::string&) {}
std::string WriteAsRead(const CallerRecord&, Slot, const LineAsRead& line) { return line.text; }

std::string WriteCarriedCounter(const CallerRecord&, Slot, const LineAsRead& line) {
  return CarriedNumberText(CarriedNumber(line.text), line.text);
}

// Checked on reading, as a field of its own would be; a line that was read
// fits.
void ReadCarriedNumber(CallerRecord&, Slot, const std::string& line) { Int16Number(line); }
// Formats the value anew, so unlike WriteAsRead it need not give back the same characters.
std::string WriteCarriedNumber(const CallerRecord&, Slot, const LineAsRead& line) {
  return DecimalText(NumericValue(line.text));
}

}  // namespace

int32_t NumberIn(const CallerRecord& record, Slot field) {
  // Any kind but kInt16 is taken as 32 bits wide, so the slot must be a number.
  return field.kind == Slot::Kind::kInt16 ? record.*field.int16 : record.*field.int32;
}

void SetNumber(CallerRecord& record, Slot field, int32_t value) {
  if (field.kind == Slot::Kind::kInt16) record.*field.int16 = static_cast<int16_t>(value);
  else record.*field.int32 = value;
}

bool SlotFits(Slot::Kind needs, Slot::Kind kind) {
  // A number codec takes either width.
  if (needs == Slot::Kind::kInt16) return kind == Slot::Kind::kInt16 || kind == Slot::Kind::kInt32;
  return needs == kind;
}

const LineCodec kText{Slot::Kind::kText, ReadText, WriteText};
// Keeps the blanks in the record and drops them on writing; kTrimmedIn drops them on reading and
// writes the field as it stands.
const LineCodec kTrimmedText{Slot::Kind::kText, ReadText, WriteTrimmedText};
const LineCodec kTrimmedIn{Slot::Kind::kText, ReadTrimmed, WriteText};
const LineCodec kNumber{Slot::Kind::kInt16, ReadNumber, WriteNumber};
const LineCodec kCounter{Slot::Kind::kInt32, ReadCounter, WriteCounter};
const LineCodec kYesNo{Slot::Kind::kFlag, ReadYesNo, WriteYesNo};
const LineCodec kPortLine{Slot::Kind::kText, ReadPortLine, WriteText};
const LineCodec kLocalAsZero{Slot::Kind::kText, ReadLocalAsZero, WriteLocalAsZero};
// Without a write function EncodeLines passes the row over, so in a format that is handed back
// another row must write the same line.
const LineCodec kLeadingLogonTime{Slot::Kind::kText, ReadLeadingLogonTime, nullptr};
const LineCodec kCarried{Slot::Kind::kNone, ReadNothing, WriteAsRead};
const LineCodec kCarriedCounter{Slot::Kind::kNone, ReadNothing, WriteCarriedCounter};
const LineCodec kCarriedNumber{Slot::Kind::kNone, ReadCarriedNumber, WriteCarriedNumber};

namespace {

// A BBS's fault the call survives, told to the log: the line, what it
// holds (without control bytes, cut short) and what became of it.
void Remark(const LineFormat& format, size_t line, const std::string& what) {
  NoteDropFileRemark(std::string(format.name) + " line " + std::to_string(line) + " " + what);
}

std::string Quoted(const std::string& text) {
  const std::string shown = WithoutControlBytes(text);
  // Thirty characters come out as the first 24 and three dots; exactly 24 are shown whole.
  return "\"" + (shown.size() > 24 ? shown.substr(0, 24) + "..." : shown) + "\"";
}

}  // namespace

void DecodeLines(const LineFormat& format, const std::vector<std::string>& lines, CallerRecord& record) {
  // Stands in for lines past the end of the file. Their codecs still run, on empty text, so a
  // short file sets those fields too.
  static const std::string kMissing;
  // Runs ahead of the rows, so a row may overwrite what it sets; the after hook sees the finished
  // fields, already free of control bytes.
  if (format.before != nullptr) format.before(record);
  for (size_t i = 0; i < lines.size(); ++i)
    if (WithoutControlBytes(lines[i]) != lines[i]) Remark(format, i + 1, "holds control bytes; they are left out");
  for (const LineField& row : format.fields) {
    const std::string& line = row.line <= lines.size() ? lines[row.line - 1] : kMissing;
    row.codec.read(record, row.field, line);
    // Taken as 0, the call would end at once as if its time were up.
    if (row.field.kind == Slot::Kind::kInt16 && row.field.int16 == &CallerRecord::MinutesLeft &&
        !HoldsNumber(line))
      Remark(format, row.line, "(minutes left) holds no number: " + Quoted(line) + ", read as 0");
    // After the codec: a port line with a NUL is refused as it stands.
    if (row.field.kind == Slot::Kind::kText) record.*row.field.text = WithoutControlBytes(record.*row.field.text);
  }
  if (format.after != nullptr) format.after(record);
}

std::vector<std::string> EncodeLines(const LineFormat& format, const CallerRecord& record) {
  const size_t count = format.written != nullptr ? format.written(record) : format.count;
  std::vector<std::string> lines(count);
  const std::vector<std::string>& asRead = record.DropFileLines;
  for (const LineField& row : format.fields) {
    if (row.codec.write == nullptr || row.line > count) continue;
    // Trimmed just as for reading, so a carrying codec works on the same text its read function
    // saw. A line the file did not have counts as empty.
    const std::string text = row.line <= asRead.size()
                                 ? (format.trim ? TrimBlanks(asRead[row.line - 1]) : asRead[row.line - 1])
                                 : std::string();
    // A row can read into one field and write from another; without a writtenFrom the same field
    // serves both ways.
    const Slot from = row.writtenFrom.kind != Slot::Kind::kNone ? row.writtenFrom : row.field;
    lines[row.line - 1] = row.codec.write(record, from, {row.line, text});
  }
  return lines;
}

DropFileRead ReadLineFormat(const LineFormat& format, const CallerRecord& seed) {
  return ReadTextDropFile(seed, format.type, format.readLocation, [&](CallerRecord& record) {
    std::vector<std::string> lines = ReadFormatLines(record, format.count, format.trim);
    // Must come before DecodeLines, which takes missing lines as empty and would not object to a
    // file that is too short.
    RequireCallerLines(record, format.fewest, format.name);
    DecodeLines(format, lines, record);
  });
}

void WriteLineFormat(const LineFormat& format) {
  // Encoding runs inside AtLocation as well, so a failure there is also placed at the writer's
  // number. The full count is passed along because EncodeLines may return fewer lines.
  AtLocation(format.writeLocation, [&] { ReplaceDropFile(EncodeLines(format, TheCaller()), format.count); });
}

// Returns one message per problem, and an empty list for a consistent table.
std::vector<std::string> CheckLineFormat(const LineFormat& format) {
  std::vector<std::string> problems;
  const std::string name = format.name;
  // One element more than there are lines, as lines count from 1; index 0 stays unused.
  std::vector<int> writers(format.count + 1, 0);
  for (const LineField& row : format.fields) {
    const std::string where = name + " line " + std::to_string(row.line);
    if (row.line < 1 || row.line > format.count) {
      problems.push_back(where + ": outside 1.." + std::to_string(format.count));
      // Skips the rest of the row, since its line number would index outside writers.
      continue;
    }
    if (row.codec.write != nullptr) writers[row.line]++;
    if (!SlotFits(row.codec.needs, row.field.kind)) problems.push_back(where + ": a field of the wrong kind");
    if (row.writtenFrom.kind != Slot::Kind::kNone && !SlotFits(row.codec.needs, row.writtenFrom.kind))
      problems.push_back(where + ": written from a field of the wrong kind");
  }
  for (size_t line = 1; line <= format.count; line++) {
    // A write location of 0 marks a format that is not handed back. Such a table may leave lines
    // without a writer, but two writers for one line are reported either way, as the later row
    // would overwrite the earlier.
    const bool handedBack = format.writeLocation != 0;
    if (writers[line] > 1 || (handedBack && writers[line] == 0))
      problems.push_back(name + " line " + std::to_string(line) + ": " + std::to_string(writers[line]) +
                         " rows write it");
  }
  if (format.fewest > format.count) problems.push_back(name + ": needs more lines than it has");
  return problems;
}

}  // namespace klinkum
