// Sample PCBoard files for the tests and fuzz targets: one caller, John
// Smith, as PCBoard would hand him to a door. Bytes the door does not name
// hold a pattern, so that a writer that touches them is seen.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace klinkum {

// Replaces exactly as many bytes as the text has, so the record keeps its length as long as the
// text ends inside it.
inline void SetText(std::string& record, size_t offset, const std::string& text) {
  record.replace(offset, text.size(), text);
}

// Stores the low byte first. The value is an int32_t so that a day number above 32767 can be
// passed as it is: 34688 is 0x8780 and goes in as 80 87.
inline void SetInt16(std::string& record, size_t offset, int32_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void SetInt32(std::string& record, size_t offset, int32_t value) {
  for (size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Cuts as well as pads: text longer than `size` loses its end.
inline std::string Padded(const std::string& text, size_t size, char pad = ' ') {
  std::string field = text;
  field.resize(size, pad);
  return field;
}

inline std::string PatternBytes(size_t size, int seed) {
  std::string bytes(size, '\0');
  // Neighbouring bytes differ by 7 modulo 256. The callers below pass different seeds, so the
  // filler of one record does not match that of another at the same offset.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

inline std::string SamplePcboardSys(int16_t userRecord = 2) {
  std::string sys = PatternBytes(128, 3);
  // Fills bytes 0 to 22, right up to the record number at 23. The last five characters, 14400, are
  // the bytes the fuzz target looks at for a connect rate.
  SetText(sys, 0, "-1 0-1 0N-1YC3840014400");
  SetInt16(sys, 23, userRecord);
  SetText(sys, 25, Padded("JOHN", 15));
  SetText(sys, 40, Padded("SECRET", 12));
  SetInt16(sys, 52, 600);
  SetInt16(sys, 54, 15);
  SetText(sys, 56, "10:00");
  SetInt16(sys, 61, 60);
  SetInt16(sys, 63, 512);
  SetText(sys, 65, "3");
  SetText(sys, 80, ".ENG");
  SetText(sys, 84, Padded("JOHN SMITH", 25));
  SetInt16(sys, 109, 45);
  sys[111] = 7;
  sys[125] = '2';
  return sys;
}

inline std::string SampleUsersRecord(const std::string& city = "AUSTIN, TX") {
  std::string user = PatternBytes(400, 11);
  SetText(user, 25, Padded(city, 24));
  SetText(user, 61, Padded("512-555-0100", 13));
  SetText(user, 74, Padded("512-555-0199", 13));
  SetText(user, 87, "941221");
  SetText(user, 98, "YZ");
  SetText(user, 101, "941201");
  user[107] = 110;
  SetInt16(user, 108, 42);
  user[110] = 24;
  SetInt16(user, 111, 5);
  SetInt16(user, 113, 9);
  SetText(user, 123, Padded("LIKES GAMES", 30));
  SetInt16(user, 183, 30);
  SetText(user, 185, "950101");
  return user;
}

/// Three records; the sample caller is record 2.
inline std::string SampleUsersFile() {
  // The neighbours differ from record 2 in their city alone, which is what shows a read of the
  // wrong record.
  return SampleUsersRecord("FIRST CITY") + SampleUsersRecord() + SampleUsersRecord("THIRD CITY");
}

/// `size` bytes of the record; the alias is there from 285 bytes on.
inline std::string SampleUsersSys(int16_t version, size_t size) {
  std::string users = PatternBytes(285, 5);
  SetInt16(users, 0, version);
  users[39] = 0;
  SetText(users, 40, Padded("JOHN SMITH", 26, '\0'));
  SetText(users, 66, Padded("AUSTIN, TX", 25, '\0'));
  SetText(users, 91, Padded("SECRET", 13, '\0'));
  SetText(users, 104, Padded("512-555-0100", 14, '\0'));
  SetText(users, 118, Padded("512-555-0199", 14, '\0'));
  // The day number of 21 December 1994 as PcbDayNumber counts it: 34333 for the year, 334 for the
  // months before December and 21 for the day.
  SetInt16(users, 132, 34688);
  SetText(users, 134, "09:59 ");
  users[140] = 1;
  users[141] = 'Z';
  SetInt16(users, 145, 110);
  SetInt16(users, 147, 42);
  users[149] = 24;
  SetInt16(users, 150, 5);
  SetInt16(users, 152, 9);
  SetInt32(users, 154, 100000);
  SetText(users, 158, Padded("LIKES GAMES", 31, '\0'));
  SetInt16(users, 220, 30);
  SetInt16(users, 222, 34699);
  SetInt16(users, 226, 3);
  SetInt32(users, 228, 2000000);
  SetInt32(users, 232, 3000000);
  users[236] = 0;
  SetInt32(users, 250, 77);
  SetInt32(users, 254, 8);
  users[258] = '1';
  SetText(users, 259, Padded("JS", 26, '\0'));
  if (size > 285) return users + PatternBytes(size - 285, 9);
  // A size of 258 cuts off the alias switch at byte 258 and the 26-byte name after it.
  users.resize(size);
  return users;
}

/// PCBOARD.DAT whose line 29 names the users file.
inline std::string SamplePcbDat(const std::string& usersFile = "USERS") {
  std::string text;
  for (int line = 1; line <= 40; ++line) {
    text += line == 29 ? usersFile : "LINE " + std::to_string(line);
    text += "\r\n";
  }
  return text;
}

inline void PutFile(const std::string& name, const std::string& bytes) {
  // The stream is a temporary, so the file is closed before the function returns and can be read
  // back at once.
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string FileBytes(const std::string& name) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace klinkum
