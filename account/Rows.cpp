/*
 * Decodes the server's JSON objects into row structs, where a record comes out whole or not at
 * all. Each fromJson sets a Reader on the object, fills a row field by field and ends with done(),
 * which hands out the row only if no read failed. The Reader's error text is the shared state:
 * once set, later reads yield nothing, so no checks are needed between fields. The UUID functions
 * serve these reads and turn ids back into text.
 */
#include "account/Rows.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Account {

namespace {

// Reads one record. A missing key or null is absent; any other JSON type than the one asked for
// fails the whole record. The first failure is kept and later reads are skipped.
class Reader {
public:
    // Keeps the pointer to the record name without copying it, so the name must outlive the
    // reader; the callers here pass literals. A JSON null fails as well, since it is not an
    // object.
    Reader(const QJsonValue &json, const char *record) : m_record(record)
    {
        if (json.isObject())
            m_object = json.toObject();
        else
            fail(QStringLiteral("expected an object"));
    }

    // An empty error text is the only sign of success, so a failure must store a text that is not
    // empty.
    bool ok() const { return m_error.isEmpty(); }

    // The value may hold placeholders from failed reads, which is why it leaves only through this
    // check. On success *error is left as it was.
    template <typename T>
    std::optional<T> done(T value, QString *error) const
    {
        if (ok())
            return value;
        if (error)
            *error = m_error;
        return std::nullopt;
    }

    // Optional readers.
    std::optional<QString> text(const char *key)
    {
        const QJsonValue v = present(key);
        // Undefined stands for an absent value and for an earlier failure alike; done() tells the
        // two apart at the end.
        if (v.isUndefined())
            return std::nullopt;
        if (!v.isString())
            return wrong<QString>(key, "a text");
        return v.toString();
    }

    std::optional<bool> boolean(const char *key)
    {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        if (!v.isBool())
            return wrong<bool>(key, "a bool");
        return v.toBool();
    }

    std::optional<double> number(const char *key)
    {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        if (!v.isDouble())
            return wrong<double>(key, "a number");
        return v.toDouble();
    }

    std::optional<qint64> integer(const char *key)
    {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        const std::optional<qint64> n = Sync::jsonInteger(v);
        if (!n)
            return wrong<qint64>(key, "a whole number");
        return n;
    }

    std::optional<QList<qint64>> integers(const char *key)
    {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        if (!v.isArray())
            return wrong<QList<qint64>>(key, "a list of whole numbers");
        QList<qint64> out;
        const QJsonArray array = v.toArray();
        out.reserve(array.size());
        // One bad element fails the whole record, so [1, "x"] is not shortened to [1]. An empty
        // array gives an empty list, which differs from an absent one.
        for (const QJsonValue &element : array) {
            const std::optional<qint64> n = Sync::jsonInteger(element);
            if (!n)
                return wrong<QList<qint64>>(key, "a list of whole numbers");
            out.append(*n);
        }
        return out;
    }

    std::optional<QUuid> uuid(const char *key)
    {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        const std::optional<QUuid> id = v.isString() ? parseUuid(v.toString()) : std::nullopt;
        if (!id)
            return wrong<QUuid>(key, "a UUID");
        return id;
    }

    std::optional<Recurrence> recurrence(const char *key)
    {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        QString why;
        // The rule is read by a Reader of its own, and its message is wrapped in this one's. A
        // task whose rule lacks freq reports "task.recurrence: recurrence.freq: required, but
        // missing or null".
        std::optional<Recurrence> rule = Recurrence::fromJson(v, &why);
        if (!rule && ok())
            m_error = QStringLiteral("%1.%2: %3").arg(QLatin1String(m_record), QLatin1String(key), why);
        return rule;
    }

    // Required readers: absent or null fails too.
    QString requiredText(const char *key) { return required(key, text(key)); }
    QUuid requiredUuid(const char *key) { return required(key, uuid(key)); }

private:
    // The value under key, or undefined when the key is missing, null, or reading already failed.
    QJsonValue present(const char *key) const
    {
        if (!ok())
            return QJsonValue(QJsonValue::Undefined);
        const QJsonValue v = m_object.value(QLatin1String(key));
        return v.isNull() ? QJsonValue(QJsonValue::Undefined) : v;
    }

    // Runs after the optional reader, so a title of 5 has already stored "task.title: expected a
    // text", and ok() keeps that from being replaced by "missing or null". The T() returned on
    // failure only fills the field until done() rejects the row. Required means present: an empty
    // text passes.
    template <typename T>
    T required(const char *key, const std::optional<T> &value)
    {
        if (value)
            return *value;
        if (ok())
            m_error = QStringLiteral("%1.%2: required, but missing or null").arg(QLatin1String(m_record), QLatin1String(key));
        return T();
    }

