/*
 * Appends a line by opening the log, taking a shared lock, checking the name still leads to that
 * file, writing, and rotating if the bound is passed. Each attempt opens its own descriptor, and
 * closing it ends the lock on every path.
 */
#include "platform/log_file.h"

#include <cerrno>

#include "platform/file_calls.h"
#include "platform/files.h"

namespace klinkum {

namespace {

bool Lock(int fd, int how) {
  while (flock(fd, how) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// True when `fd` is still the file that `path` names.
bool StillNamed(int fd, const std::string& path) {
  // Device and inode together identify a file; a missing path counts as moved on.
  struct stat open = {}, named = {};
  return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

bool WriteOnce(int fd, const std::string& line) {
  ssize_t n;
  do {
    n = write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  // A short write is a failure: sending the rest separately could let another node's line in
  // between.
  return n == static_cast<ssize_t>(line.size());
}

void RotateIfPast(int fd, const std::string& path, int64_t keepBytes) {
  struct stat now = {};
  // Checked before asking for the exclusive lock, so ordinary appends don't wait for other
  // writers.
  if (fstat(fd, &now) != 0 || now.st_size <= keepBytes) return;
  // Another node may have rotated between our write and this lock.
  if (!Lock(fd, LOCK_EX) || !StillNamed(fd, path)) return;
  // Measured again under the exclusive lock; a size equal to keepBytes still stays.
  if (fstat(fd, &now) == 0 && now.st_size > keepBytes) rename(path.c_str(), (path + ".1").c_str());
}

bool AppendOnce(const std::string& name, const std::string& line,
                const LogAppendOptions& options) {
  std::string path;
  try {
    path = ResolvePath(name);
  } catch (...) {
    return false;
  }
  // A rotation may move the name on between open and lock: a few tries.
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool created = false;
    const int fd = OpenForAppend(path, created);
    if (fd < 0) return false;
    if (!Lock(fd, LOCK_SH)) {
      close(fd);
      return false;
    }
    // The lock is on a file already renamed away; opening again reaches or creates the current
    // one.
    if (!StillNamed(fd, path)) {
      close(fd);
      continue;
    }
    const bool written = WriteOnce(fd, line);
    if (written) RotateIfPast(fd, path, options.keepBytes);
    if (!written && created) RemoveIfStillEmpty(path);
    close(fd);  // releases the lock
    return written;
  }
  return false;
}

}  // namespace

bool AppendLogLine(const std::string& name, const std::string& line,
                   const LogAppendOptions& options) {
  if (AppendOnce(name, line, options)) return true;
  const std::string told = name + " not writable: " + line;
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, told.data(), told.size());
  return false;
}

}  // namespace klinkum
