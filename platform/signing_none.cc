// A build without a signing library: nothing is signed, nothing accepted.
#include "platform/signing.h"

namespace klinkum {

bool SigningAvailable() { return false; }

KeyPair MakeKeyPair() { return {}; }

std::string SignDetached(const std::string&, const std::string&) { return ""; }

bool VerifyDetached(const std::string&, const std::string&, const std::string&) { return false; }

void WipeSecret(std::string& secret) {
  volatile char* bytes = secret.data();
  for (size_t i = 0; i < secret.size(); i++) bytes[i] = 0;
  secret.clear();
}

}  // namespace klinkum
