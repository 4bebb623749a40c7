/*
 * Gives the POSIX file calls Windows bodies, so the file modules can keep one set of names and one
 * way of handling errors. Most calls go to Win32, and their failures pass through Failed, which
 * turns the last Windows error into errno and returns -1. Descriptors from open wrap a Win32
 * handle, which the lock, flush and positioned calls fetch again with HandleOf. KlinkumStat and
 * KlinkumFstat start from the C library's status and add the file's identity from its handle.
 */
#include "platform/file_calls.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace klinkum {

namespace {

// Every file is bytes: no CR LF translation anywhere in the program.
const int BinaryMode = (_fmode = _O_BINARY, 0);

int ErrnoFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    // A missing directory gets ENOTDIR, not ENOENT, so that ErrorNumberForErrno reports path not
    // found (76) rather than file not found (53).
    case ERROR_PATH_NOT_FOUND: return ENOTDIR;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: return EACCES;
    // What a LOCK_NB request gets when another holder has the lock.
    case ERROR_LOCK_VIOLATION: return EWOULDBLOCK;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ALREADY_EXISTS: case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_INVALID_NAME: case ERROR_FILENAME_EXCED_RANGE: return EINVAL;
    case ERROR_INVALID_HANDLE: return EBADF;
    default: return EIO;
  }
}

// Call it directly after the failed Win32 call; another call in between could replace the last
// error.
int Failed() {
  errno = ErrnoFor(GetLastError());
  return -1;
}

// The handle still belongs to the descriptor: don't close it here or in a caller.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

int open(const char* path, int flags, int mode) {
  (void)BinaryMode;
  if (flags & O_DIRECTORY) {
    errno = EISDIR;
    return -1;
  }
  // Shared for delete too: a file may be replaced while another node reads it.
  DWORD access = (flags & (_O_WRONLY | _O_RDWR)) == 0 ? GENERIC_READ
                 : (flags & _O_WRONLY) ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
  // A lock needs read or write access; appending alone has neither.
  if (flags & _O_APPEND) access = FILE_APPEND_DATA | GENERIC_READ;
  // O_CREAT with O_EXCL must fail on an existing name; mkostemp relies on that to claim a name no
  // one else has.
  DWORD disposition = (flags & _O_CREAT) ? ((flags & _O_EXCL) ? CREATE_NEW
                                            : (flags & _O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS)
                                         : ((flags & _O_TRUNC) ? TRUNCATE_EXISTING : OPEN_EXISTING);
  // The default mode 0 has no write bit, so a newly created file becomes read-only unless the
  // caller passes _S_IWRITE.
  DWORD attributes = (mode & _S_IWRITE) || !(flags & _O_CREAT) ? FILE_ATTRIBUTE_NORMAL
                                                               : FILE_ATTRIBUTE_READONLY;
  HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failed();
  // From here the descriptor owns the handle, and closing it closes both. If no descriptor can be
  // made, the handle is still ours to close.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h),
                           (flags & (_O_WRONLY | _O_RDWR | _O_APPEND)) | _O_BINARY);
  if (fd < 0) CloseHandle(h);
  return fd;
}

int mkdir(const char* path, int) {
  if (CreateDirectoryA(path, nullptr)) return 0;
  return Failed();
}

int rename(const char* from, const char* to) {
  // Another program may hold the target open without sharing its deletion
  // for a moment (a BBS showing the bulletin on another node): wait for it,
  // but not for long.
  constexpr DWORD kStepMillis = 50;
  constexpr DWORD kWaitMillis = 2000;
  // Tries at 0, 50, ... 2000 ms: at most 41 attempts with 40 sleeps between them. An error other
  // than the three below ends the loop at once.
  for (DWORD waited = 0;; waited += kStepMillis) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    if (!held || waited >= kWaitMillis) {
      SetLastError(error);
      return Failed();
    }
    Sleep(kStepMillis);
  }
}

