// The sealed session file and the primitives under it.
#include "account/AccountError.h"
#include "account/Crypto.h"
#include "account/SessionFile.h"
#include "backend/MemoryKeyHolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Account;

namespace {

// Spaces and colons are dropped before decoding, so a vector may be written in groups: "07 00",
// "07:00" and "0700" all give the same two bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', "").replace(':', ""));
}

// A file that cannot be opened, is not JSON or holds something other than an object comes back as
// an empty object, so a failed read shows up in the caller as missing fields.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// QVERIFY returns from this helper only: the test is marked as failed, yet the caller's next lines
// still run. The folder must exist already. The bytes are handed to the system when `file` goes
// out of scope.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray field(const QJsonObject &object, const char *key)
{
    return QByteArray::fromBase64(object.value(QLatin1String(key)).toString().toLatin1());
}

} // namespace

class SessionFileTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. It only works out the path; the folder is left for
    // write() to make. Because cleanup() deletes that folder again, tests start without a session
    // file although they share `dir`.
    void init()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("Plenwick/session"));
    }
    void cleanup() { QDir(dir.path() + QStringLiteral("/Plenwick")).removeRecursively(); }

    void hkdfKnownAnswers();
    void chachaPolyKnownAnswer();
    void keyAgreementIsSymmetric();

    void roundTripWithItsFileForm();
    void everyWriteUsesNewKeys();
    void anotherHolderReadsNothing();
    void damagedFilesReadAsAbsent_data();
    void damagedFilesReadAsAbsent();
    void failedWritesLeaveTheOldFile();
    void removeNeverFails();
    void noHardwareHolderHere();

private:
    QTemporaryDir dir;
    QString path;
};

void SessionFileTest::hkdfKnownAnswers()
{
    // RFC 5869, test cases 1 and 3 (the second with empty salt and info, as the sealed file uses).
    const QByteArray ikm(22, '\x0b');
    // 42 bytes are more than one SHA-256 output of 32, so the expansion has to run twice and keep
    // 10 bytes of the second block.
    QCOMPARE(Crypto::hkdfSha256(ikm, hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42),
             hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"));
    QCOMPARE(Crypto::hkdfSha256(ikm, {}, {}, 42),
             hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"));
}

void SessionFileTest::chachaPolyKnownAnswer()
{
    // RFC 8439, section 2.8.2.
    const QByteArray key = hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const QByteArray nonce = hex("070000004041424344454647");
    const QByteArray aad = hex("50515253c0c1c2c3c4c5c6c7");
    const QByteArray plaintext("Ladies and Gentlemen of the class of '99: If I could offer you only one tip for "
                               "the future, sunscreen would be it.");
    const QByteArray cipher = hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca96712"
                                  "82fafb69da92728b1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58"
                                  "fab324e4fad675945585808b4831d7bc3ff4def08e4b7a9de576d26586cec64b6116");
    const QByteArray tag = hex("1ae10b594f09e26a7e902ecbd0600691");
    const auto sealed = Crypto::seal(key, plaintext, nonce, aad);
    QVERIFY(sealed);
    // The sealed form is nonce, ciphertext and tag in one array: 12 + 114 + 16 = 142 bytes here.
    QCOMPARE(*sealed, nonce + cipher + tag);
    QCOMPARE(Crypto::open(key, *sealed, aad), plaintext);
    QByteArray altered = *sealed;
    // Byte 20 lies behind the 12-byte nonce, so the flipped bit is in the ciphertext and the tag
    // no longer fits.
    altered[20] = char(altered[20] ^ 1);
    QVERIFY(!Crypto::open(key, altered, aad));
    QVERIFY(!Crypto::open(key, *sealed, {}));
    // Nonce and tag alone take 28 bytes, so 27 cannot be a sealed text, not even an empty one.
    QVERIFY(!Crypto::open(key, sealed->left(27)));
}

void SessionFileTest::keyAgreementIsSymmetric()
{
    const auto a = Crypto::P256Key::generate();
    const auto b = Crypto::P256Key::generate();
    QVERIFY(a && b);
    QCOMPARE(a->publicRaw().size(), 64);
    const auto ab = a->agree(b->publicRaw());
    QVERIFY(ab);
    QCOMPARE(ab->size(), 32);
    QCOMPARE(b->agree(a->publicRaw()), ab);
    QByteArray offCurve = b->publicRaw();
    // Flipping the last bit changes one coordinate and leaves the other, so the pair is no longer
    // a point of the curve and agree() has to refuse it.
    offCurve[63] = char(offCurve[63] ^ 1);
    QVERIFY(!a->agree(offCurve));
    QVERIFY(!a->agree(QByteArray(64, '\0')));
    QVERIFY(!a->agree(b->publicRaw().left(63)));
}

void SessionFileTest::roundTripWithItsFileForm()
{
    StandIn::MemoryKeyHolder holder;
    const SessionFile file(path, &holder);
    const QByteArray plaintext = R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"email":"e"})";
    file.write(plaintext); // the folder is made on the way
    QCOMPARE(file.read(), plaintext);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask cuts off the file type bits; what remains must be read and write for the owner
    // alone.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    const QJsonObject sealed = readJson(path);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order
    // they were inserted in.
    QCOMPARE(sealed.keys(), (QStringList{"box", "key", "peer"}));
    QCOMPARE(field(sealed, "peer").size(), 64);
    // The 64 bytes of plaintext give a box of 12 + 64 + 16 = 92 bytes.
    QCOMPARE(field(sealed, "box").size(), 12 + plaintext.size() + 16);
    // Nothing of the plaintext is readable in the file.
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains("refreshToken"));
}

