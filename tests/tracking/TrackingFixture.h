#pragma once

#include "tracking/Instant.h"
#include "tracking/Verdict.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/MemoryLog.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

// Shared by the tracking tests: a zone with daylight saving, instants in it, and file helpers.
namespace TrackingFixture {

inline QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

// A local wall-clock time in Berlin (or the given zone), with an optional fraction of a second.
inline Tracking::Instant at(int year, int month, int day, int hour, int minute, double second = 0,
                            const QTimeZone &zone = berlin())
{
    const QDateTime local(QDate(year, month, day), QTime(hour, minute, int(second)), zone);
    return Tracking::Instant::fromDateTime(local) + (second - int(second));
}

// An instant on a given UTC time.
inline Tracking::Instant utc(int year, int month, int day, int hour, int minute, double second = 0)
{
    return at(year, month, day, hour, minute, second, QTimeZone::utc());
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// The permission bits of a file or folder; -1 when there is none.
inline int unixMode(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    const QFileDevice::Permissions p = info.permissions();
    int mode = 0;
    const std::pair<QFileDevice::Permission, int> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 040},  {QFileDevice::WriteGroup, 020},  {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},   {QFileDevice::ExeOther, 01}};
    for (const auto &[bit, value] : bits)
        mode |= p.testFlag(bit) ? value : 0;
    return mode;
}

// Saving into a data folder that exists already, open to all (0755), over a file of the usual
// 0644: the file comes out owner-only either way. `save` writes the file at `path`.
template <typename Save>
void checkOwnerOnly(const QString &folder, const QString &path, Save save)
{
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QVERIFY(!save());
    QCOMPARE(unixMode(path), 0600);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther));
    QVERIFY(!save());
    QCOMPARE(unixMode(path), 0600);
    QCOMPARE(unixMode(folder), 0755);
}

// The log line of a file that did not decode and was set aside under `asideName`.
inline QString setAsideLine(const QString &path, const QString &asideName)
{
    return QStringLiteral("The file %1 could not be decoded; set aside as %2").arg(path, asideName);
}

// Files in a folder other than `except`, sorted.
inline QStringList otherFiles(const QString &folder, const QString &except)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(except);
    return names;
}

// The application-support folder of one tracking file, with the clock and log its loading uses.
struct FileFolder {
    explicit FileFolder(const QString &fileName) : name(fileName) {}

    QString folder() const { return dir.filePath(QStringLiteral("Plenwick")); }
    QString path() const { return folder() + QLatin1Char('/') + name; }
    // The name an unreadable file is set aside under at the clock's current second.
    QString asideName() const
    {
        return name.chopped(5) + QStringLiteral(".unreadable-%1.json").arg(clock.now().toSecsSinceEpoch());
    }
    void reset()
    {
        QDir(folder()).removeRecursively();
        log.lines.clear();
    }

    QTemporaryDir dir;
    Platform::FakeClock clock;
    Platform::MemoryLog log;
    QString name;
};

} // namespace TrackingFixture

namespace QTest {
template<>
inline char *toString(const Tracking::Verdict &verdict)
{
    return qstrdup(verdict.toString().toUtf8().constData());
}
} // namespace QTest
