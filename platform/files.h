// DOS files on a POSIX file system.
//
// DOS paths become POSIX paths ("\" is "/", a leading drive is dropped;
// Windows keeps it) and every component resolves ignoring ASCII case: the exact name if it
// exists, else the one entry that matches. A new file keeps its name as
// given. Files are opened for one pass and closed again. Failures of the
// file system raise a RunTimeFailure with the error trap's number (missing
// file 53, disk full 61, permission 70, path not found 76, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klinkum {

// Every name is opened under one rule: a symbolic link, in the name or as
// the directory it is in, is followed only when it belongs to the user the
// door runs as; where a file is expected, anything else (a FIFO, a device,
// a socket, a directory) is refused without waiting on it. A refusal is
// told to the refusal reporter, naming the file, and raised as Path/File
// Access Error (75).

struct FileOptions {
  bool crOnlyText = false;  // ReadTextLines: a text without LF ends its lines with CR
};

/// Where refusals are told ("<path> refused: <why>"); none: standard error.
void SetRefusalReporter(void (*report)(const std::string& what));

/// The POSIX path for a DOS path, each existing component matched ignoring case.
std::string ResolvePath(const std::string& dosPath);

/// True when the file can be opened for reading (not a directory, not an empty name).
/// A link of another user counts: reading it is refused.
bool FileExists(const std::string& name);

/// True when anything has the name, even what the door may not read.
bool NameTaken(const std::string& name);

/// Deletes the file; returns 0 or a DOS error code (2 when missing or empty name).
int16_t DeleteFile(const std::string& name);

/// First file matching `pattern` ("*" and "?" ignoring case in the last
/// component). Attribute 0 finds normal files only, 16 adds directories.
/// On success fills the found-file record; returns 0, 2, 3 or 18.
int16_t FindFirstFile(const std::string& pattern, int16_t attribute);

struct FileDate {
  int month = 0;
  int day = 0;
  int year = 1980;
};

/// The found file's modification date in local time (month 0, day 0, year
/// 1980 before any successful search).
FileDate FoundFileDate();

struct FileTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

/// The found file's modification time of day in local time (0:00:00 before
/// any successful search; seconds to the even second, as DOS keeps them).
FileTime FoundFileTime();

/// Forgets the found-file record (tests).
void ResetFoundFileRecord();

/// The text lines of a file; CR LF and bare LF line ends alike, a trailing
/// CR is not part of a line (with `crOnlyText`, CR alone ends the lines of
/// a file that has no LF). A final line without an end counts.
std::vector<std::string> ReadTextLines(const std::string& name, const FileOptions& options = {});

/// The whole file as bytes.
std::string ReadWholeFile(const std::string& name);

/// Length in bytes.
int64_t FileLength(const std::string& name);

/// Replaces the file in one step: the contents go to a temporary file in the
/// same directory, which is then renamed over the old one. A reader sees the
/// old file or the new one, never a part; a failure leaves the old file.
/// The temporary file is readable by its owner only until it takes the
/// name; a new file gets 0666 less the umask, an existing one keeps its mode.
/// Copies that a writer which is gone left of the file are removed first.
void ReplaceFile(const std::string& name, const std::string& contents,
                 const FileOptions& options = {});

/// Removes what replacements of the file cut short by a crash or a kill
/// left in its directory (the temporary files ReplaceFile names after it);
/// the count. A replacement under way holds a lock on its temporary file
/// and keeps it.
int RemoveTemporaryCopies(const std::string& name);

/// Creates the directory when it is missing.
void MakeDirectory(const std::string& name);

/// True when `name` is a directory (through links).
bool DirectoryExists(const std::string& name);

/// The names of the regular files in the directory, sorted; none when it
/// cannot be read. A link of another user as the directory is refused.
std::vector<std::string> ListFiles(const std::string& directory);

/// An entry of a directory; a link is not a regular file, whatever it names.
struct DirectoryEntry {
  std::string name;
  bool regular = false;
};

/// Every entry of the directory but "." and "..", sorted by name; none when
/// it cannot be read.
std::vector<DirectoryEntry> ListEntries(const std::string& directory);

/// Creates the file with `contents`, readable and writable by its owner
/// only, whatever the umask; never over an existing name or link (false then, nothing written). A failed write removes
/// the file again.
bool CreateNewFile(const std::string& name, const std::string& contents);

/// True when only the file's owner may read or write it (its mode grants
/// the group and others nothing).
bool OwnerOnly(const std::string& name);

/// The time of the file's last write in seconds since 1970; -1 when it is
/// missing.
int64_t ModifiedTime(const std::string& name);

/// Sets the time of the file's last write.
void SetModifiedTime(const std::string& name, int64_t seconds);

/// Gives the file a new name in the same file system, replacing a file of
/// that name.
struct MoveOptions {
  /// The target's name is one the caller knows to be free: it is taken as
  /// it stands, not looked for in another case (a scan of the directory).
  bool freeName = false;
};
void MoveFile(const std::string& from, const std::string& to, const MoveOptions& options = {});

/// Appends to the file, creating it (0666 less the umask) when missing. A file this call created is removed again
/// when the write fails: a full disk leaves no empty file.
void AppendToFile(const std::string& name, const std::string& contents);

/// Opens the POSIX path `path` for appending under the one rule, never
/// raising, creating it (0666 less the umask) when missing; `created` tells
/// whether this call made it. -1 with errno set on failure.
int OpenForAppend(const std::string& path, bool& created);

/// Removes `path` when it is an empty file: what a created file's failed
/// first write leaves.
void RemoveIfStillEmpty(const std::string& path);

/// Up to `count` bytes from `offset`; fewer at the end of the file.
std::string ReadFileBytes(const std::string& name, int64_t offset, int64_t count);

/// Writes `bytes` at `offset` of an existing file, in place (records of
/// the BBS's files that other programs hold open).
void WriteFileBytes(const std::string& name, int64_t offset, const std::string& bytes);

/// Takes an exclusive advisory lock on `name` (created when missing) and returns a handle for UnlockFile.
/// Waits while another process holds it.
int LockFile(const std::string& name);

/// One try at the same lock: the handle, or -1 while another process holds
/// it. Never waits.
int TryLockFile(const std::string& name);

struct LockWait {
  int seconds = 30;            // how long another holder is waited for
  int stepMilliseconds = 25;   // between tries
};

/// TryLockFile again and again for a bounded time, for work that has no
/// call to watch meanwhile: the handle, or -1 when another process held
/// the lock all that time.
int LockFileWithin(const std::string& name, const LockWait& wait);

/// Releases a lock taken by LockFile, TryLockFile or LockFileWithin.
void UnlockFile(int handle);

}  // namespace klinkum
