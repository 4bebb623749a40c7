/*
 * Answers each question about a path, the process or a port from the system at call time and keeps
 * no state between calls. On POSIX, FactsOf takes a snapshot that OthersMayRead later judges by
 * its mode alone, without going back to the disk. The Windows branch answers mostly with fixed
 * values.
 */
#include "platform/places.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace klinkum {

// Any failure, not only a missing name, gives back the argument as it came, so the result may
// still be relative.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path found = std::filesystem::canonical(path, error);
  return error ? path : found.string();
}

#ifndef _WIN32

namespace {

std::string UserNameOf(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

std::string GroupNameOf(gid_t gid) {
  const group* entry = getgrgid(gid);
  return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

}  // namespace

PlaceFacts FactsOf(const std::string& path) {
  PlaceFacts facts;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return facts;
  facts.link = S_ISLNK(info.st_mode);
  // A link with no reachable target returns with link set and exists false; otherwise info now
  // describes the target, whose mode and owner are reported below.
  if (facts.link && stat(path.c_str(), &info) != 0) return facts;
  facts.exists = true;
  facts.directory = S_ISDIR(info.st_mode);
  facts.mode = info.st_mode & 07777;
  facts.owner = UserNameOf(info.st_uid);
  facts.group = GroupNameOf(info.st_gid);
  facts.ownedByMe = info.st_uid == geteuid();
  facts.readable = access(path.c_str(), R_OK) == 0;
  facts.writable = access(path.c_str(), W_OK) == 0;
  facts.searchable = facts.directory && access(path.c_str(), X_OK) == 0;
  return facts;
}

unsigned CurrentUmask() {
  // Linux shows it; setting it back at once is the fallback elsewhere.
  std::ifstream status("/proc/self/status");
  std::string line;
  // For "Umask:", a tab and "0022", strtoul skips the tab and base 8 gives 022, decimal 18.
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

std::string ProcessUserName() { return UserNameOf(geteuid()); }
std::string ProcessGroupName() { return GroupNameOf(getegid()); }

// Looks only at the bits for others: a file of 0640 gives false, a directory of 0711 true.
bool OthersMayRead(const PlaceFacts& facts) {
  return (facts.mode & (facts.directory ? 01 : 04)) != 0;
}

std::string PortDevicePath(int16_t port) {
  const std::string variable = "COM" + std::to_string(port);
  // A variable set but empty counts as unset, so port 1 then gives /dev/ttyS0.
  if (const char* named = std::getenv(variable.c_str()); named != nullptr && *named != '\0') return named;
  return "/dev/ttyS" + std::to_string(port - 1);
}

#else

PlaceFacts FactsOf(const std::string& path) {
  PlaceFacts facts;
  std::ifstream probe(path);
  facts.exists = probe.good();
  facts.readable = facts.exists;
  facts.writable = facts.exists;
  return facts;
}

unsigned CurrentUmask() { return 0; }
std::string ProcessUserName() { return ""; }
std::string ProcessGroupName() { return ""; }
bool OthersMayRead(const PlaceFacts&) { return true; }
std::string PortDevicePath(int16_t port) { return "COM" + std::to_string(port); }

#endif

}  // namespace klinkum
