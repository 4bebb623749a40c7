// What a sysop's check needs to know of a place before any call uses it:
// who owns a file or directory, its modes, what this process may do there,
// the mode new files get, and the device a COM port stands for. Nothing
// here opens, creates or changes a file.
#pragma once

#include <cstdint>
#include <string>

namespace klinkum {

struct PlaceFacts {
  bool exists = false;
  bool directory = false;
  bool link = false;            // the name itself is a symbolic link
  bool readable = false;        // by this process
  bool writable = false;
  bool searchable = false;      // a directory this process may enter
  unsigned mode = 0;            // permission bits with setgid/sticky
  std::string owner;            // user name, else the number
  std::string group;            // group name, else the number
  bool ownedByMe = false;       // owner is the user this process runs as
};

/// The facts of `path` as it stands (a link is not followed for `link`).
PlaceFacts FactsOf(const std::string& path);

/// The path from the root, links resolved; `path` itself when it is not there.
std::string AbsolutePath(const std::string& path);

/// The process's umask, read without changing it where the system allows.
unsigned CurrentUmask();

/// The user and group this process runs as, by name where there is one.
std::string ProcessUserName();
std::string ProcessGroupName();

/// Whether a user of another group (a web server) may read the file, or
/// reach the files of the directory by name.
bool OthersMayRead(const PlaceFacts& facts);

/// Whether the caller's line may be the program's standard input and
/// output (/FD); Windows BBS software hands the door a handle instead.
#ifdef _WIN32
inline constexpr bool kStandardIoLines = false;
#else
inline constexpr bool kStandardIoLines = true;
#endif

/// The device a COM port opens: $COMn, else /dev/ttyS(n-1); "COMn" on Windows.
std::string PortDevicePath(int16_t port);

}  // namespace klinkum
