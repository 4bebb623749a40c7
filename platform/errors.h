// The door's error numbers with their texts, and the location numbers of
// the steps a failure is reported from. Every layer names them from here:
// the error log, the ERROR! screen and the tests all speak these numbers.
#pragma once

#include <cstdint>
#include <string>

namespace klinkum {

namespace Error {
constexpr int16_t kNextWithoutFor = 1;
constexpr int16_t kSyntax = 2;
constexpr int16_t kReturnWithoutGosub = 3;
constexpr int16_t kOutOfData = 4;
constexpr int16_t kIllegalFunctionCall = 5;
constexpr int16_t kOverflow = 6;
constexpr int16_t kOutOfMemory = 7;
constexpr int16_t kSubscriptOutOfRange = 9;
constexpr int16_t kDuplicateDefinition = 10;
constexpr int16_t kDivisionByZero = 11;
constexpr int16_t kTypeMismatch = 13;
constexpr int16_t kOutOfStringSpace = 14;
constexpr int16_t kDeviceTimeout = 24;
constexpr int16_t kForWithoutNext = 26;
constexpr int16_t kWhileWithoutWend = 29;
constexpr int16_t kWendWithoutWhile = 30;
constexpr int16_t kFieldOverflow = 50;
constexpr int16_t kBadFileNumber = 52;
constexpr int16_t kFileNotFound = 53;
constexpr int16_t kBadFileMode = 54;
constexpr int16_t kFileAlreadyOpen = 55;
constexpr int16_t kDeviceIo = 57;
constexpr int16_t kFileAlreadyExists = 58;
constexpr int16_t kDiskFull = 61;
constexpr int16_t kInputPastEnd = 62;
constexpr int16_t kBadRecordNumber = 63;
constexpr int16_t kBadFileName = 64;
constexpr int16_t kDeviceUnavailable = 68;
constexpr int16_t kPermissionDenied = 70;
constexpr int16_t kPathFileAccess = 75;
constexpr int16_t kPathNotFound = 76;
}  // namespace Error

/// The text of `error` ("Undefined error" for a number not in the list).
std::string ErrorText(int16_t error);

// Where a failure happened: the step reports its number with the error.
namespace Location {
constexpr int16_t kGame = 0;            // the game's own steps
constexpr int16_t kLockWait = 1450;     // the score files' lock, held too long by another node
constexpr int16_t kStartSetUp = 1;      // start-up before the configuration file
constexpr int16_t kConfiguration = 10;  // reading the configuration file
constexpr int16_t kStartFinish = 12;    // start-up after the drop file
constexpr int16_t kStartPort = 15;      // opening the port at start-up
// Drop-file readers.
constexpr int16_t kReadCallInfo = 20;
constexpr int16_t kReadDoorSys = 30;
constexpr int16_t kReadDorInfo = 40;
constexpr int16_t kReadGtUser = 45;
constexpr int16_t kReadPcboardSys = 50;
constexpr int16_t kReadPcbDat = 60;
constexpr int16_t kReadPcboardSysUsers = 70;  // the users file after PCBOARD.SYS
constexpr int16_t kReadTriBbs = 73;
constexpr int16_t kReadUserInfo = 75;
constexpr int16_t kReadUsersSysPcboard = 80;  // PCBOARD.SYS beside USERS.SYS
constexpr int16_t kReadUsersSysUsers = 100;   // the users file beside USERS.SYS
constexpr int16_t kReadUsersSys = 110;
constexpr int16_t kReadUsersSysExtended = 112;
constexpr int16_t kReadSfDoors = 120;
constexpr int16_t kReadDoor32Sys = 130;
// During the call.
constexpr int16_t kTimeLimits = 200;    // keyboard time-out, time expired
constexpr int16_t kPortReopen = 210;    // closing and re-opening the idle port
constexpr int16_t kCarrierLoss = 220;
constexpr int16_t kAskInput = 300;
constexpr int16_t kPressEnter = 310;
constexpr int16_t kShowFile = 320;     // a door's text file shown to the caller
// End of call.
constexpr int16_t kFarewell = 9900;
constexpr int16_t kWriteBack = 9910;    // also the PCBoard users-file step
constexpr int16_t kWriteCallInfo = 9917;
constexpr int16_t kWriteDoorSys = 9919;
constexpr int16_t kWriteDorInfo = 9920;
constexpr int16_t kWritePcboardSys = 9921;
constexpr int16_t kWriteSfDoors = 9922;
constexpr int16_t kWriteUserInfo = 9923;
constexpr int16_t kWriteUsersSysPcboard = 9924;
constexpr int16_t kWriteUsersSys = 9930;
constexpr int16_t kWriteUsersSysExtended = 9935;
constexpr int16_t kWriteTriBbs = 9950;
constexpr int16_t kEndCall = 9990;      // the pending-error line and the port release
}  // namespace Location

}  // namespace klinkum
