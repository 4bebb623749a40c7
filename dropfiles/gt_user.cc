// GTUSER.BBS: one line of blank-separated fields, found by blank
// positions. The file is not handed back; port and node come from the
// door's configuration file.
#include <algorithm>

#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"

namespace {

// The security level is coded in the line's first character.
int32_t SecurityOfCode(unsigned char code) {
  if (code >= '0' && code <= '9') return 110 - code;
  if (code >= 'A' && code <= 'Z') return 117 - code;
  if (code >= 'a' && code <= 'z') return 123 - code;
  return 63;
}

int16_t AtLeastOne(const std::string& line) {
  const int16_t value = Int16Number(line);
  return value < 1 ? 1 : value;
}

}  // namespace

DropFileRead ReadGtUserFile(const std::vector<std::string>& config) {
  Caller.ComPort = config.size() >= 5 ? AtLeastOne(config[4]) : 1;
  Caller.NodeNumber = config.size() >= 6 ? AtLeastOne(config[5]) : 1;
  return ReadGtUserLine();
}

DropFileRead ReadGtUserLine() {
  Caller.DropFileType = DropFileKind::kGtUser;
  DropFileRead found = FindDropFile(Caller.DropFilePath, Location::kReadGtUser);
  if (!found.Read()) return found;
  return ReadStep(Location::kReadGtUser, [] {
    const std::string text = ReadFormatLines(1, true)[0];
    CallerRecord& c = Caller;
    // Positions count from 1; a line with too few fields has no valid slice.
    auto blankFrom = [&](size_t start) -> size_t {
      size_t found = start <= text.size() ? text.find(' ', start - 1) : std::string::npos;
      if (found == std::string::npos) RaiseFailure(Error::kIllegalFunctionCall);
      return found + 1;
    };
    auto field = [&](size_t from, size_t to) { return TrimBlanks(text.substr(from - 1, to - from)); };

    if (text.empty()) RaiseFailure(Error::kIllegalFunctionCall);
    c.SecurityLevel = SecurityOfCode(static_cast<unsigned char>(text[0]));
    size_t p[10];
    p[1] = blankFrom(1);
    for (int i = 2; i <= 6; i++) p[i] = blankFrom(p[i - 1] + 1);
    p[7] = blankFrom(p[6] + 2);
    p[8] = blankFrom(p[7] + 1);
    p[9] = blankFrom(p[8] + 1);

    c.FirstName = field(p[1], p[2]);
    c.LastName = field(p[2], p[3]);
    if (c.LastName == ";") c.LastName = " ";
    c.UserName = c.FirstName + " " + c.LastName;
    std::string rate = field(p[4], p[5]);
    size_t comma = rate.find(',');
    if (comma != std::string::npos) {
      c.PortSpeed = TrimLeadingBlanks(rate.substr(0, comma));
      c.BaudRate = TrimTrailingBlanks(rate.substr(comma + 1));
    } else {
      c.BaudRate = rate;
    }
    if (rate.find("LOCAL") != std::string::npos) {
      c.BaudRate = "LOCAL";
      c.LocalMode = true;
    }
    c.ColorOn = field(p[5], p[6]) == "ANSI";
    c.LastCallDate = field(p[6], p[7]);
    int16_t limitA = Int16Number(field(p[7], p[8]));
    int16_t limitB = Int16Number(field(p[8], p[9]));

    c.LogonTime = text.substr(text.size() - std::min<size_t>(5, text.size()));
    c.LogonMinute = FieldMinuteOfDay(c.LogonTime);
    int32_t elapsed = FieldMinuteOfDay(TimeText().substr(0, 5)) - c.LogonMinute;
    if (elapsed < 0) elapsed += 1440;
    c.MinutesLeft = CheckedInt16(std::min(limitA, limitB) - elapsed);
    c.DisplayOn = true;
  });
}
