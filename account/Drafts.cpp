/*
 * Turns what a person enters for a task into changes for the tasks table. A TaskDraft starts empty
 * or from an existing row; problem() should be asked first, because newTask() and edit() do not
 * validate. Both build on patch(), which writes the draft as column values: newTask() adds an id
 * and starting values, and edit() keeps only the columns that differ from the row. shift() stands
 * apart and moves a clock time by some minutes.
 */
#include "account/Drafts.h"

#include "account/Day.h"
#include "account/Text.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace Account {

namespace {

constexpr qsizetype maxTitleLength = 200;

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Qt 6.4 loses the pairing of regional indicators (flags) after an emoji and splits the flags
// that follow. Each flag, paired from the start of every run of indicators as Unicode pairs them,
// becomes one plain letter here: that letter clusters with its neighbours exactly as the flag does.
QString withFlagsAsLetters(const QString &text)
{
    // The indicator at i (a surrogate pair), if there is one.
    const auto indicatorAt = [&text](qsizetype i) {
        return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()
            && isRegionalIndicator(QChar::surrogateToUcs4(text[i], text[i + 1]));
    };
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        if (!indicatorAt(i)) {
            // out stays null until the first flag turns up, so a text without flags is returned as
            // it is, with no copy built.
            if (!out.isNull())
                out.append(text[i]);
            ++i;
            continue;
        }
        // Catches up on everything before the first flag. The append that follows makes out
        // non-null even when i is 0.
        if (out.isNull())
            out = text.left(i);
        out.append(QLatin1Char('X'));
        // Two indicators form one flag and take four UTF-16 units, while an unpaired one takes
        // two. A run of three therefore becomes "XX".
        i += indicatorAt(i + 2) ? 4 : 2;
    }
    return out.isNull() ? text : out;
}

// User-perceived characters, counted only as far as needed to tell whether the limit is passed.
qsizetype graphemes(const QString &text, qsizetype stopAfter)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, withFlagsAsLetters(text));
    qsizetype n = 0;
    // Stops one past the limit: with 200 the result is at most 201, which is enough for the
    // caller's comparison however long the text is.
    while (n <= stopAfter && finder.toNextBoundary() != -1)
        ++n;
    return n;
}

// An unset field is written as an explicit null, so clearing a date or time shows up as a change
// in edit().
Sync::Value textOrNull(const std::optional<QString> &text)
{
    return text ? Sync::Value(*text) : Sync::Value::null();
}

} // namespace

// A row without a category is shown as personal. edit() reads the old row the same way, so this
// default alone does not count as a change.
TaskDraft::TaskDraft(const TaskRow &row)
    : title(row.title), category(row.category.value_or(QStringLiteral("personal"))), date(row.date),
      start(row.start_time), minutes(row.duration_min), project(row.project_id)
{
}

const QStringList &TaskDraft::categories()
{
    static const QStringList list{QStringLiteral("work"), QStringLiteral("personal"), QStringLiteral("fitness"),
                                  QStringLiteral("finance"), QStringLiteral("learning")};
    return list;
}

// Reports only the first problem found, in the order of the checks.
std::optional<QString> TaskDraft::problem() const
{
    // Trimmed just as in patch(), so the text measured here is the text that gets stored.
    const QString name = title.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Give the task a name");
    if (graphemes(name, maxTitleLength) > maxTitleLength)
        return QStringLiteral("The name is too long");
    if (date && !Day::date(*date))
        return QStringLiteral("Use a real date");
    // Both ends are allowed: 5 and 1440, which is 24 * 60.
    if (minutes && (*minutes < 5 || *minutes > 1440))
        return QStringLiteral("A task lasts 5 minutes to 24 hours");
    return std::nullopt;
}

Sync::Data TaskDraft::patch() const
{
    return Sync::Data{
        {QStringLiteral("title"), Sync::Value(title.trimmed())},
        {QStringLiteral("category"), Sync::Value(category)},
        {QStringLiteral("date"), textOrNull(date)},
        {QStringLiteral("start_time"), textOrNull(start)},
        {QStringLiteral("duration_min"), minutes ? Sync::Value(*minutes) : Sync::Value::null()},
        {QStringLiteral("project_id"), project ? Sync::Value(uuidText(*project)) : Sync::Value::null()},
    };
}

