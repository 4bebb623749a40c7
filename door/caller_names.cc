#include "door/caller_names.h"

#include "dropfiles/caller_record.h"

std::string WithoutControlBytes(const std::string& name) {
  std::string kept;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) kept += c;
  }
  return kept;
}

void CleanCallerNames() {
  Caller.UserName = WithoutControlBytes(Caller.UserName).substr(0, kUserNameLimit);
  Caller.FirstName = WithoutControlBytes(Caller.FirstName);
  Caller.LastName = WithoutControlBytes(Caller.LastName);
}
