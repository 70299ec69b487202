/*
 * Wraps OpenSSL's EVP calls for hashing, random bytes, key derivation, authenticated encryption
 * and P-256 key agreement, and reports failure as an empty or absent result instead of an
 * exception. seal() and open() mirror each other: the first joins nonce, ciphertext and tag, and
 * the second cuts them apart at the same offsets. Two parties exchange publicRaw() and each call
 * agree() to reach the same secret, which hkdfSha256() can turn into the 32-byte key that sealing
 * needs. Calls share no buffers or contexts, but copies of a P256Key share one underlying key.
 */
#include "account/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace Account::Crypto {

namespace {

// Frees the context on every early return of seal() and open(). It must not be copied, since both
// copies would free the same pointer.
struct CipherCtx {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// Takes over the caller's single reference, so the raw pointer must not be freed separately
// afterwards.
std::shared_ptr<EVP_PKEY> own(EVP_PKEY *key)
{
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

auto *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// The non-const data() detaches first, so OpenSSL writes into this array's own buffer and not into
// one shared with a copy.
auto *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

// Builds a public P-256 key from X||Y; null when the point is not on the curve.
std::shared_ptr<EVP_PKEY> publicKey(const QByteArray &raw)
{
    if (raw.size() != 64)
        return {};
    // The byte 0x04 marks an uncompressed point, which makes 65 bytes of the 64 given.
    QByteArray point = QByteArray(1, '\x04') + raw;
    char group[] = "prime256v1";
    // The parameters only point at group and point, so both must stay alive and unchanged until
    // EVP_PKEY_fromdata has run.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point.data(), size_t(point.size())),
        OSSL_PARAM_construct_end(),
    };
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    if (!ctx)
        return {};
    EVP_PKEY *key = nullptr;
    const bool made = EVP_PKEY_fromdata_init(ctx) == 1
        && EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!made)
        return {};
    // Ownership is taken before the check, so a key that fails it is still freed.
    auto owned = own(key);
    EVP_PKEY_CTX *check = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    const bool valid = check && EVP_PKEY_public_check(check) == 1;
    EVP_PKEY_CTX_free(check);
    return valid ? owned : nullptr;
}

} // namespace

QByteArray sha256(const QByteArray &data)
{
    QByteArray out(32, '\0');
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), bytes(out), &length, EVP_sha256(), nullptr) != 1)
        return {};
    return out;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    // A count of zero gives an empty array without asking the generator, so only for a positive
    // count does empty mean failure.
    if (count > 0 && RAND_bytes(bytes(out), count) != 1)
        return {};
    return out;
}

std::optional<QByteArray> hkdfSha256(const QByteArray &secret, const QByteArray &salt,
                                     const QByteArray &info, int length)
{
    EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf)
        return std::nullopt;
    EVP_KDF_CTX *ctx = EVP_KDF_CTX_new(kdf);
    // The context holds its own reference to the algorithm, which is why this one can go before
    // the context is used.
    EVP_KDF_free(kdf);
    if (!ctx)
        return std::nullopt;
    // The parameter constructors want writable pointers, so they get copies; these have to outlive
    // the derivation.
    QByteArray s = secret, a = salt, i = info;
    char digest[] = "SHA256";
    // Room for digest, key, salt, info and the end mark. Without a salt only four are filled, and
    // n keeps the end mark directly behind the last one.
    OSSL_PARAM params[5];
    int n = 0;
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, s.data(), size_t(s.size()));
    // An empty salt is the RFC's default (a string of zeros), which HMAC gives for no key at all.
    if (!a.isEmpty())
        params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, a.data(), size_t(a.size()));
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, i.data(), size_t(i.size()));
    params[n] = OSSL_PARAM_construct_end();
    QByteArray out(length, '\0');
    // HKDF with SHA-256 yields at most 255 * 32 = 8160 bytes; a longer request fails here and
    // returns nothing.
    const bool ok = EVP_KDF_derive(ctx, bytes(out), size_t(length), params) == 1;
    EVP_KDF_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return out;
}

