// Signatures by libsodium.
#include <sodium.h>

#include "platform/signing.h"

namespace klinkum {

namespace {

// sodium_init returns 0 the first time, 1 if the library was already set up and -1 on failure, so
// both 0 and 1 count as ready. The static keeps the first answer: a failure is not retried.
bool Ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

bool SigningAvailable() { return Ready(); }

KeyPair MakeKeyPair() {
  if (!Ready()) return {};
  // Sized beforehand, since libsodium writes both keys through bare pointers.
  KeyPair pair{std::string(crypto_sign_PUBLICKEYBYTES, '\0'),
               std::string(crypto_sign_SECRETKEYBYTES, '\0')};
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                      reinterpret_cast<unsigned char*>(pair.secretKey.data()));
  return pair;
}

std::string SignDetached(const std::string& message, const std::string& secretKey) {
  // libsodium takes the key without a length, so a shorter string would be read past its end; a
  // 32-byte public key passed here yields "".
  if (!Ready() || secretKey.size() != crypto_sign_SECRETKEYBYTES) return "";
  std::string signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(secretKey.data()));
  return signature;
}

bool VerifyDetached(const std::string& message, const std::string& signature,
                    const std::string& publicKey) {
  if (!Ready() || signature.size() != crypto_sign_BYTES ||
      publicKey.size() != crypto_sign_PUBLICKEYBYTES)
    return false;
  // Zero means the signature matches, -1 that it does not.
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(),
                                     reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

void WipeSecret(std::string& secret) {
  // Wiped before clear(), which sets the size to 0 but can leave the old bytes in memory.
  if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace klinkum
