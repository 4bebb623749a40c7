/*
 * Sorts whatever went wrong, a thrown exception or an errno value, into the error numbers
 * RunTimeFailure carries. CurrentFailure takes the exception being handled and leaves
 * standard-library ones to FailureOf.
 */
#include "platform/failure.h"

#include <cerrno>
#include <new>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/system.h"

namespace klinkum {

void RaiseFailure(int16_t error, int16_t location) { throw RunTimeFailure{error, location}; }

RunTimeFailure FailureOf(const std::exception& e, int16_t location) {
  // The casts also match derived types, so std::bad_array_new_length counts as out of memory.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return {Error::kOutOfMemory, location};
  if (dynamic_cast<const std::length_error*>(&e)) return {Error::kOutOfStringSpace, location};
  if (dynamic_cast<const std::out_of_range*>(&e)) return {Error::kSubscriptOutOfRange, location};
  return {Error::kIllegalFunctionCall, location};
}

RunTimeFailure CurrentFailure(int16_t location) {
  try {
    // Rethrown so the clauses below can sort it by type; with no exception being handled this ends
    // in std::terminate.
    throw;
  } catch (const ProgramEnded&) {
    // The in-memory platform's end of the program is no failure.
    throw;
  } catch (const RunTimeFailure& failure) {
    // A location already set wins: 12 stays 12 when the caller passes 40.
    return {failure.error, failure.location == kNoLocation ? location : failure.location};
  } catch (const std::exception& e) {
    return FailureOf(e, location);
  } catch (...) {
    return {Error::kIllegalFunctionCall, location};
  }
}

int16_t ErrorNumberForErrno(int err) {
  switch (err) {
    case ENOENT: return Error::kFileNotFound;
    case ENOTDIR: return Error::kPathNotFound;
#ifdef EDQUOT
    // Not every platform defines EDQUOT; a used-up quota counts as a full disk.
    case EDQUOT:
#endif
    case ENOSPC: case EFBIG: return Error::kDiskFull;
    case EACCES: case EPERM: case EROFS: return Error::kPermissionDenied;
    case EEXIST: return Error::kFileAlreadyExists;
    case ENAMETOOLONG: case EINVAL: return Error::kBadFileName;
    case EIO: return Error::kDeviceIo;
    case ENOMEM: return Error::kOutOfMemory;
    case ENXIO: case ENODEV: return Error::kDeviceUnavailable;
    case EBADF: return Error::kBadFileNumber;
    // Any value not listed, 0 included, ends here.
    default: return Error::kPathFileAccess;
  }
}

}  // namespace klinkum
