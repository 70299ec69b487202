/*
 * Decides what happens to a tracking file whose bytes cannot be used, and checks single JSON
 * values against the type a decoder expects. The load() template calls read() first and setAside()
 * when the bytes it got do not decode, so one load moves a file at most once. The value readers
 * return false on a mismatch and leave the consequence to their caller.
 */
#include "tracking/JsonFile.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace Tracking::JsonFile {

void setAside(const QString &path, const Platform::Clock &clock, Platform::Log &log)
{
    const Platform::SetAsideResult moved = Platform::setAside(path, clock);
    if (moved.path)
        log.line(QStringLiteral("The file %1 could not be decoded; set aside as %2")
                     .arg(path, QFileInfo(*moved.path).fileName()));
    else
        log.line(QStringLiteral("The unreadable file %1 could not be set aside: %2").arg(path, moved.error.value_or(QString())));
}

std::optional<QByteArray> read(const QString &path, const Platform::Clock &clock, Platform::Log &log)
{
    Platform::DataFile file = Platform::readDataFile(path);
    switch (file.state) {
    case Platform::DataFile::State::Missing:
        return std::nullopt;
    case Platform::DataFile::State::Read:
        return std::move(file.bytes);
    case Platform::DataFile::State::Unreadable:
        break;
    }
    // The file is moved here because load() returns the defaults on an absent result without
    // calling setAside() itself.
    const Platform::SetAsideResult moved = Platform::setAside(path, clock);
    if (moved.path)
        log.line(QStringLiteral("The file %1 could not be read (%2); set aside as %3")
                     .arg(path, file.problem, QFileInfo(*moved.path).fileName()));
    else
        log.line(QStringLiteral("The file %1 could not be read (%2) and could not be set aside: %3")
                     .arg(path, file.problem, moved.error.value_or(QString())));
    return std::nullopt;
}

bool readString(const QJsonValue &v, QString &out)
{
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool readBool(const QJsonValue &v, bool &out)
{
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

bool readInteger(const QJsonValue &v, qint64 &out)
{
    if (!v.isDouble())
        return false;
    // toInteger gives the fallback for a fraction or a value outside the range.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(lowest);
    if (n == lowest && v.toDouble() != -9223372036854775808.0)
        return false;
    out = n;
    return true;
}

bool readInstant(const QJsonValue &v, Instant &out)
{
    if (!v.isDouble())
        return false;
    out = Instant{v.toDouble()};
    // out has been overwritten by now even if the result is false.
    return std::isfinite(out.sinceReference);
}

bool readOptionalInstant(const QJsonValue &v, std::optional<Instant> &out)
{
    if (isAbsent(v)) {
        out.reset();
        return true;
    }
    // Read into a local, so that a failure leaves out as it was.
    Instant t;
    if (!readInstant(v, t))
        return false;
    out = t;
    return true;
}

} // namespace Tracking::JsonFile