// Builds a version 7 UUID: 48 bits of milliseconds, then random bits around the fixed version and
// variant marks. Ids from a later millisecond sort after earlier ones; within the same millisecond
// the order is random.
QString newId(const QDateTime &moment)
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<quint8, 16> bytes{};
    // Unpacks each word from its lowest byte up: byte 5 comes from bits 8 to 15 of word 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = quint8(words[i / 4] >> (8 * (i % 4)));

    // A moment before 1970 has no place in the layout; it takes the earliest one.
    const quint64 ms = quint64(std::max<qint64>(0, moment.toMSecsSinceEpoch()));
    // The time replaces the first six random bytes, highest byte first (shift 40 down to 0), which
    // is what makes the text sort by time.
    for (int i = 0; i < 6; ++i)
        bytes[size_t(i)] = quint8(ms >> (8 * (5 - i)));
    // Only the upper four bits are fixed, to version 7: a random 0xAB becomes 0x7B.
    bytes[6] = quint8(0x70 | (bytes[6] & 0x0F));
    // The top two bits become 10, the standard variant, and the other six stay random: 0xFF
    // becomes 0xBF.
    bytes[8] = quint8(0x80 | (bytes[8] & 0x3F));

    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex();
    const QString digits = QString::fromLatin1(hex);
    return digits.mid(0, 8) + QLatin1Char('-') + digits.mid(8, 4) + QLatin1Char('-') + digits.mid(12, 4)
        + QLatin1Char('-') + digits.mid(16, 4) + QLatin1Char('-') + digits.mid(20, 12);
}

Change newTask(const TaskDraft &draft, const QDateTime &moment)
{
    Sync::Data patch = draft.patch();
    patch.insert(QStringLiteral("priority"), Sync::Value(QStringLiteral("medium")));
    patch.insert(QStringLiteral("status"), Sync::Value(QStringLiteral("not_started")));
    // The creation time serves as the sort position, so newer tasks get higher values without
    // looking at existing rows.
    patch.insert(QStringLiteral("sort_order"), Sync::Value(moment.toMSecsSinceEpoch()));
    return Change{QStringLiteral("tasks"), newId(moment), patch};
}

// Compares patch with patch, not row with draft, so trimming alone makes no difference: a stored
// "Run " and an entered "Run" yield no change.
std::optional<Change> edit(const TaskRow &row, const TaskDraft &draft)
{
    const Sync::Data before = TaskDraft(row).patch();
    Sync::Data changed;
    const Sync::Data after = draft.patch();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || *old != it.value())
            changed.insert(it.key(), it.value());
    }
    if (changed.isEmpty())
        return std::nullopt;
    return Change{QStringLiteral("tasks"), uuidText(row.id), changed};
}

std::optional<QString> shift(const QString &time, qint64 minutes)
{
    QList<qint64> numbers;
    for (const QStringView piece : QStringView(time).split(u':', Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> n = wholeNumber(piece))
            numbers.append(*n);
        // Two numbers are enough, so "09:30:00" is read as 09:30 and its seconds are ignored.
        if (numbers.size() == 2)
            break;
    }
    if (numbers.size() < 2)
        return std::nullopt;
    qint64 total = 0;
    if (__builtin_mul_overflow(numbers[0], qint64(60), &total) || __builtin_add_overflow(total, numbers[1], &total)
        || __builtin_add_overflow(total, minutes, &total))
        return std::nullopt;
    // The result stays within the day instead of wrapping, and 1425 is 23:45. So "23:30" plus 60
    // gives "23:45", and "00:10" minus 30 gives "00:00".
    total = std::clamp<qint64>(total, 0, 1425);
    return QString::asprintf("%02d:%02d", int(total / 60), int(total % 60));
}

} // namespace Account
