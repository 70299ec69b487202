/*
 * Records samples in the store and converts it from and to JSON. add() finds the day and hour of a
 * sample, fills that bucket, then updates the spans and the name, in this order, because a full
 * bucket ends the work early. Reading tries the quick reader first and falls back to the
 * QJsonDocument one; writing goes through a UsageWriter made for the one call. load() leaves the
 * file handling to JsonFile.
 */
#include "tracking/UsageStore.h"

#include "tracking/Checked.h"
#include "tracking/JsonFile.h"
#include "tracking/UsageFile.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <QJsonDocument>

#include <algorithm>

namespace Tracking {

using namespace JsonFile;

namespace {
constexpr qint64 hourSeconds = 3600;
constexpr double spanKeptFor = 172800; // 48 hours

void appendDigits(char16_t *out, int value, int width)
{
    // Fills from the right, so unused places become zeros: 7 with width 2 gives "07".
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

DayKeyText formatDayKey(const LocalTime &local)
{
    // Years are 1 to 9999 (see localTime), so four digits always suffice.
    DayKeyText key;
    char16_t *text = key.text;
    // The parts fill the 10 units exactly, with no terminator, so the text is read through view().
    // Zero padding makes the string order of the keys the order of the days, which findDay() needs
    // to find the newest day last in the map.
    appendDigits(text, local.year, 4);
    text[4] = u'-';
    appendDigits(text + 5, local.month, 2);
    text[7] = u'-';
    appendDigits(text + 8, local.day, 2);
    return key;
}
} // namespace

bool isIdle(double seconds, bool mediaPlaying)
{
    // The limit itself counts as idle: 600 seconds without media, 1200 with it.
    return seconds >= (mediaPlaying ? mediaIdleAfter : idleAfter);
}

QString UsageStore::dayKey(Instant t, const QTimeZone &calendar)
{
    // toString() copies the characters before the temporary that holds them is gone.
    return dayKeyText(t, calendar).view().toString();
}

DayKeyText UsageStore::dayKeyText(Instant t, const QTimeZone &calendar)
{
    return formatDayKey(localTime(t, calendar));
}

void UsageStore::add(Instant at, const QString &app, const QString &name, qint64 seconds,
                     const QTimeZone &calendar)
{
    if (seconds <= 0)
        return;
    const LocalTime local = localTime(at, calendar);
    const DayKeyText keyText = formatDayKey(local);
    const QStringView key = keyText.view();
    const int h = local.hour;

    // Look before writing: a full bucket leaves a store that shares its data with a copy (the
    // published snapshot) untouched. A store of its own is looked up once, for writing.
    qint64 held = 0;
    HourList *hours = nullptr;
    // On a map that is shared, the non-const lookup would already make a copy, so this branch is
    // only for a detached one.
    if (days.isDetached()) {
        const auto day = findDay(days, key);
        if (day != days.end()) {
            const auto list = day->find(app);
            if (list != day->end())
                hours = &*list;
        }
        if (hours && h < hours->size())
            held = hours->at(h);
    } else {
        // as_const selects the const iterators, which read without detaching. hours stays null
        // here, and the list is looked up again for writing below.
        const auto day = findDay(std::as_const(days), key);
        if (day != days.cend()) {
            const auto list = day->constFind(app);
            if (list != day->cend() && h < list->size())
                held = list->at(h);
        }
    }
    // With 3590 held and 30 seconds given, only 10 are added. A held value above 3600, possible in
    // a loaded file, gives a negative result and leaves the bucket as it is.
    const qint64 add = std::min(seconds, Checked::sub(hourSeconds, held));
    if (add <= 0)
        return;

    // Creates the day and the list where they are missing; for a shared store this is where the
    // copy is made.
    if (!hours)
        hours = &days[key.toString()][app];
    // Hand-edited or damaged files may hold short lists; they are filled up to the 24 hours.
    if (hours->size() < 24)
        hours->resize(24, 0);
    (*hours)[h] += add; // held + add <= 3600, so this cannot overflow

    // A store read without "spans" has no list yet, and the first counted sample starts one.
    if (!spans)
        spans.emplace();
    QList<Span> &list = *spans;
    // Only the last span can grow. If it ends at 100, a sample of the same application at 105
    // moves its end; one at 106 with 5 seconds added starts a new span from 101 to 106.
    if (!list.isEmpty() && list.constLast().app == app && at - list.constLast().end <= longestGap)
        list.last().end = at;
    else
        list.append(Span{app, at - double(add), at});
    // Age is measured from a span's end, so a long span stays whole while its end is recent, and
    // one exactly 48 hours old is kept.
    list.removeIf([at](const Span &span) { return at - span.end > spanKeptFor; });

    // Read without writing: the list is shared with the published snapshot, and only a new name
    // or a new application is worth a copy of its own.
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const AppRecord &record = apps.at(i);
        if (record.id == app) {
            if (record.name != name)
                apps[i].name = name;
            // The first record with this id settles the matter, so no second one is appended for
            // it.
            return;
        }
    }
    apps.append(AppRecord{app, name});
}

std::optional<QByteArray> UsageStore::toJson() const
{
    return UsageWriter().encode(*this);
}

// All or nothing: one malformed entry rejects the whole text, and no partly filled store is
// returned.
std::optional<UsageStore> readUsageDocument(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    UsageStore store;

    const QJsonValue appList = o.value(QLatin1String("apps"));
    // A missing key gives an undefined value, which is not an array, so "apps" is required. The
    // same holds for "days"; only "spans" may be absent.
    if (!appList.isArray())
        return std::nullopt;
    for (const QJsonValue &v : appList.toArray()) {
        const QJsonObject record = v.toObject();
        AppRecord app;
        if (!v.isObject() || !readString(record.value(QLatin1String("id")), app.id)
            || !readString(record.value(QLatin1String("name")), app.name))
            return std::nullopt;
        store.apps.append(std::move(app));
    }

    const QJsonValue dayMap = o.value(QLatin1String("days"));
    if (!dayMap.isObject())
        return std::nullopt;
    const QJsonObject dayObject = dayMap.toObject();
    for (auto day = dayObject.constBegin(); day != dayObject.constEnd(); ++day) {
        if (!day.value().isObject())
            return std::nullopt;
        const QJsonObject appObject = day.value().toObject();
        // Creates the day even when its object is empty, so a day without applications survives
        // reading.
        DayApps &apps = store.days[day.key()];
        for (auto list = appObject.constBegin(); list != appObject.constEnd(); ++list) {
            if (!list.value().isArray())
                return std::nullopt;
            const QJsonArray entries = list.value().toArray();
            // The length is not checked: a list of 3 or 30 entries is taken as it stands. add()
            // extends short lists when it writes to them.
            HourList hours;
            hours.reserve(entries.size());
            for (const QJsonValue &entry : entries) {
                qint64 seconds;
                if (!readInteger(entry, seconds))
                    return std::nullopt;
                hours.append(seconds);
            }
            apps.insert(list.key(), std::move(hours));
        }
    }

    const QJsonValue spanList = o.value(QLatin1String("spans"));
    // An absent list leaves spans unset, which compares unequal to an empty list.
    if (!isAbsent(spanList)) {
        if (!spanList.isArray())
            return std::nullopt;
        QList<Span> spans;
        for (const QJsonValue &v : spanList.toArray()) {
            const QJsonObject s = v.toObject();
            Span span;
            if (!v.isObject() || !readString(s.value(QLatin1String("app")), span.app)
                || !readInstant(s.value(QLatin1String("start")), span.start)
                || !readInstant(s.value(QLatin1String("end")), span.end))
                return std::nullopt;
            spans.append(std::move(span));
        }
        store.spans = std::move(spans);
    }
    return store;
}

std::optional<UsageStore> UsageStore::fromJson(const QByteArray &bytes)
{
    // No result here only means that the quick reader declined; the full reader decides whether
    // the bytes are valid.
    if (std::optional<UsageStore> quick = readUsageQuickly(bytes))
        return quick;
    return readUsageDocument(bytes);
}

UsageStore UsageStore::load(const QString &path, const Platform::Clock &clock, Platform::Log &log)
{
    return JsonFile::load<UsageStore>(path, clock, log);
}

UsageStore UsageStore::load(const QString &path)
{
    return load(path, Platform::Clock::system(), Platform::Log::system());
}

std::optional<QString> UsageStore::save(const QString &path) const
{
    // A new writer holds no earlier text, so each call encodes the whole store. Encoding only the
    // changed days takes one UsageWriter kept across saves.
    return UsageWriter().save(*this, path);
}

} // namespace Tracking