int flock(int fd, int operation) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  // Offset zero with both length halves at MAXDWORD covers the whole file, including bytes
  // appended later.
  OVERLAPPED whole = {};
  if (operation & LOCK_UN) return UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole) ? 0 : Failed();
  // A lock held through this file is converted as flock converts it: given
  // up first. Windows would make the exclusive lock wait for our own shared one.
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  // Another process can take the lock after the release above, and a failed LOCK_NB conversion
  // leaves this descriptor with no lock.
  DWORD how = (operation & LOCK_EX) ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (operation & LOCK_NB) how |= LOCKFILE_FAIL_IMMEDIATELY;
  if (LockFileEx(h, how, 0, MAXDWORD, MAXDWORD, &whole)) return 0;
  return Failed();
}

int fsync(int fd) {
  HANDLE h = HandleOf(fd);
  if (h != INVALID_HANDLE_VALUE && FlushFileBuffers(h)) return 0;
  return Failed();
}



// Windows keeps neither owners nor POSIX modes on its files.
int fchmod(int, int) { return 0; }
int fchown(int, int, int) { return 0; }
int geteuid() { return 0; }

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  // Widened to 64 bits before the shift, which would be undefined for a 32-bit off_t. Offset
  // 4294967312 splits into high 1 and low 16.
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD got = 0;
  if (ReadFile(HandleOf(fd), buffer, static_cast<DWORD>(count), &got, &at)) return got;
  // With an explicit offset, Windows reports a read at the end of the file as an error; POSIX
  // callers expect 0 bytes.
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  return Failed();
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD put = 0;
  // Returns the count actually written, so the caller has to compare it with what it asked for.
  if (WriteFile(HandleOf(fd), buffer, static_cast<DWORD>(count), &put, &at)) return put;
  return Failed();
}

tm* localtime_r(const time_t* when, tm* local) {
  return localtime_s(local, when) == 0 ? local : nullptr;
}

// The second argument is ignored: the result is allocated by the C library and the caller must
// free it. _fullpath works on the text alone and does not check that the path exists.
char* realpath(const char* path, char*) { return _fullpath(nullptr, path, 0); }

// The pattern must have at least six characters; its last six are overwritten in place and name
// the created file on success.
int mkostemp(char* pattern, int) {
  size_t length = std::strlen(pattern);
  for (int tries = 0; tries < 100; ++tries) {
    // Adding tries changes the lowest base-62 digit, so a retry within the same clock tick gets
    // another name.
    uint64_t value = GetTickCount64() * 6364136223846793005ULL + GetCurrentProcessId() + tries;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (size_t i = length - 6; i < length; ++i) {
      pattern[i] = letters[value % 62];
      value /= 62;
    }
    int fd = open(pattern, _O_RDWR | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
    // Only a name already taken is worth another try; other errors go straight back with errno set
    // by open.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace klinkum

namespace {

void AddIdentity(HANDLE h, struct _stat64* info) {
  BY_HANDLE_FILE_INFORMATION known;
  if (!GetFileInformationByHandle(h, &known)) return;
  info->st_dev = known.dwVolumeSerialNumber;
  const uint64_t index = (static_cast<uint64_t>(known.nFileIndexHigh) << 32) | known.nFileIndexLow;
  // XORs the four 16-bit words: 0x0001000000000005 gives 5 ^ 1 = 4. One file keeps one number
  // under all its names, but different files can share a number.
  info->st_ino = static_cast<decltype(info->st_ino)>(index ^ (index >> 16) ^ (index >> 32) ^ (index >> 48));
}

}  // namespace

int KlinkumStat(const char* name, struct KlinkumStat* info) {
  // The C library finds no "dir/" (POSIX: the directory); a root keeps its slash.
  std::string trimmed = name;
  // "dir//" becomes "dir", while "/" and "C:\" stay as they are, since "C:" alone means the
  // drive's current directory.
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\') &&
         trimmed[trimmed.size() - 2] != ':')
    trimmed.pop_back();
  const char* path = trimmed.c_str();
  if (::_stat64(path, static_cast<struct _stat64*>(info)) != 0) return -1;
  // Access 0 asks for attributes only, and the backup flag is what lets a directory be opened. If
  // this fails, the status still counts as found, with the C library's own identity fields.
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    AddIdentity(h, info);
    CloseHandle(h);
  }
  return 0;
}

int KlinkumFstat(int fd, struct KlinkumStat* info) {
  if (::_fstat64(fd, static_cast<struct _stat64*>(info)) != 0) return -1;
  // The handle is borrowed from fd, so unlike KlinkumStat this does not close it.
  AddIdentity(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), info);
  return 0;
}