void SessionFileTest::everyWriteUsesNewKeys()
{
    StandIn::MemoryKeyHolder holder;
    const SessionFile file(path, &holder);
    file.write("same bytes");
    const QJsonObject first = readJson(path);
    file.write("same bytes");
    const QJsonObject second = readJson(path);
    for (const char *key : {"key", "peer", "box"})
        QVERIFY2(first.value(QLatin1String(key)) != second.value(QLatin1String(key)), key);
    // Hidden files are listed too, so a temporary left beside the session after two writes would
    // fail this.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"session"});
    QCOMPARE(file.read(), QByteArray("same bytes"));
}

void SessionFileTest::anotherHolderReadsNothing()
{
    StandIn::MemoryKeyHolder here, elsewhere;
    SessionFile(path, &here).write("secret");
    // `elsewhere` has made no key, so its agree() finds nothing for any blob. The read must then
    // come back absent instead of throwing, and the next line shows that it left the file as it
    // was.
    QCOMPARE(SessionFile(path, &elsewhere).read(), std::nullopt);
    QCOMPARE(SessionFile(path, &here).read(), QByteArray("secret"));
}

// The numbers select the cases of the switch in damagedFilesReadAsAbsent(). A new row needs its
// own case: without one the file stays intact, read() succeeds and the row fails.
void SessionFileTest::damagedFilesReadAsAbsent_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("box altered") << 0;
    QTest::newRow("peer altered") << 1;
    QTest::newRow("box of 27 bytes") << 2;
    QTest::newRow("key missing") << 3;
    QTest::newRow("box not base64") << 4;
    QTest::newRow("empty file") << 5;
    QTest::newRow("not json") << 6;
    QTest::newRow("json array") << 7;
    QTest::newRow("no file") << 8;
    QTest::newRow("peer of another key") << 9;
}

void SessionFileTest::damagedFilesReadAsAbsent()
{
    QFETCH(int, damage);
    StandIn::MemoryKeyHolder holder;
    const SessionFile file(path, &holder);
    file.write("the session");
    QJsonObject sealed = readJson(path);
    // Replaces one field and rewrites the file, so the other fields stay valid and the damage is
    // confined to that one.
    const auto put = [&](const char *key, const QByteArray &bytes) {
        sealed.insert(QLatin1String(key), QString::fromLatin1(bytes.toBase64()));
        writeRaw(path, QJsonDocument(sealed).toJson());
    };
    const auto flipped = [&](const char *key, int at) {
        QByteArray bytes = field(sealed, key);
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    switch (damage) {
    // Index 14 is the third ciphertext byte, behind the 12 bytes of the nonce.
    case 0: put("box", flipped("box", 14)); break;
    case 1: put("peer", flipped("peer", 5)); break;
    case 2: put("box", field(sealed, "box").left(27)); break;
    case 3: sealed.remove("key"); writeRaw(path, QJsonDocument(sealed).toJson()); break;
    case 4: sealed.insert("box", "%%%not base64%%%"); writeRaw(path, QJsonDocument(sealed).toJson()); break;
    case 5: writeRaw(path, {}); break;
    case 6: writeRaw(path, "session"); break;
    case 7: writeRaw(path, "[]"); break;
    case 8: QFile::remove(path); break;
    // Unlike the flipped peer, this is a valid point: the agreement succeeds but gives another
    // secret, so the box itself has to refuse to open.
    case 9: put("peer", Crypto::P256Key::generate()->publicRaw()); break;
    }
    QCOMPARE(file.read(), std::nullopt);
}

void SessionFileTest::failedWritesLeaveTheOldFile()
{
    StandIn::MemoryKeyHolder holder;
    const SessionFile file(path, &holder);
    file.write("old");
    // A temporary left by an earlier failure goes away with the next write.
    writeRaw(path + QStringLiteral(".new"), "leftover");
    // makeKey() now returns nothing, so the write fails for want of a key while a good file is in
    // place.
    holder.refuse = true;
    QVERIFY_THROWS_EXCEPTION(FileError, file.write("new"));
    QCOMPARE(file.read(), QByteArray("old"));
    holder.refuse = false;
    file.write("new");
    QVERIFY(!QFile::exists(path + QStringLiteral(".new")));

    // A folder that cannot be made: a plain file stands where it should be.
    writeRaw(dir.filePath(QStringLiteral("Plenwick/blocked")), "a file");
    const SessionFile blocked(dir.filePath(QStringLiteral("Plenwick/blocked/session")), &holder);
    QVERIFY_THROWS_EXCEPTION(FileError, blocked.write("x"));
    QVERIFY(!QFile::exists(blocked.path()));
}

void SessionFileTest::removeNeverFails()
{
    StandIn::MemoryKeyHolder holder;
    const SessionFile file(path, &holder);
    file.remove(); // missing: nothing happens
    file.write("x");
    file.remove();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(file.read(), std::nullopt);
}

void SessionFileTest::noHardwareHolderHere()
{
    QVERIFY(!SessionFile::available());
    // No holder is passed, so this takes the default one, which is not available here: writing
    // throws and leaves no file, while reading reports absence.
    const SessionFile file(path);
    QVERIFY_THROWS_EXCEPTION(FileError, file.write("x"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(file.read(), std::nullopt);
}

QTEST_GUILESS_MAIN(SessionFileTest)
#include "tst_session_file.moc"
