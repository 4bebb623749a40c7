// Fields of PCBoard's fixed-layout records (PCBOARD.SYS, the users file,
// USERS.SYS), decoded from and encoded into a record held as bytes.
//
// Numbers are little-endian two's complement. Text is blank-padded code
// page 437, except USERS.SYS, whose strings end with a NUL. A record buffer
// is always at least as long as the layout it is read with, so the offsets
// here never reach past it; the readers refuse shorter records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/text_fields.h"  // TrimBlanks

namespace klinkum {

using RecordBytes = std::vector<uint8_t>;

constexpr size_t kPcboardSysSize = 128;
constexpr size_t kUsersRecordSize = 400;
constexpr size_t kUsersSysSize = 258;
constexpr size_t kUsersSysExtendedSize = 285;
constexpr int16_t kUsersSysExtendedVersion = 1500;

uint8_t ByteAt(const RecordBytes& record, size_t offset);
int16_t Int16At(const RecordBytes& record, size_t offset);
int32_t Int32At(const RecordBytes& record, size_t offset);
/// The `size` bytes at `offset` exactly as they stand.
std::string TextAt(const RecordBytes& record, size_t offset, size_t size);

/// A blank-padded text field, trimmed.
std::string TrimmedTextAt(const RecordBytes& record, size_t offset, size_t size);
/// A USERS.SYS name-like string: every NUL becomes a blank, then trimmed.
std::string NulTextAt(const RecordBytes& record, size_t offset, size_t size);
/// "-1" in the two bytes is on, anything else off.
bool FlagAt(const RecordBytes& record, size_t offset);

/// One byte; values outside 0..255 are clamped to the range.
void PutByte(RecordBytes& record, size_t offset, int32_t value);
/// The low 16 bits of `value`.
void PutLow16(RecordBytes& record, size_t offset, int32_t value);
/// A 16-bit field that must hold `value` exactly (error 6 otherwise).
void PutInt16(RecordBytes& record, size_t offset, int32_t value);
void PutInt32(RecordBytes& record, size_t offset, int32_t value);
/// "-1" for a flag that is on, " 0" otherwise.
void PutFlag(RecordBytes& record, size_t offset, bool flag);
/// `text` cut or blank-padded to `size`. A field whose trimmed value is
/// already `text` is left alone, so that an unchanged value keeps the exact
/// bytes the BBS wrote (leading blanks, odd padding).
void PutText(RecordBytes& record, size_t offset, size_t size, const std::string& text);
/// A USERS.SYS string: cut to size - 1 and NUL-filled, so that it always
/// ends inside its field; left alone when NulTextAt already gives `text`.
void PutNulText(RecordBytes& record, size_t offset, size_t size, const std::string& text);

/// The users-file date YYMMDD as MM-DD-YY (shorter dates give what is there).
std::string DateFromYymmdd(const std::string& yymmdd);

}  // namespace klinkum
