/*
 * Seals bytes into a small JSON file and opens them again through a key holder. write makes a held
 * key and a one-time peer key, agrees on a secret and stores the held key's blob, the peer's
 * public half and the sealed box; read repeats the agreement from the other side. Failures differ
 * by direction: write throws, read returns nothing.
 */
#include "account/SessionFile.h"

#include "account/AccountError.h"
#include "account/Crypto.h"

#include "platform/Files.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace Account {

namespace {

// The HKDF info label; writing and reading must use the same one.
const QByteArray label = QByteArrayLiteral("Plenwick session file v1");

// Shared by write and read, which must derive the same 32 bytes. A changed label or length makes
// existing files unreadable.
std::optional<QByteArray> sealingKey(const QByteArray &sharedSecret)
{
    return Crypto::hkdfSha256(sharedSecret, {}, label, 32);
}

std::optional<QByteArray> base64Field(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString())
        return std::nullopt;
    // Decoding is strict, so a stray character makes the field absent instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

KeyHolder *KeyHolder::hardware()
{
    // No hardware key store on this platform: the account store keeps the session in the keychain.
    return nullptr;
}

SessionFile::SessionFile(QString path, KeyHolder *holder) : m_path(std::move(path)), m_holder(holder) {}

bool SessionFile::available()
{
    return KeyHolder::hardware() != nullptr;
}

void SessionFile::write(const QByteArray &plaintext) const
{
    if (!m_holder)
        throw FileError(QStringLiteral("This computer has no secure key store for the sign-in."));
    const auto held = m_holder->makeKey();
    if (!held)
        throw FileError(QStringLiteral("The secure key store could not make a key."));
    const auto peer = Crypto::P256Key::generate();
    if (!peer)
        throw FileError(QStringLiteral("A key for the sign-in could not be made."));
    // The one-time private key is used here and never stored. Reading needs only its public half,
    // because the holder's agreement with it gives the same secret.
    const auto secret = peer->agree(held->publicRaw);
    const auto key = secret ? sealingKey(*secret) : std::nullopt;
    const auto box = key ? Crypto::seal(*key, plaintext) : std::nullopt;
    if (!box)
        throw FileError(QStringLiteral("The sign-in could not be sealed."));
    const QJsonObject sealed{
        {QStringLiteral("key"), QString::fromLatin1(held->blob.toBase64())},
        {QStringLiteral("peer"), QString::fromLatin1(peer->publicRaw().toBase64())},
        {QStringLiteral("box"), QString::fromLatin1(box->toBase64())},
    };
    // A temporary left behind by an older failed write goes first.
    QFile::remove(m_path + QStringLiteral(".new"));
    // A value returned here is the error text, so entering the branch means the write failed.
    if (const auto error = Platform::writeWholeFile(m_path, QJsonDocument(sealed).toJson(QJsonDocument::Compact),
                                                    Platform::FileMode::OwnerOnly))
        throw FileError(*error);
}

std::optional<QByteArray> SessionFile::read() const
{
    if (!m_holder)
        return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray json = file.readAll();
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const auto blob = base64Field(object, "key");
    const auto peer = base64Field(object, "peer");
    const auto box = base64Field(object, "box");
    // The box must have room for at least a nonce and a tag. Sealed empty data is exactly that
    // long, hence the comparison is "smaller than".
    if (!blob || !peer || !box || box->size() < Crypto::nonceSize + Crypto::tagSize)
        return std::nullopt;
    const auto secret = m_holder->agree(*blob, *peer);
    if (!secret)
        return std::nullopt;
    const auto key = sealingKey(*secret);
    if (!key)
        return std::nullopt;
    return Crypto::open(*key, *box);
}

void SessionFile::remove() const
{
    QFile::remove(m_path);
}

} // namespace Account
