// DOS files on the POSIX file system.
//
// Every name first goes through ResolvePath: cut where DOS would cut it,
// backslashes turned round, the drive dropped (Windows keeps it), and each
// component that exists found ignoring ASCII case, so "KLINKUM.BLT" deletes the
// "Klinkum.BLT" an earlier run created. Whole-file rewrites go through a
// temporary file and a rename, so another node never reads half a file.
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/file_calls.h"
#include "platform/local_screen.h"
#include "platform/text.h"

namespace klinkum {

namespace {

struct {
  uint16_t FoundDate = 0;  // DOS date word of the last file found
  uint16_t FoundTime = 0;  // DOS time word of the same
} Files;

constexpr size_t kDosNameLimit = 79;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Entry names of a directory in a fixed order ("." and ".." left out).
std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return names;
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(handle);
  std::sort(names.begin(), names.end());
  return names;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A missing directory on the way is "path not found", not "file not found".
[[noreturn]] void RaiseFileFailure(const std::string& path, int err) {
  if (err == ENOENT && !IsDirectory(DirectoryOf(path))) RaiseFailure(Error::kPathNotFound);
  RaiseFailure(ErrorNumberForErrno(err));
}

void CloseOrRaise(const std::string& path, int fd) {
  if (close(fd) != 0 && errno != EINTR) RaiseFileFailure(path, errno);
}

void WriteAllOrRaise(const std::string& path, int fd, const std::string& bytes, int64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = offset < 0 ? write(fd, bytes.data() + done, bytes.size() - done)
                           : pwrite(fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : ENOSPC;
      close(fd);
      RaiseFileFailure(path, err);
    }
    done += static_cast<size_t>(n);
  }
}

std::string ReadAllOrRaise(const std::string& path, int fd, int64_t offset, int64_t count) {
  std::string bytes;
  char buffer[65536];
  while (count < 0 || static_cast<int64_t>(bytes.size()) < count) {
    size_t want = sizeof buffer;
    if (count >= 0) want = std::min<int64_t>(want, count - static_cast<int64_t>(bytes.size()));
    ssize_t n = offset < 0 ? read(fd, buffer, want)
                           : pread(fd, buffer, want, static_cast<off_t>(offset + bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      RaiseFileFailure(path, err);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// DOS wildcards: "*" any run, "?" one character, case ignored. "*.*" and
// "NAME.*" also take names without an extension, as DOS does.
bool MatchesWildcard(const char* pattern, const char* name) {
  for (; *pattern != '\0'; pattern++, name++) {
    if (*pattern == '*') {
      for (const char* rest = name;; rest++) {
        if (MatchesWildcard(pattern + 1, rest)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (*name == '\0') return false;
    if (*pattern != '?' && LowerAscii(*pattern) != LowerAscii(*name)) return false;
  }
  return *name == '\0';
}

bool MatchesDosPattern(const std::string& pattern, const std::string& name) {
  if (MatchesWildcard(pattern.c_str(), name.c_str())) return true;
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return MatchesWildcard(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

uint16_t DosDateOf(time_t when) {
  struct tm local;
  if (localtime_r(&when, &local) == nullptr) return 0;
  int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  if (year != local.tm_year + 1900) return static_cast<uint16_t>((year - 1980) * 512 + 32 + 1);
  return static_cast<uint16_t>((year - 1980) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
}

uint16_t DosTimeOf(time_t when) {
  struct tm local;
  if (localtime_r(&when, &local) == nullptr) return 0;
  return static_cast<uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
}

// DOS status codes for a failed delete (write-protect is a critical error).
int16_t DosStatusForErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: return IsDirectory(DirectoryOf(path)) ? 2 : 3;
    case ENOTDIR: return 3;
    case EROFS: return 19;
    case EIO: return 31;
    default: return 5;
  }
}

bool IsLink(const std::string& path, struct stat& info) {
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

constexpr char kForeignLink[] = "a link of another user";
constexpr char kNotAFile[] = "not a regular file";

void (*RefusalReporter)(const std::string& what) = nullptr;

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  std::string what = path + " refused: " + why;
  if (RefusalReporter != nullptr) {
    RefusalReporter(what);
  } else {
    std::fputs((what + "\n").c_str(), stderr);
  }
  RaiseFailure(Error::kPathFileAccess);
}

// lstat sees a directory link only without the trailing slash.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool ForeignLink(const std::string& path) {
  struct stat info;
  return IsLink(WithoutTrailingSlash(path), info) && info.st_uid != geteuid();
}

// The rule for a directory the door reads or writes in.
void CheckDirectory(const std::string& dir) {
  if (ForeignLink(dir)) Refuse(dir, kForeignLink);
}

struct Refusal {
  std::string path;         // the name refused; empty: none
  const char* why = "";
};

// The one way a name is opened: -1 with errno on failure, and a refusal
// filled in when the rule refused it. Non-blocking until fstat has shown a
// regular file, so a FIFO or a device never holds the door.
int OpenByRule(const std::string& path, int flags, mode_t mode, Refusal& refusal) {
  refusal = {};
  const std::string dir = DirectoryOf(WithoutTrailingSlash(path));
  struct stat named;
  const bool link = IsLink(path, named);
  if (ForeignLink(dir)) {
    refusal = {dir, kForeignLink};
  } else if (link && named.st_uid != geteuid()) {
    refusal = {path, kForeignLink};
  }
  if (!refusal.path.empty()) {
    errno = EACCES;
    return -1;
  }
  int fd;
  do {
    // Not a link when looked at: a link put there since is not followed.
    fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW),
              mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // ELOOP: a link after all; ENXIO: a FIFO nobody reads, opened to write.
    if (errno == ELOOP) refusal = {path, kForeignLink};
    if (errno == ENXIO || errno == EISDIR) refusal = {path, kNotAFile};
    if (!refusal.path.empty()) errno = EACCES;
    return -1;
  }
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    refusal = {path, kNotAFile};
    errno = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

[[noreturn]] void RaiseOpenFailure(const std::string& path, const Refusal& refusal, int err) {
  if (!refusal.path.empty()) Refuse(refusal.path, refusal.why);
  RaiseFileFailure(path, err);
}

int OpenOrRaise(const std::string& path, int flags, mode_t mode = 0666) {
  Refusal refusal;
  int fd = OpenByRule(path, flags, mode, refusal);
  if (fd < 0) RaiseOpenFailure(path, refusal, errno);
  return fd;
}

// For appending, created when missing; `created` tells whether this call made it.
int OpenAppending(const std::string& path, bool& created, Refusal& refusal) {
  created = false;
  for (;;) {
    int fd = OpenByRule(path, O_WRONLY | O_APPEND, 0666, refusal);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = OpenByRule(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, 0666, refusal);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    // Another node created it meanwhile: open that one.
    if (errno != EEXIST) return fd;
  }
}

std::string ReadWholeFileAt(const std::string& path) {
  int fd = OpenOrRaise(path, O_RDONLY);
  std::string bytes = ReadAllOrRaise(path, fd, -1, -1);
  close(fd);
  return bytes;
}

}  // namespace

void SetRefusalReporter(void (*report)(const std::string& what)) { RefusalReporter = report; }

std::string ResolvePath(const std::string& dosPath) {
  std::string name = dosPath.substr(0, std::min(dosPath.find('\0'), kDosNameLimit));
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string drive;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    if (kPathsKeepTheDrive) drive = name.substr(0, 2);
    name.erase(0, 2);
  }

  std::string path = drive + ((!name.empty() && name[0] == '/') ? "/" : "");
  bool resolving = true;  // below a missing component nothing can match
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    bool last = end == name.size();
    start = end + 1;
    if (part.empty()) {
      if (last && !path.empty() && path.back() != '/') path += '/';
      if (last) break;
      continue;
    }
    std::string exact = JoinPath(path, part);
    if (resolving && !Exists(exact) && part != "." && part != "..") {
      std::string found;
      for (const std::string& entry : DirectoryEntries(path))
        if (SameIgnoringCase(entry, part)) {
          found = entry;
          break;
        }
      if (found.empty()) {
        resolving = false;
      } else {
        part = found;
      }
    }
    path = JoinPath(path, part);
    if (last) break;
  }
  return path;
}

bool FileExists(const std::string& name) {
  if (name.empty() || name[0] == '\0') return false;
  std::string path = ResolvePath(name);
  if (ForeignLink(path)) return true;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool isFile = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  close(fd);
  return isFile;
}

bool NameTaken(const std::string& name) {
  struct stat info;
  return !name.empty() && lstat(WithoutTrailingSlash(ResolvePath(name)).c_str(), &info) == 0;
}

int16_t DeleteFile(const std::string& name) {
  if (name.empty() || name[0] == '\0') {
    return 2;
  }
  std::string path = ResolvePath(name);
  if (IsDirectory(path)) {
    return 5;
  }
  return unlink(path.c_str()) == 0 ? 0 : DosStatusForErrno(errno, path);
}

int16_t FindFirstFile(const std::string& pattern, int16_t attribute) {
  if (pattern.empty() || pattern[0] == '\0') {
    return 2;
  }
  std::string path = ResolvePath(pattern);
  std::string dir = DirectoryOf(path);
  std::string wanted = LastComponent(path);
  if (!IsDirectory(dir)) {
    return 3;
  }
  bool wildcards = wanted.find_first_of("*?") != std::string::npos;
  for (const std::string& entry : DirectoryEntries(dir)) {
    if (!MatchesDosPattern(wanted, entry)) continue;
    // Dot files are what a Linux sysop calls hidden.
    if (entry[0] == '.' && (attribute & 2) == 0) continue;
    struct stat info;
    if (stat(JoinPath(dir, entry).c_str(), &info) != 0) continue;
    bool wantedKind = S_ISREG(info.st_mode) || (S_ISDIR(info.st_mode) && (attribute & 16) != 0);
    if (!wantedKind) continue;
    Files.FoundDate = DosDateOf(info.st_mtime);
    Files.FoundTime = DosTimeOf(info.st_mtime);
    return 0;
  }
  return wildcards ? 18 : 2;
}

FileDate FoundFileDate() {
  return {.month = (Files.FoundDate >> 5) & 15, .day = Files.FoundDate & 31, .year = 1980 + (Files.FoundDate >> 9)};
}

FileTime FoundFileTime() {
  return {.hour = Files.FoundTime >> 11, .minute = (Files.FoundTime >> 5) & 63, .second = (Files.FoundTime & 31) * 2};
}

void ResetFoundFileRecord() {
  Files.FoundDate = 0;
  Files.FoundTime = 0;
}

std::vector<std::string> ReadTextLines(const std::string& name, const FileOptions& options) {
  std::string bytes = ReadWholeFileAt(ResolvePath(name));
  // A DOS end-of-file mark closes the text.
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.pop_back();
  const char lineEnd =
      options.crOnlyText && bytes.find('\n') == std::string::npos ? '\r' : '\n';
  return SplitTextLines(bytes, lineEnd);
}

namespace {

constexpr char kTemporarySuffix[] = ".XXXXXX";

// Through the door user's own link the file it names; else the name itself.
std::string LinkedPath(const std::string& path) {
  struct stat info;
  if (IsLink(path, info) && info.st_uid == geteuid()) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      std::string target = real;
      std::free(real);
      return target;
    }
  }
  return path;
}

// The file a replacement writes: through the door user's own link the file
// it names, not the link; never what is not a regular file.
std::string ReplacedPath(const std::string& name) {
  std::string path = ResolvePath(name);
  CheckDirectory(DirectoryOf(path));
  if (ForeignLink(path)) Refuse(path, kForeignLink);
  path = LinkedPath(path);
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) Refuse(path, kNotAFile);
  return path;
}

// "." + the file's name + "." + the six characters mkostemp chose.
bool IsTemporaryCopyOf(const std::string& entry, const std::string& file) {
  const size_t suffix = sizeof kTemporarySuffix - 1;
  if (entry.size() != 1 + file.size() + suffix || entry[0] != '.') return false;
  if (!SameIgnoringCase(entry.substr(1, file.size()), file)) return false;
  if (entry[1 + file.size()] != '.') return false;
  for (size_t i = 2 + file.size(); i < entry.size(); i++)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// A temporary file whose writer is gone: its lock is free. Taken only while
// the name still is the file locked.
bool RemoveIfAbandoned(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat open = {}, named = {};
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &open) == 0 &&
      lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
      open.st_ino == named.st_ino)
    removed = unlink(path.c_str()) == 0;
  close(fd);
  return removed;
}

int RemoveAbandonedCopies(const std::string& dir, const std::string& file) {
  int removed = 0;
  for (const std::string& entry : DirectoryEntries(dir)) {
    if (IsTemporaryCopyOf(entry, file) && RemoveIfAbandoned(JoinPath(dir, entry))) removed++;
  }
  return removed;
}

// A new temporary file beside `path`, locked for as long as it is open:
// the lock tells others its writer is alive.
int CreateLockedTemporary(const std::string& path, std::string& temp) {
  for (;;) {
    temp = JoinPath(DirectoryOf(path), "." + LastComponent(path) + kTemporarySuffix);
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) RaiseFileFailure(path, errno);
    struct stat open = {}, named = {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &open) == 0 &&
        lstat(temp.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
        open.st_dev == named.st_dev)
      return fd;
    // Another call took it for abandoned in the instant before the lock.
    close(fd);
  }
}

}  // namespace

