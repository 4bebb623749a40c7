// The caller record: everything the door knows about the current call.
//
// One global object, filled once at start-up by one drop-file reader (or by
// the local-mode defaults), changed during the call by time keeping, the
// sysop keys and the game, and read once at the end by the writer of the
// same format. Fields are public and plain; flags are bool and become
// -1/0, "Y"/"N" or " 0" only in the readers and writers of the files that
// carry them. Text fields hold code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The drop-file format that was read, 0 when none was (a local call or a
// stop before start-up read one). 5 was never given out.
enum class DropFileKind : int16_t {
  kNone = 0,
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallInfo = 4,
  kUnused = 5,
  kDorInfo = 6,
  kSfDoors = 7,
  kUserInfo = 8,
  kGtUser = 9,
  kTriBbs = 10,
  kDoor32Sys = 11,
};

struct CallerRecord {
  // Identity of the caller.
  std::string UserName;       // full name as the BBS knows it
  std::string FirstName;      // how the game addresses the caller
  std::string LastName;       // DORINFOx.DEF, GTUSER.BBS only
  std::string AliasName;      // DOOR.SYS, USERS.SYS with alias, USERINFO.DAT
  std::string City;           // shown on the play screen
  std::string Password;       // only carried back to the BBS; never logged or shown
  std::string HomePhone;        // home phone number as the BBS wrote it
  std::string DataPhone;        // data or business phone number
  std::string BirthDate;      // as the drop file wrote it
  int16_t UserRecord = 0;     // record number in the BBS user file
  int32_t SecurityLevel = 0;    // the BBS's access level; the sysop's arrow keys change it
  int16_t TimesOn = 0;          // calls to the BBS so far
  std::string LastCallDate;   // MM-DD-YY normally, "01-01-80" when the format has none
  std::string LastCallTime;   // DOOR.SYS line 45
  std::string ExpertMode;     // "Y" or "N"
  std::string Protocol;       // transfer protocol letter
  int16_t PageLength = 0;     // screen length in lines
  int16_t DefaultColor = 0;   // DOOR.SYS line 41
  std::string Conference;       // conference the caller is in, as text
  std::string ConferencesText;  // DOOR.SYS line 23, CALLINFO.BBS line 12
  int16_t LastConference = 0;   // number of the conference last joined
  std::string ExpirationDate;   // YYMMDD from the PCBoard users file
  std::string LastScanDate;     // date of the last new-message scan, as read
  std::string UserComment;      // the BBS's comment line on the caller
  int32_t Uploads = 0;          // files uploaded
  int32_t Downloads = 0;        // files downloaded
  int32_t UploadK = 0;          // kilobytes uploaded
  int32_t DownloadK = 0;        // kilobytes downloaded
  int32_t DownloadsToday = 0;   // files downloaded today
  int32_t DailyDownloadK = 0;   // kilobytes downloaded today
  int32_t MaxDailyDownloadK = 0; // kilobytes a day allowed
  int32_t MaxDailyFiles = 0;        // DOOR.SYS line 46
  int32_t DownloadBytesAllowed = 0; // PCBoard: kilobytes x 1024
  int32_t DailyDownloadBytes = 0; // PCBoard: bytes downloaded today
  int32_t TotalDownloadBytes = 0; // PCBoard: bytes downloaded in all
  int32_t TotalUploadBytes = 0; // PCBoard: bytes uploaded in all
  int32_t MessagesRead = 0;     // messages read
  int32_t MessagesLeft = 0;     // messages written
  int16_t DoorsOpened = 0;    // DOOR.SYS line 51
  int16_t TimeCredits = 0;    // minutes, DOOR.SYS line 42
  std::string EventTime;      // DOOR.SYS line 37
  int16_t DeleteFlag = 0;     // USERS.SYS delete-flag byte

