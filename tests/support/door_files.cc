/*
 * Builds the line vectors of the drop files and the configuration file, and turns such vectors
 * into CR LF text and back. The vectors come by value, so a test can change single elements before
 * CrLfText joins them.
 */
#include "tests/support/door_files.h"

#include "tests/support/door_process.h"

std::vector<std::string> DoorSysLines() {
  return {
      "COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y", "JOHN DOE",
      "SPRINGFIELD, IL", "555-123-4567", "555-765-4321", "SECRET", "100", "12",
      "12-20-26", "3600", "60", "GR", "23", "N", "1,2,3", "1", "12-31-99", "5",
      "Z", "3", "4", "0", "9999", "01-01-70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN",
      "Sam Sysop", "JOHNNY", "00:00", "Y", "N", "Y", "7", "0", "12-20-26",
      "10:00", "09:30", "999", "0", "0", "0", "A caller", "0", "0"};
}

std::vector<std::string> Door32SysLines() {
  // The hex escape ends before the n, which is no hex digit; a letter from a to f there would be
  // read into it.
  return {"2", std::to_string(kHandedLineFd), "38400", "Test BBS 1.0", "7", "John Doe", "Jo\xFFn", "100", "60", "1", "1"};
}

std::vector<std::string> StandardIoDoor32SysLines() {
  std::vector<std::string> lines = Door32SysLines();
  lines[0] = "0";
  lines[1] = "-1";
  return lines;
}

std::vector<std::string> ConfigLines(const std::string& dropFilePath) {
  return {dropFilePath, "Test Board", "Sam", "Sysop"};
}

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      // One CR before the LF goes, a CR elsewhere stays: "a\r\n\r\nb" gives "a", "" and "b".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Keeps a last line without a line end; text that ends in one adds no empty element.
  if (!line.empty()) lines.push_back(line);
  return lines;
}
