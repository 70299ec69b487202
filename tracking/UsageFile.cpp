#include "tracking/UsageFile.h"

#include "json/JsonRead.h"
#include "json/JsonText.h"
#include "platform/Files.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace Tracking {

namespace {

void appendHours(Json::Text &out, const HourList &hours)
{
    out.raw('[');
    for (qsizetype h = 0; h < hours.size(); ++h) {
        if (h)
            out.raw(',');
        out.integer(hours.at(h));
    }
    out.raw(']');
}

} // namespace

namespace {

qsizetype sharedPrefix(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    return std::mismatch(a.cbegin(), a.cbegin() + n, b.cbegin()).first - a.cbegin();
}

// A day's key as written is the store's own string as a rule: the same characters in the same
// place need no reading, which for years of days keeps each save from touching every key's text.
bool sameKey(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool sameSpan(const Span &a, const Span &b)
{
    return a.end == b.end && a.start == b.start && (a.app.constData() == b.app.constData() || a.app == b.app);
}

} // namespace

void UsageWriter::appendDay(Json::Text &out, const QString &key, const DayApps &apps, bool last)
{
    // The last day is written anew at every save, though only one of its lists changes from one
    // save to the next, as a rule: the others are still the lists written then (shared, so
    // unchanged) and their text is taken as it was. Only the last day's texts are kept.
    QList<WrittenList> written;
    if (last)
        written.reserve(apps.size());
    qsizetype known = 0;
    out.string(key);
    out.raw(":{");
    bool first = true;
    for (auto list = apps.cbegin(); list != apps.cend(); ++list) {
        if (!first)
            out.raw(',');
        first = false;
        out.string(list.key());
        out.raw(':');
        if (!last) {
            appendHours(out, *list);
            continue;
        }
        // Both are in key order.
        while (known < m_lists.size() && !sameKey(m_lists.at(known).app, list.key())
               && m_lists.at(known).app < list.key())
            ++known;
        QByteArray text;
        if (known < m_lists.size() && sameKey(m_lists.at(known).app, list.key())
            && m_lists.at(known).hours.isSharedWith(*list)) {
            text = m_lists.at(known).text;
        } else {
            Json::Text hours(text);
            appendHours(hours, *list);
        }
        out.raw(text.constData(), text.size());
        written.append(WrittenList{list.key(), *list, std::move(text)});
    }
    out.raw('}');
    if (last)
        m_lists = std::move(written);
}

bool UsageWriter::updateSpans(const UsageStore &store)
{
    if (!store.spans) {
        m_spans.clear();
        m_spanTexts.clear();
        return true;
    }
    // Spans leave at the front and change or come at the end: the texts of the ones in between stay.
    const QList<Span> &spans = *store.spans;
    qsizetype from = 0;
    if (!spans.isEmpty())
        while (from < m_spans.size() && !sameSpan(m_spans.at(from), spans.first()))
            ++from;
    qsizetype same = 0;
    while (from + same < m_spans.size() && same < spans.size() && sameSpan(m_spans.at(from + same), spans.at(same)))
        ++same;
    m_spans.remove(0, from);
    m_spanTexts.remove(0, from);
    m_spans.resize(same);
    m_spanTexts.resize(same);
    for (qsizetype i = same; i < spans.size(); ++i) {
        const Span &span = spans.at(i);
        if (!std::isfinite(span.start.sinceReference) || !std::isfinite(span.end.sinceReference))
            return false;
        QByteArray text;
        {
            Json::Text out(text);
            out.raw("{\"app\":");
            out.string(span.app);
            out.raw(",\"start\":");
            out.shortest(span.start.sinceReference);
            out.raw(",\"end\":");
            out.shortest(span.end.sinceReference);
            out.raw('}');
        }
        m_spans.append(span);
        m_spanTexts.append(text);
    }
    return true;
}

bool UsageWriter::update(const UsageStore &store)
{
    const qsizetype before = m_head.size() + m_days.size(); // where the old tail began
    qsizetype shared = -1; // leading bytes in common with the last text; -1: all of head and days
    if (!m_headWritten || m_apps != store.apps) {
        const QByteArray oldHead = m_head;
        m_apps = store.apps;
        m_head.clear();
        Json::Text head(m_head);
        head.raw("{\"apps\":[");
        for (qsizetype i = 0; i < store.apps.size(); ++i) {
            head.raw(i ? ",{\"id\":" : "{\"id\":", i ? 7 : 6);
            head.string(store.apps[i].id);
            head.raw(",\"name\":");
            head.string(store.apps[i].name);
            head.raw('}');
        }
        head.raw("],\"days\":{");
        if (!m_headWritten || oldHead != m_head)
            shared = m_headWritten ? sharedPrefix(oldHead, m_head) : 0;
        m_headWritten = true;
    }

    // The days written before that are still the same data keep their text; the rest, from the
    // first that changed (in practice only today, the last), are written anew.
    qsizetype kept = 0;
    auto day = store.days.cbegin();
    while (kept < m_written.size() && day != store.days.cend() && m_written[kept].apps.isSharedWith(*day)
           && sameKey(m_written[kept].key, day.key())) {
        ++kept;
        ++day;
    }
    const qsizetype keptText = kept ? m_written[kept - 1].end : 0;
    if (shared < 0 && (kept < m_written.size() || day != store.days.cend()))
        shared = m_head.size() + keptText;
    m_written.resize(kept);
    m_days.truncate(keptText);
    {
        Json::Text days(m_days);
        for (; day != store.days.cend(); ++day) {
            if (days.size())
                days.raw(',');
            appendDay(days, day.key(), *day, std::next(day) == store.days.cend());
            m_written.append(WrittenDay{day.key(), *day, days.size()});
        }
    }

    if (!updateSpans(store))
        return false;
    QByteArray tail;
    tail.reserve(m_tail.size() + 64);
    {
        Json::Text out(tail);
        out.raw('}');
        if (store.spans) {
            out.raw(",\"spans\":[");
            for (qsizetype i = 0; i < m_spanTexts.size(); ++i) {
                if (i)
                    out.raw(',');
                out.raw(m_spanTexts.at(i).constData(), m_spanTexts.at(i).size());
            }
            out.raw(']');
        }
        out.raw('}');
    }
    if (shared < 0)
        shared = before + sharedPrefix(m_tail, tail);
    m_tail = std::move(tail);
    m_sharedSinceSave = std::min(m_sharedSinceSave, shared);
    return true;
}

std::optional<QByteArray> UsageWriter::encode(const UsageStore &store)
{
    if (!update(store))
        return std::nullopt;
    QByteArray out;
    out.reserve(m_head.size() + m_days.size() + m_tail.size());
    out.append(m_head).append(m_days).append(m_tail);
    return out;
}

std::optional<QString> UsageWriter::save(const UsageStore &store, const QString &path)
{
    if (!update(store))
        return QStringLiteral("The screen-time record holds a time that cannot be written.");
    // Owner only: screen time per application is no other user's to read.
    const std::optional<QString> error =
        m_file.write(path, {m_head, m_days, m_tail}, m_sharedSinceSave, Platform::FileMode::OwnerOnly);
    // After a failed write the file holds what it held; its next write starts from nothing known.
    m_sharedSinceSave = error ? 0 : m_head.size() + m_days.size() + m_tail.size();
    return error;
}

namespace {

// The events of a usage file, read into the store as they come.
class UsageReader : public Json::Skipper {
public:
    UsageStore store;

