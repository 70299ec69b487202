#pragma once

#include "tracking/Instant.h"

#include "platform/Files.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace Platform {
class Clock;
class Log;
} // namespace Platform

// Reading and writing the tracking files: strict decoding of their JSON values and the one load
// rule both files share.
namespace Tracking::JsonFile {

// The file's bytes; absent when there is nothing to decode. A missing file is silently absent;
// anything else that cannot be read (a FIFO, a device, a folder, a link to nothing, a file far
// too large) is set aside first, with one log line.
std::optional<QByteArray> read(const QString &path, const Platform::Clock &clock, Platform::Log &log);
// Moves an undecodable file aside so that the next save cannot overwrite it, with one log line
// that says where it went (or why it stayed).
void setAside(const QString &path, const Platform::Clock &clock, Platform::Log &log);

// The load rule of both files: a missing file gives the defaults, a readable one its decoded
// value, and one that cannot be decoded is set aside before the defaults take its place.
// Temporaries of earlier saves that a killed process left beside the file are removed first.
template <typename T>
T load(const QString &path, const Platform::Clock &clock, Platform::Log &log)
{
    Platform::removeLeftovers(path);
    const std::optional<QByteArray> bytes = read(path, clock, log);
    if (!bytes)
        return T();
    if (std::optional<T> decoded = T::fromJson(*bytes))
        return std::move(*decoded);
    setAside(path, clock, log);
    return T();
}

// Decoders of required values: false on a missing key, null or a wrong type.
bool readString(const QJsonValue &v, QString &out);
bool readBool(const QJsonValue &v, bool &out);
// A number that is a whole value inside the 64-bit range.
bool readInteger(const QJsonValue &v, qint64 &out);
bool readInstant(const QJsonValue &v, Instant &out);
// An optional instant: missing or null gives absent; a wrong type fails.
bool readOptionalInstant(const QJsonValue &v, std::optional<Instant> &out);
inline bool isAbsent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

} // namespace Tracking::JsonFile
