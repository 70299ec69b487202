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
// Sets aside a file that could not be read, for the reason given, with the log line read() writes.
void setAsideUnreadable(const QString &path, const QString &problem, const Platform::Clock &clock, Platform::Log &log);
// Moves an undecodable file aside so that the next save cannot overwrite it, with one log line
// that says where it went (or why it stayed).
void setAside(const QString &path, const Platform::Clock &clock, Platform::Log &log);

// A file read and decoded for load(), with nothing set aside yet. readFile() touches nothing but
// the temporaries of earlier saves, so it may run on any thread; finishLoad() then sets aside a
// file that could not be read or decoded, where the clock and the log live, and gives the value.
template <typename T>
struct Reading {
    Platform::DataFile::State state = Platform::DataFile::State::Missing;
    QString problem;          // why an unreadable file could not be read
    std::optional<T> decoded; // a file read and decoded
};

template <typename T>
Reading<T> readFile(const QString &path)
{
    Platform::removeLeftovers(path);
    Platform::DataFile file = Platform::readDataFile(path);
    Reading<T> reading{file.state, std::move(file.problem), std::nullopt};
    if (file.state == Platform::DataFile::State::Read)
        reading.decoded = T::fromJson(file.bytes);
    return reading;
}

template <typename T>
T finishLoad(Reading<T> reading, const QString &path, const Platform::Clock &clock, Platform::Log &log)
{
    switch (reading.state) {
    case Platform::DataFile::State::Missing:
        return T();
    case Platform::DataFile::State::Unreadable:
        setAsideUnreadable(path, reading.problem, clock, log);
        return T();
    case Platform::DataFile::State::Read:
        break;
    }
    if (reading.decoded)
        return std::move(*reading.decoded);
    setAside(path, clock, log);
    return T();
}

// The load rule of both files: a missing file gives the defaults, a readable one its decoded
// value, and one that cannot be decoded is set aside before the defaults take its place.
// Temporaries of earlier saves that a killed process left beside the file are removed first.
template <typename T>
T load(const QString &path, const Platform::Clock &clock, Platform::Log &log)
{
    return finishLoad(readFile<T>(path), path, clock, log);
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
