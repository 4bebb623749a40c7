// The file-system calls the file modules make, by their POSIX names. On
// Windows the ones its C library lacks or does differently are ours
// (file_calls_win.cc): byte-exact opens, whole-file locks with LockFileEx,
// renames that replace and write through (waiting briefly for a reader
// that holds the old file), positioned reads and writes.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <sys/types.h>

#include <cstddef>
#include <ctime>

namespace klinkum {

// Neither exists there: links are not followed, descriptors not inherited
// unless asked for, directories are not opened.
inline constexpr int O_CLOEXEC = 0;
inline constexpr int O_NOFOLLOW = 0;
inline constexpr int O_NONBLOCK = 0;
inline constexpr int O_NOCTTY = 0;
inline constexpr int F_GETFL = 3;
inline constexpr int F_SETFL = 4;
inline constexpr int O_DIRECTORY = 0x40000000;  // makes open fail, as a directory would
inline constexpr int LOCK_SH = 1;
inline constexpr int LOCK_EX = 2;
inline constexpr int LOCK_NB = 4;
inline constexpr int LOCK_UN = 8;

inline bool S_ISLNK(int) { return false; }
// Opens never wait there: nothing to clear.
inline int fcntl(int, int, int = 0) { return 0; }

// A DOS path's drive letter names a drive here.
inline constexpr bool kPathsKeepTheDrive = true;
// A file that another program holds open without sharing its deletion
// cannot be replaced while it is open.
inline constexpr bool kFilesOpenElsewhereAreReplaced = false;

int open(const char* path, int flags, int mode = 0);
int mkdir(const char* path, int mode);
int rename(const char* from, const char* to);
int flock(int fd, int operation);
int fsync(int fd);
int fchmod(int fd, int mode);
int fchown(int fd, int owner, int group);
int geteuid();
ssize_t pread(int fd, void* buffer, size_t count, off_t offset);
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset);
tm* localtime_r(const time_t* when, tm* local);
char* realpath(const char* path, char* resolved);
int mkostemp(char* pattern, int flags);

}  // namespace klinkum

// The file's status with the volume's serial number as st_dev and the
// file's index as st_ino (folded to the 16 bits the field holds), so that
// two names are seen to be one file as on POSIX. By macro, as the C library
// names its own: `struct stat` and `stat()` are one name.
struct KlinkumStat : _stat64 {};
int KlinkumStat(const char* path, struct KlinkumStat* info);
int KlinkumFstat(int fd, struct KlinkumStat* info);
#undef stat
#undef fstat
#define stat KlinkumStat
#define fstat KlinkumFstat
#define lstat KlinkumStat
#else
#include <sys/file.h>

namespace klinkum {

// One tree: a DOS path's drive letter is dropped.
inline constexpr bool kPathsKeepTheDrive = false;
// A reader of the old file keeps it; the name goes to the new one.
inline constexpr bool kFilesOpenElsewhereAreReplaced = true;

}  // namespace klinkum
#endif
