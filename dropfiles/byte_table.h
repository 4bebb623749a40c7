// PCBoard's fixed-layout records as data: one const table per record, a
// row per field (its byte offset and width, the caller-record field, the
// codec, and which call reads and writes it), walked by the readers and by
// the writers, so that each offset is spelt once. Bytes no row names go
// back as read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/line_table.h"  // Slot
#include "dropfiles/pcboard_fields.h"

struct ByteField;

/// How bytes become a field and back; nullptr where a codec only reads or
/// only writes. `width` 0: any width.
struct ByteCodec {
  Slot::Kind needs;
  size_t width;
  void (*read)(CallerRecord& record, Slot field, const RecordBytes& bytes, const ByteField& row);
  void (*write)(const CallerRecord& record, Slot field, RecordBytes& bytes, const ByteField& row);
};

/// Which of the two PCBoard calls reads or writes a row.
enum ByteUse : uint8_t {
  kReadInPcboardCall = 1,  // type 1, PCBOARD.SYS
  kReadInUsersCall = 2,    // type 2, USERS.SYS
  kWriteInPcboardCall = 4,
  kWriteInUsersCall = 8,
  kReadInBoth = kReadInPcboardCall | kReadInUsersCall,
  kWriteInBoth = kWriteInPcboardCall | kWriteInUsersCall,
  kInBoth = kReadInBoth | kWriteInBoth,
};

struct ByteField {
  uint16_t offset;
  uint16_t size;
  Slot field;  // kNone for a field the writer makes of nothing
  ByteCodec codec;
  uint8_t use;
  Slot writtenFrom = {};  // the writer's field when it is another one
};

struct ByteLayout {
  const char* name;
  size_t size;  // bytes of the record
  std::span<const ByteField> fields;
};

/// Bytes in, record out: the rows `use` reads. `bytes` holds the whole record.
void DecodeBytes(const ByteLayout& layout, const RecordBytes& bytes, CallerRecord& record, uint8_t use);

/// The rows `use` writes, from `record` into `bytes`; other bytes stay.
void EncodeBytes(const ByteLayout& layout, const CallerRecord& record, RecordBytes& bytes, uint8_t use);

/// What is wrong with the table: a field outside the record, two fields on
/// one byte, a width or field kind the codec cannot take, a row no call
/// uses or that a call uses the codec cannot serve. Empty when nothing is.
std::vector<std::string> CheckByteLayout(const ByteLayout& layout);