    template <typename T>
    std::optional<T> wrong(const char *key, const char *expected)
    {
        if (ok())
            m_error = QStringLiteral("%1.%2: expected %3").arg(QLatin1String(m_record), QLatin1String(key), QLatin1String(expected));
        return std::nullopt;
    }

    void fail(const QString &why) { m_error = QStringLiteral("%1: %2").arg(QLatin1String(m_record), why); }

    const char *m_record;
    QJsonObject m_object;
    QString m_error;
};

// Compares with the ASCII ranges, so digits of other scripts are refused.
bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    // 32 digits and 4 dashes make the 36 characters. The check comes before fromString because
    // that also takes text in braces and answers bad text with a null UUID instead of a failure.
    for (qsizetype i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != QLatin1Char('-') : !isHex(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

// Only freq is required, and it is kept as whatever text came; its meaning is not checked here.
std::optional<Recurrence> Recurrence::fromJson(const QJsonValue &json, QString *error)
{
    Reader r(json, "recurrence");
    Recurrence rule;
    rule.freq = r.requiredText("freq");
    rule.interval = r.integer("interval");
    rule.byWeekday = r.integers("byWeekday");
    rule.until = r.text("until");
    rule.count = r.integer("count");
    return r.done(rule, error);
}

// Dates and times stay plain text, so a malformed day still decodes. A malformed recurrence,
// however, fails the whole task.
std::optional<TaskRow> TaskRow::fromJson(const QJsonValue &json, QString *error)
{
    Reader r(json, "task");
    TaskRow row;
    row.id = r.requiredUuid("id");
    row.title = r.requiredText("title");
    row.status = r.text("status");
    row.category = r.text("category");
    row.date = r.text("date");
    row.start_time = r.text("start_time");
    row.due_date = r.text("due_date");
    row.due_time = r.text("due_time");
    row.duration_min = r.integer("duration_min");
    row.recurrence = r.recurrence("recurrence");
    row.project_id = r.uuid("project_id");
    row.parent_id = r.uuid("parent_id");
    return r.done(row, error);
}

// The initializers follow the order in which the members are declared, not that of the parameters.
// Fields without a parameter, such as unit and archived, stay absent.
HabitRow::HabitRow(QUuid id, QString name, std::optional<QString> kind, std::optional<QList<qint64>> days,
                   std::optional<QString> start_date, std::optional<qint64> daily_target)
    : id(id), name(std::move(name)), kind(std::move(kind)), start_date(std::move(start_date)),
      daily_target(daily_target), days(std::move(days))
{
}

std::optional<HabitRow> HabitRow::fromJson(const QJsonValue &json, QString *error)
{
    Reader r(json, "habit");
    HabitRow row;
    row.id = r.requiredUuid("id");
    row.name = r.requiredText("name");
    row.kind = r.text("kind");
    row.unit = r.text("unit");
    row.start_date = r.text("start_date");
    row.reminder_time = r.text("reminder_time");
    row.icon = r.text("icon");
    row.daily_target = r.integer("daily_target");
    row.total_target = r.integer("total_target");
    row.days = r.integers("days");
    row.archived = r.boolean("archived");
    row.sort_order = r.number("sort_order");
    return r.done(row, error);
}

std::optional<ProjectRow> ProjectRow::fromJson(const QJsonValue &json, QString *error)
{
    Reader r(json, "project");
    ProjectRow row;
    row.id = r.requiredUuid("id");
    row.name = r.requiredText("name");
    row.objective = r.text("objective");
    row.status = r.text("status");
    row.deadline = r.text("deadline");
    row.next_action = r.text("next_action");
    row.blockers = r.text("blockers");
    row.archived = r.boolean("archived");
    row.sort_order = r.number("sort_order");
    return r.done(row, error);
}

// The order of the reads decides which error is reported: with both due_date and title of the
// wrong type, due_date is named.
std::optional<ProjectItemRow> ProjectItemRow::fromJson(const QJsonValue &json, QString *error)
{
    Reader r(json, "project item");
    ProjectItemRow row;
    row.id = r.requiredUuid("id");
    row.project_id = r.uuid("project_id");
    row.kind = r.text("kind");
    row.status = r.text("status");
    row.due_date = r.text("due_date");
    row.title = r.requiredText("title");
    row.sort_order = r.number("sort_order");
    return r.done(row, error);
}

} // namespace Account
