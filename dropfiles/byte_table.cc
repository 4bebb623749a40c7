/*
 * Moves data between a record's raw bytes and a caller record by walking a table of fields, and
 * checks such a table for mistakes. Decoding and encoding pick rows by the same mask test and
 * leave the conversion to the row's codec. Neither looks at offsets, widths or field kinds itself,
 * so a table has to pass CheckByteLayout with an empty result before the two can be relied on.
 */
#include "dropfiles/byte_table.h"

void DecodeBytes(const ByteLayout& layout, const RecordBytes& bytes, CallerRecord& record, uint8_t use) {
  for (const ByteField& row : layout.fields)
    if ((row.use & use) != 0 && row.codec.read != nullptr) row.codec.read(record, row.field, bytes, row);
}

void EncodeBytes(const ByteLayout& layout, const CallerRecord& record, RecordBytes& bytes, uint8_t use) {
  for (const ByteField& row : layout.fields) {
    if ((row.use & use) == 0 || row.codec.write == nullptr) continue;
    // A row can be written from another field than the one it is read into; where writtenFrom is
    // kNone, one field serves both ways.
    const Slot from = row.writtenFrom.kind != Slot::Kind::kNone ? row.writtenFrom : row.field;
    row.codec.write(record, from, bytes, row);
  }
}

std::vector<std::string> CheckByteLayout(const ByteLayout& layout) {
  std::vector<std::string> problems;
  std::vector<int> owner(layout.size, -1);
  for (size_t i = 0; i < layout.fields.size(); i++) {
    const ByteField& row = layout.fields[i];
    const std::string where = std::string(layout.name) + " byte " + std::to_string(row.offset);
    // Skipping the row here keeps the loop below inside owner. In a 10-byte record offset 8 with
    // size 2 passes, since 10 is not above 10, while offset 9 with size 2 is reported.
    if (row.size == 0 || row.offset + row.size > layout.size) {
      problems.push_back(where + ": outside the " + std::to_string(layout.size) + "-byte record");
      continue;
    }
    for (size_t at = row.offset; at < row.offset + row.size; at++) {
      if (owner[at] >= 0)
        problems.push_back(where + ": byte " + std::to_string(at) + " is also byte " +
                           std::to_string(layout.fields[owner[at]].offset) + "'s");
      // The later row takes the byte over, so a third row on it is reported against the second.
      owner[at] = static_cast<int>(i);
    }
    if (row.codec.width != 0 && row.codec.width != row.size)
      problems.push_back(where + ": " + std::to_string(row.size) + " bytes where the codec takes " +
                         std::to_string(row.codec.width));
    if (!SlotFits(row.codec.needs, row.field.kind)) problems.push_back(where + ": a field of the wrong kind");
    if (row.writtenFrom.kind != Slot::Kind::kNone && !SlotFits(row.codec.needs, row.writtenFrom.kind))
      problems.push_back(where + ": written from a field of the wrong kind");
    if (row.use == 0) problems.push_back(where + ": no call uses it");
    if ((row.use & kReadInBoth) != 0 && row.codec.read == nullptr)
      problems.push_back(where + ": read with a codec that only writes");
    if ((row.use & kWriteInBoth) != 0 && row.codec.write == nullptr)
      problems.push_back(where + ": written with a codec that only reads");
  }
  return problems;
}