std::string ReadWholeFile(const std::string& name) { return ReadWholeFileAt(ResolvePath(name)); }

int64_t FileLength(const std::string& name) {
  std::string path = ResolvePath(name);
  int fd = OpenOrRaise(path, O_RDONLY);
  struct stat info;
  int err = fstat(fd, &info) == 0 ? 0 : errno;
  close(fd);
  if (err != 0) RaiseFileFailure(path, err);
  return info.st_size;
}

int64_t ModifiedTime(const std::string& name) {
  struct stat info;
  if (stat(ResolvePath(name).c_str(), &info) != 0) return -1;
  return info.st_mtime;
}

void SetModifiedTime(const std::string& name, int64_t seconds) {
  std::string path = ResolvePath(name);
  std::error_code error;
  std::filesystem::last_write_time(
      path,
      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))),
      error);
  if (error) RaiseFileFailure(path, error.value());
}

void ReplaceFile(const std::string& name, const std::string& contents, const FileOptions&) {
  std::string path = ReplacedPath(name);
  struct stat info;
  bool existed = stat(path.c_str(), &info) == 0;

  std::string dir = DirectoryOf(path);
  RemoveAbandonedCopies(dir, LastComponent(path));
  std::string temp;
  // Owner-only until it is whole: a drop file's copy holds the password.
  int fd = CreateLockedTemporary(path, temp);
  mode_t mode;
  if (existed) {
    mode = info.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  auto fail = [&](int err) {
    close(fd);
    unlink(temp.c_str());
    RaiseFileFailure(path, err);
  };
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) fail(errno);
  if (existed) {
    // Keeps the owner where we may (a door run as root for a BBS user).
    int ignored = fchown(fd, info.st_uid, info.st_gid);
    (void)ignored;
  }
  if (fchmod(fd, mode) != 0) fail(errno);
  // Renamed while still locked: until then it is a writer's, not a leftover.
  if (rename(temp.c_str(), path.c_str()) != 0) fail(errno);
  if (close(fd) != 0 && errno != EINTR) RaiseFileFailure(path, errno);
  // The new name must survive a crash as well as the contents.
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

int RemoveTemporaryCopies(const std::string& name) {
  // Only the door's own copies, whatever has the name: never refused here.
  std::string path = LinkedPath(ResolvePath(name));
  if (ForeignLink(DirectoryOf(path))) return 0;
  return RemoveAbandonedCopies(DirectoryOf(path), LastComponent(path));
}

int OpenForAppend(const std::string& path, bool& created) {
  Refusal refusal;
  return OpenAppending(path, created, refusal);
}

void RemoveIfStillEmpty(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
    unlink(path.c_str());
}

void MakeDirectory(const std::string& name) {
  std::string path = ResolvePath(name);
  CheckDirectory(DirectoryOf(WithoutTrailingSlash(path)));
  CheckDirectory(path);
  if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(path)))
    RaiseFileFailure(path, errno);
}

