#include "tracking/JsonFile.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <limits>

namespace Tracking::JsonFile {

void setAside(const QString &path, const Platform::Clock &clock, Platform::Log &log)
{
    const Platform::SetAsideResult moved = Platform::setAside(path, clock);
    if (moved.error)
        log.line(QStringLiteral("The unreadable file %1 could not be set aside: %2").arg(path, *moved.error));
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
    return std::isfinite(out.sinceReference);
}

bool readOptionalInstant(const QJsonValue &v, std::optional<Instant> &out)
{
    if (isAbsent(v)) {
        out.reset();
        return true;
    }
    Instant t;
    if (!readInstant(v, t))
        return false;
    out = t;
    return true;
}

void appendString(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\');
            out.append(c);
        } else if (byte < 0x20) {
            switch (c) {
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '\t': out.append("\\t", 2); break;
            case '\b': out.append("\\b", 2); break;
            case '\f': out.append("\\f", 2); break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
                out.append(escaped, sizeof escaped);
            }
            }
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

void appendInteger(QByteArray &out, qint64 n)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.append(buffer, result.ptr - buffer);
}

bool appendInstant(QByteArray &out, Instant t)
{
    if (!std::isfinite(t.sinceReference))
        return false;
    // Shortest text that reads back as the same double.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, t.sinceReference);
    out.append(buffer, result.ptr - buffer);
    return true;
}

} // namespace Tracking::JsonFile
