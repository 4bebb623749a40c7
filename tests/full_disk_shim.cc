// Preloaded into the real program by the full-disk tests: every write to a
// regular file other than the standard descriptors fails with ENOSPC, as
// on a file system with no block left. Creating files still works, as it
// does while inodes remain. Nothing of it is in the program itself.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

template <class Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

bool OnTheFullDisk(int fd) {
  struct stat info;
  return fd > 2 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// True, with errno set, for a write the full disk refuses.
bool Refused(int fd, size_t count) {
  if (count == 0 || !OnTheFullDisk(fd)) return false;
  errno = ENOSPC;
  return true;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return Refused(fd, count) ? -1 : real(fd, bytes, count);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return Refused(fd, count) ? -1 : real(fd, bytes, count, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return Refused(fd, count) ? -1 : real(fd, bytes, count, offset);
}

}  // extern "C"
