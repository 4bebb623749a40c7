/*
 * Reads and writes fields at fixed offsets of a binary record: low-byte-first numbers,
 * two-character flags, and texts padded with blanks or NULs. The text readers share TextAt, which
 * checks the field against the record's size. The text writers first read the field back and leave
 * its bytes alone when the text is unchanged, so the padding found there is kept.
 */
#include "dropfiles/pcboard_fields.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/failure.h"

namespace klinkum {

namespace {

// MID$-like: what there is of `count` characters from `start` (from 0).
std::string Part(const std::string& text, size_t start, size_t count) {
  // substr throws when start lies past the end, which a short date would cause.
  if (start >= text.size()) return "";
  return text.substr(start, count);
}

}  // namespace

uint8_t ByteAt(const RecordBytes& record, size_t offset) { return record.at(offset); }

int16_t Int16At(const RecordBytes& record, size_t offset) {
  // The cast restores the sign: bytes FE FF make 0xFFFE, which is -2.
  return static_cast<int16_t>(record.at(offset) | (record.at(offset + 1) << 8));
}

int32_t Int32At(const RecordBytes& record, size_t offset) {
  uint32_t value = 0;
  // Widened to unsigned first, because a byte of 0x80 or more shifted by 24 does not fit a signed
  // int.
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(record.at(offset + i)) << (8 * i);
  return static_cast<int32_t>(value);
}

std::string TextAt(const RecordBytes& record, size_t offset, size_t size) {
  if (offset + size > record.size()) RaiseFailure(Error::kInputPastEnd);  // never reached by a checked record
  return std::string(record.begin() + offset, record.begin() + offset + size);
}

std::string TrimmedTextAt(const RecordBytes& record, size_t offset, size_t size) {
  return TrimBlanks(TextAt(record, offset, size));
}

std::string NulTextAt(const RecordBytes& record, size_t offset, size_t size) {
  std::string text = TextAt(record, offset, size);
  // Replaces every NUL, not just the tail, so text after the first one stays: "AB", NUL, "C" reads
  // as "AB C".
  std::replace(text.begin(), text.end(), '\0', ' ');
  return TrimBlanks(text);
}

bool FlagAt(const RecordBytes& record, size_t offset) {
  return TextAt(record, offset, 2) == "-1";
}

void PutByte(RecordBytes& record, size_t offset, int32_t value) {
  // Out-of-range values stick at the ends: 300 is stored as 255 and -5 as 0.
  record.at(offset) = static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255));
}

void PutLow16(RecordBytes& record, size_t offset, int32_t value) {
  // Keeps the low 16 bits without a range check: 65537 is stored as 1.
  uint32_t bits = static_cast<uint32_t>(value);
  record.at(offset) = static_cast<uint8_t>(bits & 0xFF);
  record.at(offset + 1) = static_cast<uint8_t>((bits >> 8) & 0xFF);
}

void PutInt16(RecordBytes& record, size_t offset, int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) RaiseFailure(Error::kOverflow);
  PutLow16(record, offset, value);
}

void PutInt32(RecordBytes& record, size_t offset, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) record.at(offset + i) = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

void PutFlag(RecordBytes& record, size_t offset, bool flag) {
  record.at(offset) = flag ? '-' : ' ';
  record.at(offset + 1) = flag ? '1' : '0';
}

void PutText(RecordBytes& record, size_t offset, size_t size, const std::string& text) {
  if (TrimmedTextAt(record, offset, size) == text) return;
  std::string field = text.substr(0, size);
  field.resize(size, ' ');
  std::copy(field.begin(), field.end(), record.begin() + offset);
}

void PutNulText(RecordBytes& record, size_t offset, size_t size, const std::string& text) {
  if (NulTextAt(record, offset, size) == text) return;
  // Leaves room for at least one closing NUL, so an 8-byte field takes 7 characters; size must be
  // at least 1.
  std::string field = text.substr(0, size - 1);
  field.resize(size, '\0');
  std::copy(field.begin(), field.end(), record.begin() + offset);
}

std::string DateFromYymmdd(const std::string& yymmdd) {
  std::string date = TrimBlanks(yymmdd);
  // "950102" becomes "01-02-95"; an empty date gives "--".
  return Part(date, 2, 2) + "-" + Part(date, 4, 2) + "-" + Part(date, 0, 2);
}

}  // namespace klinkum
