#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// The few primitives the account package needs, over OpenSSL's libcrypto.
namespace Account::Crypto {

QByteArray sha256(const QByteArray &data);

// Bytes from the system's cryptographically secure source; empty only if that source fails.
QByteArray randomBytes(int count);

// HKDF with SHA-256 (RFC 5869); absent when the library refuses the input.
std::optional<QByteArray> hkdfSha256(const QByteArray &secret, const QByteArray &salt,
                                     const QByteArray &info, int length);

// ChaCha20-Poly1305 (RFC 8439) in combined form: 12-byte nonce, ciphertext, 16-byte tag.
// An empty nonce means a fresh random one.
std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &plaintext,
                               const QByteArray &nonce = {}, const QByteArray &aad = {});
// Absent when the box is shorter than nonce and tag, altered, or sealed under another key.
std::optional<QByteArray> open(const QByteArray &key, const QByteArray &combined,
                               const QByteArray &aad = {});

inline constexpr int nonceSize = 12;
inline constexpr int tagSize = 16;

// A P-256 key-agreement key held in memory.
class P256Key {
public:
    // A fresh random key; absent if the library fails.
    static std::optional<P256Key> generate();

    // The public key as X and Y, 32 bytes each, big-endian, without the prefix byte.
    QByteArray publicRaw() const;
    // ECDH with a peer's 64-byte public key; absent when that is not a point of the curve.
    std::optional<QByteArray> agree(const QByteArray &peerRaw) const;

private:
    explicit P256Key(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> m_key;
};

} // namespace Account::Crypto
