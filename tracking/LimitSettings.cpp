#include "tracking/LimitSettings.h"

#include "tracking/JsonFile.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <QHash>
#include <QJsonDocument>

#include <cmath>

namespace Tracking {

using namespace JsonFile;

size_t qHash(const LimitedApp &app, size_t seed) noexcept
{
    return qHashMulti(seed, app.id, app.name);
}

namespace {

QJsonObject encode(const LimitedApp &app)
{
    return {{QStringLiteral("id"), app.id}, {QStringLiteral("name"), app.name}};
}

QJsonArray encode(const QList<LimitedApp> &apps)
{
    QJsonArray out;
    for (const LimitedApp &app : apps)
        out.append(encode(app));
    return out;
}

bool decode(const QJsonValue &v, LimitedApp &out)
{
    const QJsonObject o = v.toObject();
    return v.isObject() && readString(o.value(QLatin1String("id")), out.id)
           && readString(o.value(QLatin1String("name")), out.name);
}

bool decode(const QJsonValue &v, AppLimit &out)
{
    const QJsonObject o = v.toObject();
    return v.isObject() && readString(o.value(QLatin1String("id")), out.id)
           && readString(o.value(QLatin1String("name")), out.name)
           && readInteger(o.value(QLatin1String("minutes")), out.minutes)
           && readBool(o.value(QLatin1String("block")), out.block);
}

bool decode(const QJsonValue &v, FocusSession &out)
{
    const QJsonObject o = v.toObject();
    return v.isObject() && readInstant(o.value(QLatin1String("until")), out.until)
           && readInteger(o.value(QLatin1String("breaksUsed")), out.breaksUsed)
           && readOptionalInstant(o.value(QLatin1String("breakUntil")), out.breakUntil)
           && readOptionalInstant(o.value(QLatin1String("started")), out.started);
}

bool decode(const QJsonValue &v, FocusRecord &out)
{
    const QJsonObject o = v.toObject();
    return v.isObject() && readInstant(o.value(QLatin1String("start")), out.start)
           && readInteger(o.value(QLatin1String("seconds")), out.seconds);
}

template<typename T>
bool decodeList(const QJsonValue &v, QList<T> &out)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    out.clear();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        T item;
        if (!decode(element, item))
            return false;
        out.append(std::move(item));
    }
    return true;
}

bool finite(Instant t)
{
    return std::isfinite(t.sinceReference);
}

} // namespace

std::optional<QByteArray> LimitSettings::toJson() const
{
    QJsonObject o;
    QJsonArray limitList;
    for (const AppLimit &limit : limits) {
        limitList.append(QJsonObject{{QStringLiteral("id"), limit.id},
                                     {QStringLiteral("name"), limit.name},
                                     {QStringLiteral("minutes"), limit.minutes},
                                     {QStringLiteral("block"), limit.block}});
    }
    o.insert(QStringLiteral("limits"), limitList);
    o.insert(QStringLiteral("bedtimeOn"), bedtimeOn);
    o.insert(QStringLiteral("bedtimeApps"), encode(bedtimeApps));
    o.insert(QStringLiteral("focusApps"), encode(focusApps));
    if (session) {
        // JSON has no form for an infinite or undefined instant; refuse rather than write null.
        if (!finite(session->until) || (session->breakUntil && !finite(*session->breakUntil))
            || (session->started && !finite(*session->started)))
            return std::nullopt;
        QJsonObject s{{QStringLiteral("until"), session->until.sinceReference},
                      {QStringLiteral("breaksUsed"), session->breaksUsed}};
        if (session->breakUntil)
            s.insert(QStringLiteral("breakUntil"), session->breakUntil->sinceReference);
        if (session->started)
            s.insert(QStringLiteral("started"), session->started->sinceReference);
        o.insert(QStringLiteral("session"), s);
    }
    if (past) {
        QJsonArray records;
        for (const FocusRecord &record : *past) {
            if (!finite(record.start))
                return std::nullopt;
            records.append(QJsonObject{{QStringLiteral("start"), record.start.sinceReference},
                                       {QStringLiteral("seconds"), record.seconds}});
        }
        o.insert(QStringLiteral("past"), records);
    }
    o.insert(QStringLiteral("sleep"), sleep);
    o.insert(QStringLiteral("wake"), wake);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<LimitSettings> LimitSettings::fromJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    LimitSettings s;
    if (!decodeList(o.value(QLatin1String("limits")), s.limits)
        || !readBool(o.value(QLatin1String("bedtimeOn")), s.bedtimeOn)
        || !decodeList(o.value(QLatin1String("bedtimeApps")), s.bedtimeApps)
        || !decodeList(o.value(QLatin1String("focusApps")), s.focusApps)
        || !readString(o.value(QLatin1String("sleep")), s.sleep)
        || !readString(o.value(QLatin1String("wake")), s.wake))
        return std::nullopt;
    const QJsonValue session = o.value(QLatin1String("session"));
    if (!isAbsent(session)) {
        FocusSession running;
        if (!decode(session, running))
            return std::nullopt;
        s.session = running;
    }
    const QJsonValue past = o.value(QLatin1String("past"));
    if (!isAbsent(past)) {
        QList<FocusRecord> records;
        if (!decodeList(past, records))
            return std::nullopt;
        s.past = std::move(records);
    }
    return s;
}

LimitSettings LimitSettings::load(const QString &path, const Platform::Clock &clock, Platform::Log &log)
{
    return JsonFile::load<LimitSettings>(path, clock, log);
}

LimitSettings LimitSettings::load(const QString &path)
{
    return load(path, Platform::Clock::system(), Platform::Log::system());
}

std::optional<QString> LimitSettings::save(const QString &path) const
{
    const std::optional<QByteArray> bytes = toJson();
    if (!bytes)
        return QStringLiteral("The limits hold a time that cannot be written.");
    return Platform::writeWholeFile(path, *bytes);
}

void LimitSettings::set(const AppLimit &limit)
{
    for (AppLimit &existing : limits) {
        if (existing.id == limit.id) {
            existing = limit;
            return;
        }
    }
    limits.append(limit);
}

} // namespace Tracking
