/*
 * Cuts the caller's names and city to their limits and derives a missing first name from the full
 * name.
 */
#include "dropfiles/name_fields.h"

#include <string>

#include "platform/text.h"

namespace klinkum {

void CleanNameFields(CallerRecord& record) {
  // Control bytes go before the cut, so they use up none of the limit.
  record.UserName = WithoutControlBytes(record.UserName).substr(0, kUserNameLimit);
  record.FirstName = WithoutControlBytes(record.FirstName).substr(0, kNamePartLimit);
  record.LastName = WithoutControlBytes(record.LastName).substr(0, kNamePartLimit);
  record.City = record.City.substr(0, kCityLimit);
}

void FirstNameFromUserName(CallerRecord& record) {
  if (!record.FirstName.empty()) return;
  const size_t blank = record.UserName.find(' ');
  if (blank != std::string::npos) record.FirstName = record.UserName.substr(0, blank);
}

}  // namespace klinkum
