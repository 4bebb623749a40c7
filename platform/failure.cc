#include "platform/failure.h"

#include <cerrno>
#include <new>
#include <stdexcept>

void RaiseFailure(int16_t error, int16_t location) { throw RunTimeFailure{error, location}; }

RunTimeFailure FailureOf(const std::exception& e, int16_t location) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return {7, location};
  if (dynamic_cast<const std::length_error*>(&e)) return {14, location};
  if (dynamic_cast<const std::out_of_range*>(&e)) return {9, location};
  return {5, location};
}

int16_t ErrorNumberForErrno(int err) {
  switch (err) {
    case ENOENT: return 53;        // File not found
    case ENOTDIR: return 76;       // Path not found
    case ENOSPC: case EDQUOT: case EFBIG: return 61;  // Disk Full
    case EACCES: case EPERM: case EROFS: return 70;  // Permission denied
    case EEXIST: return 58;        // File Already Exists
    case ENAMETOOLONG: case EINVAL: return 64;  // Bad file name
    case EIO: return 57;           // Device I/O Error
    case ENOMEM: return 7;         // Out of Memory
    case ENXIO: case ENODEV: return 68;  // Device unavailable
    case EBADF: return 52;         // Bad File Number
    default: return 75;            // Path/File access error
  }
}
