/*
 * Turns a numeric runtime error code into the message text a BASIC program would show for it, with
 * one general text for codes that the table doesn't list.
 */
#include "platform/errors.h"

#include <map>

namespace klinkum {

std::string ErrorText(int16_t error) {
  // Built on the first call and kept until the program ends, so later calls only search it. The
  // codes must differ from one another: the map would keep the first of two equal keys and
  // silently drop the other text.
  static const std::map<int16_t, const char*> kTexts = {
      {Error::kNextWithoutFor, "NEXT without FOR"},
      {Error::kSyntax, "Syntax error"},
      {Error::kReturnWithoutGosub, "RETURN without GOSUB"},
      {Error::kOutOfData, "Out of DATA"},
      {Error::kIllegalFunctionCall, "Illegal Function Call"},
      {Error::kOverflow, "Overflow"},
      {Error::kOutOfMemory, "Out of Memory"},
      {Error::kSubscriptOutOfRange, "Subscript out of range"},
      {Error::kDuplicateDefinition, "Duplicate Definition"},
      {Error::kDivisionByZero, "Division by Zero"},
      {Error::kTypeMismatch, "Type mismatch"},
      {Error::kOutOfStringSpace, "Out of String Space"},
      {Error::kDeviceTimeout, "Device Timeout"},
      {Error::kForWithoutNext, "FOR without NEXT"},
      {Error::kWhileWithoutWend, "WHILE without WEND"},
      {Error::kWendWithoutWhile, "WEND without WHILE"},
      {Error::kFieldOverflow, "FIELD overflow"},
      {Error::kBadFileNumber, "Bad File Number"},
      {Error::kFileNotFound, "File not found"},
      {Error::kBadFileMode, "Bad File Mode"},
      {Error::kFileAlreadyOpen, "File already OPEN"},
      {Error::kDeviceIo, "Device I/O Error"},
      {Error::kFileAlreadyExists, "File Already Exists"},
      {Error::kDiskFull, "Disk Full"},
      {Error::kInputPastEnd, "Input Past End"},
      {Error::kBadRecordNumber, "Bad record number"},
      {Error::kBadFileName, "Bad file name"},
      {Error::kDeviceUnavailable, "Device unavailable"},
      {Error::kPermissionDenied, "Permission denied"},
      {Error::kPathFileAccess, "Path/File access error"},
      {Error::kPathNotFound, "Path not found"},
  };
  auto found = kTexts.find(error);
  // An unlisted code is no failure here, so the caller needs no check of its own beforehand.
  // Either text is copied into the returned string, which the caller owns.
  return found == kTexts.end() ? "Undefined error" : found->second;
}

}  // namespace klinkum
