#include "platform/system.h"

#include <cstdlib>

void GetDosVersion(int16_t& major, int16_t& minor) {
  major = 5;
  minor = 0;
}

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}
