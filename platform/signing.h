// Detached Ed25519 signatures for the league's packets.
//
// Keys and signatures are plain byte strings (32-byte public key, 64-byte
// secret key, 64-byte signature). A build without a signing library has
// SigningAvailable() false; its other calls then make and accept nothing.
#pragma once

#include <string>

namespace klinkum {

inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kSecretKeyBytes = 64;
inline constexpr size_t kSignatureBytes = 64;

/// Whether this build can sign and check signatures.
bool SigningAvailable();

struct KeyPair {
  std::string publicKey;
  std::string secretKey;
};

/// A fresh key pair from the system's random source; empty keys when the
/// build cannot sign.
KeyPair MakeKeyPair();

/// The detached signature of `message`; empty when the key is not a secret
/// key or the build cannot sign.
std::string SignDetached(const std::string& message, const std::string& secretKey);

/// True only when `signature` is the signature of `message` by the holder of
/// `publicKey`.
bool VerifyDetached(const std::string& message, const std::string& signature,
                    const std::string& publicKey);

/// Overwrites the bytes of a secret before it goes.
void WipeSecret(std::string& secret);

}  // namespace klinkum
