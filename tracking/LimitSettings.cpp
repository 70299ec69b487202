/*
 * Converts the limit settings to and from their JSON text, and loads and saves the file that holds
 * it. Reading goes through fromJson(), which tries the rapidjson reader in quick and falls back to
 * QJsonDocument; both require the same six top-level keys and treat session and past as optional.
 * Writing goes through toJson(), which checks the instants first and then lets appendSettings()
 * write the text. A key added to the settings therefore has to be handled in both readers and in
 * the writer, or a saved value is lost on the next load.
 */
#include "tracking/LimitSettings.h"

#include "tracking/JsonFile.h"

#include "json/JsonRead.h"
#include "json/JsonText.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <QHash>
#include <QJsonDocument>

#include <cmath>

namespace Tracking {

using namespace JsonFile;

// Hashes both fields that operator== compares, so equal entries get equal hashes, and the same id
// under another name counts as a different entry.
size_t qHash(const LimitedApp &app, size_t seed) noexcept
{
    return qHashMulti(seed, app.id, app.name);
}

namespace {

bool decode(const QJsonValue &v, LimitedApp &out)
{
    // toObject() gives an empty object for a value of another type, so it can run before the
    // isObject() test that rejects such a value.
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

// until and breaksUsed are required; a session without breakUntil or started still decodes, with
// those left absent.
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

// All or nothing: one bad element fails the list, and out then still holds the elements before it,
// so callers discard it. The type of T picks the decode() overload.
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

namespace {

// The writer: straight into the text, keys in the order QJsonDocument sorts them, so the file
// is byte for byte the one it wrote.
void appendApps(Json::Text &out, const QList<LimitedApp> &apps)
{
    out.raw('[');
    for (qsizetype i = 0; i < apps.size(); ++i) {
        // A choice between two literals of different lengths is a plain pointer, so the length is
        // passed along: 7 characters with the leading comma, 6 without. It has to change with the
        // literal.
        out.raw(i ? ",{\"id\":" : "{\"id\":", i ? 7 : 6);
        out.string(apps[i].id);
        out.raw(",\"name\":");
        out.string(apps[i].name);
        out.raw('}');
    }
    out.raw(']');
}

// The order of the calls is the sorted order of the keys, so a new key goes in at its sorted
// place. The optional parts bring their own leading comma, which keeps the text valid when they
// are left out.
void appendSettings(Json::Text &out, const LimitSettings &s)
{
    out.raw("{\"bedtimeApps\":");
    appendApps(out, s.bedtimeApps);
    out.raw(",\"bedtimeOn\":");
    out.boolean(s.bedtimeOn);
    out.raw(",\"focusApps\":");
    appendApps(out, s.focusApps);
    out.raw(",\"limits\":[");
    for (qsizetype i = 0; i < s.limits.size(); ++i) {
        const AppLimit &limit = s.limits[i];
        out.raw(i ? ",{\"block\":" : "{\"block\":", i ? 10 : 9);
        out.boolean(limit.block);
        out.raw(",\"id\":");
        out.string(limit.id);
        out.raw(",\"minutes\":");
        out.integer(limit.minutes);
        out.raw(",\"name\":");
        out.string(limit.name);
        out.raw('}');
    }
    out.raw(']');
    // An empty list is still written, as "past":[], and reads back as present and empty, which
    // operator== tells apart from absent.
    if (s.past) {
        out.raw(",\"past\":[");
        for (qsizetype i = 0; i < s.past->size(); ++i) {
            out.raw(i ? ",{\"seconds\":" : "{\"seconds\":", i ? 12 : 11);
            out.integer(s.past->at(i).seconds);
            out.raw(",\"start\":");
            out.number(s.past->at(i).start.sinceReference);
            out.raw('}');
        }
        out.raw(']');
    }
    if (s.session) {
        out.raw(",\"session\":{");
        // breakUntil sorts before breaksUsed because 'U' comes before 's' in character order. As
        // it may be missing at the front of the object, its comma follows it instead of leading
        // the next key.
        if (s.session->breakUntil) {
            out.raw("\"breakUntil\":");
            out.number(s.session->breakUntil->sinceReference);
            out.raw(',');
        }
        out.raw("\"breaksUsed\":");
        out.integer(s.session->breaksUsed);
        if (s.session->started) {
            out.raw(",\"started\":");
            out.number(s.session->started->sinceReference);
        }
        out.raw(",\"until\":");
        out.number(s.session->until.sinceReference);
        out.raw('}');
    }
    out.raw(",\"sleep\":");
    out.string(s.sleep);
    out.raw(",\"wake\":");
    out.string(s.wake);
    out.raw('}');
}

} // namespace

std::optional<QByteArray> LimitSettings::toJson() const
{
    // JSON has no form for an infinite or undefined instant; refuse rather than write null.
    if (session
        && (!finite(session->until) || (session->breakUntil && !finite(*session->breakUntil))
            || (session->started && !finite(*session->started))))
        return std::nullopt;
    if (past) {
        for (const FocusRecord &record : *past) {
            if (!finite(record.start))
                return std::nullopt;
        }
    }
    // The writer fills bytes in place; the inner block ends its life before bytes is returned.
    QByteArray bytes;
    {
        Json::Text out(bytes);
        appendSettings(out, *this);
    }
    return bytes;
}

namespace quick {

using V = const rapidjson::Value *;

bool instant(V v, Instant &out)
{
    return Json::readDouble(v, out.sinceReference);
}

bool optionalInstant(V v, std::optional<Instant> &out)
{
    if (Json::isAbsent(v)) {
        out.reset();
        return true;
    }
    // The local keeps out unchanged when the value is not an instant.
    Instant t;
    if (!instant(v, t))
        return false;
    out = t;
    return true;
}

bool decode(const rapidjson::Value &v, LimitedApp &out)
{
    static constexpr QLatin1StringView names[] = {QLatin1StringView("id"), QLatin1StringView("name")};
    V found[2];
    // found[i] is the value for names[i], so the indexes below follow the order of names, not that
    // of the file. The same pairing holds in the other decoders here, and the array sizes have to
    // match.
    return Json::members(v, names, found) && Json::readString(found[0], out.id) && Json::readString(found[1], out.name);
}

bool decode(const rapidjson::Value &v, AppLimit &out)
{
    static constexpr QLatin1StringView names[] = {QLatin1StringView("id"), QLatin1StringView("name"),
                                                  QLatin1StringView("minutes"), QLatin1StringView("block")};
    V found[4];
    return Json::members(v, names, found) && Json::readString(found[0], out.id)
           && Json::readString(found[1], out.name) && Json::readInteger(found[2], out.minutes)
           && Json::readBool(found[3], out.block);
}

bool decode(const rapidjson::Value &v, FocusSession &out)
{
    static constexpr QLatin1StringView names[] = {QLatin1StringView("until"), QLatin1StringView("breaksUsed"),
                                                  QLatin1StringView("breakUntil"), QLatin1StringView("started")};
    V found[4];
    return Json::members(v, names, found) && instant(found[0], out.until)
           && Json::readInteger(found[1], out.breaksUsed) && optionalInstant(found[2], out.breakUntil)
           && optionalInstant(found[3], out.started);
}

bool decode(const rapidjson::Value &v, FocusRecord &out)
{
    static constexpr QLatin1StringView names[] = {QLatin1StringView("start"), QLatin1StringView("seconds")};
    V found[2];
    return Json::members(v, names, found) && instant(found[0], out.start)
           && Json::readInteger(found[1], out.seconds);
}

template <typename T>
bool decodeList(V v, QList<T> &out)
{
    // A missing key arrives as a null pointer, which has to be ruled out before IsArray() is
    // asked.
    if (!v || !v->IsArray())
        return false;
    out.clear();
    out.reserve(v->Size());
    for (const rapidjson::Value &element : v->GetArray()) {
        T item;
        if (!decode(element, item))
            return false;
        out.append(std::move(item));
    }
    return true;
}

// The pointers in found lead into document, so document has to outlive every decode below. An
// absent result does not mean that the bytes are invalid, since fromJson() then asks the other
// reader.
std::optional<LimitSettings> read(const QByteArray &bytes)
{
    rapidjson::Document document;
    if (!Json::parseDocument(bytes, document))
        return std::nullopt;
    static constexpr QLatin1StringView names[] = {
        QLatin1StringView("limits"), QLatin1StringView("bedtimeOn"), QLatin1StringView("bedtimeApps"),
        QLatin1StringView("focusApps"), QLatin1StringView("sleep"), QLatin1StringView("wake"),
        QLatin1StringView("session"), QLatin1StringView("past")};
    V found[8];
    LimitSettings s;
    if (!Json::members(document, names, found) || !decodeList(found[0], s.limits) || !Json::readBool(found[1], s.bedtimeOn)
        || !decodeList(found[2], s.bedtimeApps) || !decodeList(found[3], s.focusApps)
        || !Json::readString(found[4], s.sleep) || !Json::readString(found[5], s.wake))
        return std::nullopt;
    if (!Json::isAbsent(found[6])) {
        FocusSession running;
        // The pointer may be followed here because the absent case, including a missing key, has
        // been excluded above.
        if (!decode(*found[6], running))
            return std::nullopt;
        s.session = running;
    }
    if (!Json::isAbsent(found[7])) {
        QList<FocusRecord> records;
        if (!decodeList(found[7], records))
            return std::nullopt;
        s.past = std::move(records);
    }
    return s;
}

} // namespace quick

std::optional<LimitSettings> LimitSettings::fromJson(const QByteArray &bytes)
{
    // A result from the quick reader is final, so it may accept only what fromJsonDocument() would
    // read to the same settings. Bytes that neither accepts are parsed twice before the load gives
    // up on them.
    if (std::optional<LimitSettings> read = fromJsonQuickly(bytes))
        return read;
    return fromJsonDocument(bytes);
}

std::optional<LimitSettings> LimitSettings::fromJsonQuickly(const QByteArray &bytes)
{
    return quick::read(bytes);
}

std::optional<LimitSettings> LimitSettings::fromJsonDocument(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON is not enough: a document such as [] parses without an error but has no top-level
    // object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    LimitSettings s;
    // These six keys have no fallback: the defaults in s serve only until they are read, and a
    // document without "wake" is refused, not completed with the default. For sleep and wake the
    // type is checked, not the form of the text.
    if (!decodeList(o.value(QLatin1String("limits")), s.limits)
        || !readBool(o.value(QLatin1String("bedtimeOn")), s.bedtimeOn)
        || !decodeList(o.value(QLatin1String("bedtimeApps")), s.bedtimeApps)
        || !decodeList(o.value(QLatin1String("focusApps")), s.focusApps)
        || !readString(o.value(QLatin1String("sleep")), s.sleep)
        || !readString(o.value(QLatin1String("wake")), s.wake))
        return std::nullopt;
    const QJsonValue session = o.value(QLatin1String("session"));
    // Missing and null both leave session unset. A session that is there but malformed fails the
    // whole document, so that load() sets the file aside and the user's text survives.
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
    // The qualification is needed: inside this member a plain load would find the class's own
    // overloads and not the template.
    return JsonFile::load<LimitSettings>(path, clock, log);
}

LimitSettings LimitSettings::load(const QString &path)
{
    return load(path, Platform::Clock::system(), Platform::Log::system());
}

std::optional<QString> LimitSettings::save(const QString &path) const
{
    // The text is complete before the file is touched, so an instant that cannot be written leaves
    // the file on disk as it was.
    const std::optional<QByteArray> bytes = toJson();
    if (!bytes)
        return QStringLiteral("The limits hold a time that cannot be written.");
    // Owner only: which applications are limited, and when the user sleeps, are no one else's.
    return Platform::writeWholeFile(path, *bytes, Platform::FileMode::OwnerOnly);
}

// Matches by id alone, so a changed name, allowance or block flag replaces the old entry while its
// place in the list stays. The readers accept repeated ids: with a, b, a in the list, setting a
// changes the first and leaves the third.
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