  // Connection and terminal.
  std::string BaudRate;       // connect rate as text; "LOCAL" at the BBS's own keyboard
  std::string PortSpeed;      // computer-to-modem speed
  bool LocalMode = false;      // no remote caller, no port: BaudRate == "LOCAL", unless /FD
  int16_t ComPort = 0;          // serial port 1..15; 0 none (a local call)
  std::string ComPortName;    // port line as written, e.g. "COM1:"
  int16_t NodeNumber = 0;       // the BBS's node, shown on the status line
  bool ErrorCorrected = false; // the connection corrects errors
  bool ColorOn = false;        // the caller uses colour
  bool AnsiOn = false;         // ANSI sequences may be sent
  std::string GraphicsText;   // graphics field exactly as given
  std::string MnpText;        // CALLINFO.BBS line 33
  int16_t ParityBits = 0;     // DOOR.SYS line 3
  std::string BaudLine;       // DORINFOx.DEF line 5
  std::string DoorSysBaudText;  // DOOR.SYS line 2
  int16_t CommType = 0;       // DOOR32.SYS line 1: 0 local, 1 serial, 2 telnet
  int32_t CommHandle = -1;    // DOOR32.SYS line 2: the inherited descriptor

  // Time keeping, in whole minutes; a minute of the day counts from midnight.
  int16_t MinutesLeft = 0;      // at door start, from the drop file; 999 local
  int16_t MinutesLeftNow = 0;   // MinutesLeft - TimeAdjust - minutes in the door, >= 0
  int16_t TimeAdjust = 0;       // minutes the sysop took (negative: gave)
  std::string LogonTime;        // HH:MM of the BBS logon
  int16_t LogonMinute = 0;      // minute of the day of LogonTime
  int16_t MinutesUsed = 0;      // minutes since LogonMinute
  int16_t DoorStartMinute = 0;  // minute of the day the door started
  int16_t ElapsedToday = 0;     // minutes on the BBS today, as read
  int16_t TimeAllowed = 0;      // minutes a day the caller is allowed, as read
  std::string SecondsLeftText;  // DOOR.SYS line 18, carried back

  // Switches the sysop can toggle.
  bool DisplayOn = false;      // the local screen shows the call
  bool PrinterOn = false;      // the sysop's printer log (F3)
  bool PageBell = false;       // the page bell sounds (F4)
  bool CallerAlarm = false;    // the caller alarm sounds (F7)
  std::string SysopNextFlag;    // " ", "N" (sysop next) or "X" (exit after call)

  // Board, sysop and files.
  std::string BbsName;          // from the door's configuration file
  std::string BoardName;        // as the drop file gives it
  std::string SysopName;        // first and last name from the configuration file
  std::string SysopFirstText;   // DORINFOx.DEF line 2
  std::string SysopLastText;    // DORINFOx.DEF line 3
  std::string DoorSysSysop;     // DOOR.SYS line 35
  std::string DoorName;         // the door's own name, set by the game
  std::string DoorVersion;      // " V 2.0": shown after the name on the status line
  std::string DropFilePath;     // upper-cased path of the drop file
  DropFileKind DropFileType = DropFileKind::kNone; // the format read; chooses the writer
  std::string PcbDatPath;       // PCBOARD.DAT: from PCBDAT or beside the drop file
  std::string UsersFilePath;    // PCBOARD.DAT line 29
  std::string MainDirPath;      // DOOR.SYS line 33
  std::string GenDirPath;       // DOOR.SYS line 34
  int16_t UsersSysVersion = 0;  // 1500 or more: 285-byte USERS.SYS record

  // Carried fields two formats share: read by a format's reader, written
  // back unchanged by the writer of the same format. Lines only one format
  // carries go back from DropFileLines.
  std::string LockingText;      // DOOR.SYS line 40, DORINFOx.DEF line 6
  std::string AnsiNgText;       // DOOR.SYS line 39, USERINFO.DAT line 4
  std::string PcbNodeChat;      // PCBOARD.SYS byte 12
  std::string LanguageExt;      // PCBOARD.SYS bytes 80-83
  std::string FossilLine;       // DORINFOx.DEF line 13, SFDOORS.DAT line 33

  // Binary drop files, kept whole so that every byte the door does not
  // name goes back exactly as read.
  std::vector<uint8_t> PcboardSysBytes;  // PCBOARD.SYS, any length
  std::vector<uint8_t> UsersSysBytes;    // USERS.SYS record as read

  // Text drop files: the lines as read (without line ends), so that lines
  // the door does not name, and lines after the format's last, go back as
  // they were.
  std::vector<std::string> DropFileLines;
};

extern CallerRecord Caller;

// Empties the record (tests start from here).
void ResetCallerRecord();