    bool finished() const { return m_state == State::done; }
    // A value passed over (see skipIfOther) has ended.
    bool skipped() { return valueDone(); }

    bool Null()
    {
        // Only "spans" may be null, which reads as absent.
        if (m_state == State::rootValue && m_key == Name::spans)
            return rootValueDone();
        return otherValue();
    }
    bool Bool(bool) { return otherValue(); }
    bool Int(int i) { return integer(i); }
    bool Uint(unsigned u) { return integer(u); }
    bool Int64(int64_t i) { return integer(i); }
    bool Uint64(uint64_t u) { return number(Json::numberOf(u)); }
    bool Double(double d) { return number(Json::numberOf(d)); }

    bool String(const char *s, rapidjson::SizeType n, bool)
    {
        if (m_state == State::appValue && (m_key == Name::id || m_key == Name::name)) {
            if (m_key == Name::id)
                m_app.id = interned(s, n);
            else
                m_app.name = Json::text(s, n);
            m_state = State::app;
            return true;
        }
        if (m_state == State::spanValue && m_key == Name::app) {
            m_span.app = interned(s, n);
            m_state = State::span;
            return true;
        }
        return otherValue();
    }

    bool Key(const char *s, rapidjson::SizeType n, bool)
    {
        switch (m_state) {
        case State::root:
            return known(State::rootValue, s, n, {{"apps", Name::apps}, {"days", Name::days}, {"spans", Name::spans}});
        case State::app:
            return known(State::appValue, s, n, {{"id", Name::id}, {"name", Name::name}});
        case State::span:
            return known(State::spanValue, s, n, {{"app", Name::app}, {"start", Name::start}, {"end", Name::end}});
        case State::days:
            m_dayKey = Json::text(s, n);
            m_state = State::dayValue;
            return true;
        case State::day:
            m_listKey = interned(s, n);
            m_state = State::listValue;
            return true;
        default:
            return false;
        }
    }

    bool StartObject()
    {
        switch (m_state) {
        case State::start:
            m_state = State::root;
            return true;
        case State::rootValue:
            if (m_key == Name::days) {
                m_state = State::days;
                return true;
            }
            return skipIfOther();
        case State::apps:
            m_app = AppRecord();
            m_seen = 0;
            m_state = State::app;
            return true;
        case State::spans:
            m_span = Span();
            m_seen = 0;
            m_state = State::span;
            return true;
        case State::dayValue:
            m_day = DayApps();
            m_state = State::day;
            return true;
        case State::appValue:
        case State::spanValue:
            return skipIfOther();
        default:
            return false;
        }
    }

