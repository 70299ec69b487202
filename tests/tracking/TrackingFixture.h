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