bool DirectoryExists(const std::string& name) { return IsDirectory(ResolvePath(name)); }

std::vector<std::string> ListFiles(const std::string& directory) {
  std::vector<std::string> files;
  for (const DirectoryEntry& entry : ListEntries(directory))
    if (entry.regular) files.push_back(entry.name);
  return files;
}

std::vector<DirectoryEntry> ListEntries(const std::string& directory) {
  std::string dir = ResolvePath(directory);
  CheckDirectory(dir);
  std::vector<DirectoryEntry> entries;
  for (const std::string& name : DirectoryEntries(dir)) {
    struct stat info;
    bool regular = lstat(JoinPath(dir, name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    entries.push_back({.name = name, .regular = regular});
  }
  return entries;
}

bool CreateNewFile(const std::string& name, const std::string& contents) {
  std::string path = ResolvePath(name);
  int fd;
  try {
    fd = OpenOrRaise(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  } catch (const RunTimeFailure& failure) {
    if (failure.error == Error::kFileAlreadyExists) return false;
    throw;
  }
  auto fail = [&](int err) {
    close(fd);
    unlink(path.c_str());
    RaiseFileFailure(path, err);
  };
  // The umask may have left more than asked for; a secret is the owner's.
  if (fchmod(fd, 0600) != 0) fail(errno);
  try {
    WriteAllOrRaise(path, fd, contents, -1);
  } catch (const RunTimeFailure&) {
    unlink(path.c_str());
    throw;
  }
  if (fsync(fd) != 0) fail(errno);
  CloseOrRaise(path, fd);
  return true;
}

bool OwnerOnly(const std::string& name) {
  struct stat info;
  return stat(ResolvePath(name).c_str(), &info) == 0 && (info.st_mode & 077) == 0;
}

void MoveFile(const std::string& from, const std::string& to, const MoveOptions& options) {
  std::string source = ResolvePath(from);
  std::string target;
  if (options.freeName) {
    std::string given = to;
    std::replace(given.begin(), given.end(), '\\', '/');
    target = JoinPath(ResolvePath(DirectoryOf(given)), LastComponent(given));
  } else {
    target = ResolvePath(to);
  }
  CheckDirectory(DirectoryOf(source));
  CheckDirectory(DirectoryOf(target));
  if (rename(source.c_str(), target.c_str()) != 0) RaiseFileFailure(source, errno);
}

void AppendToFile(const std::string& name, const std::string& contents) {
  std::string path = ResolvePath(name);
  bool created = false;
  Refusal refusal;
  int fd = OpenAppending(path, created, refusal);
  if (fd < 0) RaiseOpenFailure(path, refusal, errno);
  try {
    WriteAllOrRaise(path, fd, contents, -1);
  } catch (const RunTimeFailure&) {
    if (created) RemoveIfStillEmpty(path);
    throw;
  }
  CloseOrRaise(path, fd);
}

std::string ReadFileBytes(const std::string& name, int64_t offset, int64_t count) {
  std::string path = ResolvePath(name);
  if (offset < 0 || count <= 0) return "";
  int fd = OpenOrRaise(path, O_RDONLY);
  std::string bytes = ReadAllOrRaise(path, fd, offset, count);
  close(fd);
  return bytes;
}

void WriteFileBytes(const std::string& name, int64_t offset, const std::string& bytes) {
  std::string path = ResolvePath(name);
  if (offset < 0) RaiseFailure(Error::kBadRecordNumber);
  int fd = OpenOrRaise(path, O_WRONLY);
  WriteAllOrRaise(path, fd, bytes, offset);
  CloseOrRaise(path, fd);
}

int LockFile(const std::string& name) {
  std::string path = ResolvePath(name);
  int fd = OpenOrRaise(path, O_RDWR | O_CREAT);
  // Another node may hold it for a while, and the work under it takes
  // time: the sysop sees the screen that asks him to stand by.
  DrawLocalTerminal();
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    RaiseFileFailure(path, err);
  }
  return fd;
}

int TryLockFile(const std::string& name) {
  std::string path = ResolvePath(name);
  int fd = OpenOrRaise(path, O_RDWR | O_CREAT);
  // The work under the lock takes time: the sysop sees the stand-by screen.
  DrawLocalTerminal();
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EINTR) continue;
    close(fd);
    if (err == EWOULDBLOCK) return -1;
    RaiseFileFailure(path, err);
  }
  return fd;
}

int LockFileWithin(const std::string& name, const LockWait& wait) {
  for (int waited = 0;; waited += wait.stepMilliseconds) {
    const int handle = TryLockFile(name);
    if (handle >= 0 || waited >= wait.seconds * 1000) return handle;
    PauseMilliseconds(wait.stepMilliseconds);
  }
}

void UnlockFile(int handle) {
  if (handle < 0) return;
  flock(handle, LOCK_UN);
  close(handle);
}

}  // namespace klinkum