// The result is 28 bytes longer than the plaintext: 100 bytes give 128, and an empty plaintext
// gives 28. The same aad must be handed to open(), as it is not part of the result.
std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &plaintext,
                               const QByteArray &givenNonce, const QByteArray &aad)
{
    if (key.size() != 32)
        return std::nullopt;
    // A nonce passed in must never have been used with this key before, because reuse breaks both
    // secrecy and authenticity. If the random source fails, the nonce is empty and the size test
    // below stops the call.
    const QByteArray nonce = givenNonce.isEmpty() ? randomBytes(nonceSize) : givenNonce;
    if (nonce.size() != nonceSize)
        return std::nullopt;
    CipherCtx c;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce read.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    int length = 0;
    // A null output marks the bytes as additional data, which the tag covers but which is not
    // encrypted. It has to come before the plaintext.
    if (!aad.isEmpty() && EVP_EncryptUpdate(c.ctx, nullptr, &length, bytes(aad), int(aad.size())) != 1)
        return std::nullopt;
    QByteArray cipher(plaintext.size(), '\0');
    if (!plaintext.isEmpty()
        && EVP_EncryptUpdate(c.ctx, bytes(cipher), &length, bytes(plaintext), int(plaintext.size())) != 1)
        return std::nullopt;
    unsigned char tail[16];
    // The ciphertext is as long as the plaintext, so nothing is left to write into tail; this call
    // completes the tag, which can be fetched only afterwards.
    if (EVP_EncryptFinal_ex(c.ctx, tail, &length) != 1)
        return std::nullopt;
    QByteArray tag(tagSize, '\0');
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_GET_TAG, tagSize, tag.data()) != 1)
        return std::nullopt;
    return nonce + cipher + tag;
}

std::optional<QByteArray> open(const QByteArray &key, const QByteArray &combined, const QByteArray &aad)
{
    // The smallest acceptable box is 12 + 16 = 28 bytes, which is a sealed empty plaintext.
    if (key.size() != 32 || combined.size() < nonceSize + tagSize)
        return std::nullopt;
    const QByteArray nonce = combined.left(nonceSize);
    const QByteArray cipher = combined.mid(nonceSize, combined.size() - nonceSize - tagSize);
    QByteArray tag = combined.right(tagSize);
    CipherCtx c;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    int length = 0;
    if (!aad.isEmpty() && EVP_DecryptUpdate(c.ctx, nullptr, &length, bytes(aad), int(aad.size())) != 1)
        return std::nullopt;
    QByteArray plain(cipher.size(), '\0');
    if (!cipher.isEmpty()
        && EVP_DecryptUpdate(c.ctx, bytes(plain), &length, bytes(cipher), int(cipher.size())) != 1)
        return std::nullopt;
    // The expected tag must be in place before the final call, which compares it with the computed
    // one. Until that succeeds, plain holds unverified bytes and must not leave this function.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_TAG, tagSize, tag.data()) != 1)
        return std::nullopt;
    unsigned char tail[16];
    if (EVP_DecryptFinal_ex(c.ctx, tail, &length) != 1)
        return std::nullopt;
    return plain;
}

std::optional<P256Key> P256Key::generate()
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!key)
        return std::nullopt;
    return P256Key(own(key));
}

QByteArray P256Key::publicRaw() const
{
    unsigned char point[65];
    size_t length = 0;
    // Only the uncompressed form is accepted: one prefix byte plus 64. Dropping the prefix gives
    // exactly what agree() takes on the other side.
    if (EVP_PKEY_get_octet_string_param(m_key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length) != 1
        || length != 65 || point[0] != 0x04)
        return {};
    return QByteArray(reinterpret_cast<const char *>(point + 1), 64);
}

// Returns the raw X coordinate of the shared point, 32 bytes. It is not evenly distributed, so it
// belongs in hkdfSha256() before serving as a key.
std::optional<QByteArray> P256Key::agree(const QByteArray &peerRaw) const
{
    auto peer = publicKey(peerRaw);
    if (!peer)
        return std::nullopt;
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, m_key.get(), nullptr);
    if (!ctx)
        return std::nullopt;
    size_t length = 0;
    QByteArray secret;
    // The call with a null buffer only asks for the space needed. The second call may report a
    // shorter length, hence the second resize.
    bool ok = EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_derive_set_peer(ctx, peer.get()) == 1
        && EVP_PKEY_derive(ctx, nullptr, &length) == 1;
    if (ok) {
        secret.resize(qsizetype(length));
        ok = EVP_PKEY_derive(ctx, bytes(secret), &length) == 1;
        secret.resize(qsizetype(length));
    }
    EVP_PKEY_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return secret;
}

} // namespace Account::Crypto
