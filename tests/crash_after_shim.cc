// Preloaded into the real program by the crash tests: it counts the calls
// that make up a file replacement (creating the temporary file, syncing,
// renaming) and kills the process with SIGKILL right after call number
// $CRASH_AFTER_CALLS, as a power cut or kill -9 would at that moment.
// Nothing of it is in the program itself.
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>


namespace {

long CallsLeft() {
  static long left = [] {
    const char* text = getenv("CRASH_AFTER_CALLS");
    return text ? atol(text) : -1;
  }();
  return left;
}

template <class Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void Counted() {
  static long done = 0;
  if (CallsLeft() > 0 && ++done == CallsLeft()) kill(getpid(), SIGKILL);
}

}  // namespace

extern "C" {

int mkostemp(char* pattern, int flags) {
  static auto real = Next<int (*)(char*, int)>("mkostemp");
  int fd = real(pattern, flags);
  Counted();
  return fd;
}

int mkostemp64(char* pattern, int flags) {
  static auto real = Next<int (*)(char*, int)>("mkostemp64");
  int fd = real(pattern, flags);
  Counted();
  return fd;
}

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  int result = real(fd);
  Counted();
  return result;
}

int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  int result = real(from, to);
  Counted();
  return result;
}

}  // extern "C"