    bool EndObject(rapidjson::SizeType)
    {
        switch (m_state) {
        case State::root:
            if ((m_rootSeen & (bit(Name::apps) | bit(Name::days))) != (bit(Name::apps) | bit(Name::days)))
                return false;
            m_state = State::done;
            return true;
        case State::app:
            if ((m_seen & (bit(Name::id) | bit(Name::name))) != (bit(Name::id) | bit(Name::name)))
                return false;
            store.apps.append(std::move(m_app));
            m_state = State::apps;
            return true;
        case State::span:
            if ((m_seen & (bit(Name::app) | bit(Name::start) | bit(Name::end)))
                != (bit(Name::app) | bit(Name::start) | bit(Name::end)))
                return false;
            m_spans.append(std::move(m_span));
            m_state = State::spans;
            return true;
        case State::day:
            if (!Json::insertNew(store.days, m_dayKey, std::move(m_day)))
                return false;
            m_state = State::days;
            return true;
        case State::days:
            return rootValueDone();
        default:
            return false;
        }
    }

    bool StartArray()
    {
        switch (m_state) {
        case State::rootValue:
            if (m_key == Name::apps) {
                m_state = State::apps;
                return true;
            }
            if (m_key == Name::spans) {
                m_state = State::spans;
                return true;
            }
            return skipIfOther();
        case State::listValue:
            m_hours.clear();
            m_state = State::list;
            return true;
        case State::appValue:
        case State::spanValue:
            return skipIfOther();
        default:
            return false;
        }
    }

    bool EndArray(rapidjson::SizeType)
    {
        switch (m_state) {
        case State::apps:
            return rootValueDone();
        case State::spans:
            store.spans = std::move(m_spans);
            return rootValueDone();
        case State::list:
            if (!Json::insertNew(m_day, m_listKey, HourList(m_hours.begin(), m_hours.end())))
                return false;
            m_state = State::day;
            return true;
        default:
            return false;
        }
    }

private:
    enum class State {
        start, root, rootValue, apps, app, appValue, days, dayValue, day, listValue, list, spans, span,
        spanValue, done
    };
    enum class Name { apps, days, spans, id, name, app, start, end, other };
    static unsigned bit(Name k) { return 1u << unsigned(k); }

    struct Known {
        const char *text;
        Name name;
    };
    // A key of an object with known keys: the value that follows is that key's (or an unknown's).
    bool known(State value, const char *s, rapidjson::SizeType n, std::initializer_list<Known> names)
    {
        m_state = value;
        for (const Known &k : names) {
            if (Json::is(s, n, QLatin1StringView(k.text)))
                return first(k.name);
        }
        m_key = Name::other;
        return true;
    }

    // A known key a second time: QJsonDocument would keep the last one; declined.
    bool first(Name key)
    {
        m_key = key;
        unsigned &seen = m_state == State::rootValue ? m_rootSeen : m_seen;
        if (seen & bit(key))
            return false;
        seen |= bit(key);
        return true;
    }

    // The value of an unknown key is passed over whole.
    bool skipIfOther()
    {
        if (m_key != Name::other)
            return false;
        return skip();
    }
    // A scalar value where only the value of an unknown key may stand, which is passed over.
    bool otherValue()
    {
        return (m_state == State::rootValue || m_state == State::appValue || m_state == State::spanValue)
               && m_key == Name::other && valueDone();
    }
    // The value of an unknown key has ended (a scalar, or a skipped object or array).
    bool valueDone()
    {
        switch (m_state) {
        case State::rootValue:
            m_state = State::root;
            return true;
        case State::appValue:
            m_state = State::app;
            return true;
        case State::spanValue:
            m_state = State::span;
            return true;
        default:
            return false;
        }
    }
    bool rootValueDone()
    {
        m_state = State::root;
        return true;
    }

    // Most numbers are the hours' integers, which take the short way.
    bool integer(qint64 i)
    {
        if (m_state == State::list) {
            m_hours.push_back(i);
            return true;
        }
        return number(Json::numberOf(int64_t(i)));
    }

    bool number(const Json::Number &n)
    {
        switch (m_state) {
        case State::list: {
            const std::optional<qint64> seconds = n.toInteger();
            if (!seconds)
                return false;
            m_hours.push_back(*seconds);
            return true;
        }
        case State::spanValue:
            if (m_key == Name::start || m_key == Name::end) {
                (m_key == Name::start ? m_span.start : m_span.end) = Instant{n.toDouble()};
                m_state = State::span;
                return true;
            }
            return otherValue();
        default:
            return otherValue();
        }
    }

    State m_state = State::start;
    Name m_key = Name::other;
    unsigned m_rootSeen = 0;
    unsigned m_seen = 0;
    AppRecord m_app;
    Span m_span;
    QList<Span> m_spans;
    QString m_dayKey;
    DayApps m_day;
    QString m_listKey;
    std::vector<qint64> m_hours; // the list being read, copied into its QList at its end
    Json::Names interned; // the same few application ids come back on every day
};

} // namespace

std::optional<UsageStore> readUsageQuickly(const QByteArray &bytes)
{
    UsageReader reader;
    if (!Json::parseEvents(bytes, reader) || !reader.finished())
        return std::nullopt;
    return std::move(reader.store);
}

} // namespace Tracking
