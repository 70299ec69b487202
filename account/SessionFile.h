#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Account {

// Holds P-256 key-agreement keys that cannot leave it: a key is stored elsewhere only as an opaque
// blob that this holder alone can use again.
class KeyHolder {
public:
    struct NewKey {
        QByteArray blob;      // opaque; usable only by the holder that made it
        QByteArray publicRaw; // 64 bytes, X and Y, big-endian
    };

    virtual ~KeyHolder() = default;
    // A new key; absent when the holder cannot make one.
    virtual std::optional<NewKey> makeKey() = 0;
    // ECDH of the key behind `blob` with a peer's 64-byte public key; absent when the blob is not
    // one of this holder's keys or the peer is not a point of the curve.
    virtual std::optional<QByteArray> agree(const QByteArray &blob, const QByteArray &peerRaw) = 0;

    // The computer's hardware key store, or null where it has none (on Linux there is none).
    static KeyHolder *hardware();
};

// A small file holding bytes sealed with a key that only one key holder can re-create: a one-time
// software key agrees with a new held key (ECDH), HKDF-SHA256 makes the ChaCha20-Poly1305 key.
// The file is one JSON object {"key", "peer", "box"} of Base64 texts, mode 0600, replaced in one step.
class SessionFile {
public:
    // `holder` defaults to the hardware one; tests pass one of their own.
    explicit SessionFile(QString path, KeyHolder *holder = KeyHolder::hardware());

    // Whether this computer can hold the key (a hardware key store exists).
    static bool available();

    const QString &path() const { return m_path; }

    // Seals the bytes and replaces the file; throws FileError, leaving an existing file untouched.
    void write(const QByteArray &plaintext) const;
    // The plaintext, or absent on any failure (missing, damaged, sealed by another holder).
    std::optional<QByteArray> read() const;
    // Removes the file; a missing file is no failure.
    void remove() const;

private:
    QString m_path;
    KeyHolder *m_holder;
};

} // namespace Account
