#include "app/look/DateTexts.h"

#include <QList>

#include <algorithm>
#include <initializer_list>

namespace Plenwick::DateTexts {

namespace {

// Qt 6.4 has no date skeletons, so the shorter forms are cut out of the locale's long date
// format ("dddd, d MMMM yyyy" in en_GB). The format is read as fields (weekday, day, month,
// year), each with the literal text bound to it ("d." in de_DE, "d日" in ja_JP, "yyyy 'г'." in
// ru_RU), and the separators between them; a cut keeps some fields, each with the separator
// that stood right before it.
enum class Kind { weekday, day, month, year };

struct Field {
    Kind kind;
    QString token; // "dddd", "d", "MMMM", "yyyy"...
    QString prefix;
    QString suffix;
};

struct Format {
    QList<Field> fields;
    QList<QString> separators; // separators[i] stands between fields[i] and fields[i + 1]
};

bool isSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QChar(0x060C) || c == QChar(0x3001) || c == QChar(0xFF0C);
}

// A format's fields and literal texts (quotes taken off), literal runs joined.
struct Piece {
    QString token; // empty for literal text
    QString text;
};

QList<Piece> pieces(const QString &format)
{
    QList<Piece> out;
    const auto literal = [&out](const QString &text) {
        if (!out.isEmpty() && out.last().token.isEmpty())
            out.last().text += text;
        else
            out.append({QString(), text});
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // '' is a quote; otherwise everything up to the closing quote is literal.
            if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\'')) {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString text;
            qsizetype j = i + 1;
            for (; j < format.size(); ++j) {
                if (format[j] != QLatin1Char('\'')) {
                    text += format[j];
                } else if (j + 1 < format.size() && format[j + 1] == QLatin1Char('\'')) {
                    text += QLatin1Char('\'');
                    ++j;
                } else {
                    ++j;
                    break;
                }
            }
            literal(text);
            i = j;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            qsizetype j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            out.append({format.mid(i, j - i), QString()});
            i = j;
        } else {
            literal(QString(c));
            ++i;
        }
    }
    return out;
}

Kind kindOf(const QString &token)
{
    if (token.startsWith(QLatin1Char('y')))
        return Kind::year;
    if (token.startsWith(QLatin1Char('M')))
        return Kind::month;
    return token.size() >= 3 ? Kind::weekday : Kind::day;
}

Format parse(const QString &text)
{
    const QList<Piece> all = pieces(text);
    Format out;
    QString prefix; // literal text that touches the next field
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Piece &piece = all[i];
        if (!piece.token.isEmpty()) {
            out.fields.append({kindOf(piece.token), piece.token, prefix, QString()});
            prefix.clear();
            while (out.separators.size() < out.fields.size() - 1)
                out.separators.append(QString()); // two fields that touch
            continue;
        }
        if (out.fields.isEmpty()) {
            prefix = piece.text;
            continue;
        }
        if (i + 1 == all.size()) {
            out.fields.last().suffix = piece.text;
            break;
        }
        // Between two fields: what touches the previous field belongs to it, what touches the
        // next one to that, the rest separates them. Without a separator it all goes to the
        // previous field ("年" after the year in ja_JP).
        const QString &between = piece.text;
        qsizetype start = 0;
        while (start < between.size() && !isSeparator(between[start]))
            ++start;
        qsizetype end = between.size();
        while (end > start && !isSeparator(between[end - 1]))
            --end;
        out.fields.last().suffix = between.left(start);
        out.separators.append(between.mid(start, end - start));
        prefix = between.mid(end);
    }
    return out;
}

bool has(const Format &format, Kind kind)
{
    return std::any_of(format.fields.begin(), format.fields.end(), [kind](const Field &f) { return f.kind == kind; });
}

// The locale's long date format, or a plain one where the locale's lacks one of the fields.
Format longFormat(const QLocale &locale)
{
    Format format = parse(locale.dateFormat(QLocale::LongFormat));
    for (Kind kind : {Kind::weekday, Kind::day, Kind::month, Kind::year})
        if (!has(format, kind))
            return parse(QStringLiteral("dddd, d MMMM yyyy"));
    return format;
}

// A format pattern built of fields and literal text; each run of literal text is quoted whole
// (two quoted runs side by side would read as an escaped quote).
class Pattern {
public:
    void literal(const QString &text) { m_pending += text; }
    void field(const QString &token)
    {
        flush();
        m_text += token;
    }
    QString text()
    {
        flush();
        return m_text;
    }

private:
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_pending.replace(QLatin1Char('\''), QStringLiteral("''"));
        m_text += QLatin1Char('\'') + m_pending + QLatin1Char('\'');
        m_pending.clear();
    }
    QString m_text;
    QString m_pending;
};

struct Cut {
    std::initializer_list<Kind> keep;
    bool shortMonth = false;
    const char *separator = nullptr; // in place of the format's own separators
};

QString cut(const QLocale &locale, QDate date, const Cut &how)
{
    const Format format = longFormat(locale);
    Pattern pattern;
    bool first = true;
    for (qsizetype i = 0; i < format.fields.size(); ++i) {
        const Field &field = format.fields[i];
        if (std::find(how.keep.begin(), how.keep.end(), field.kind) == how.keep.end())
            continue;
        if (!first)
            pattern.literal(how.separator ? QString::fromUtf8(how.separator) : format.separators[i - 1]);
        first = false;
        pattern.literal(field.prefix);
        pattern.field(how.shortMonth && field.token == QLatin1String("MMMM") ? QStringLiteral("MMM") : field.token);
        pattern.literal(field.suffix);
    }
    return locale.toString(date, pattern.text());
}

} // namespace

QString weekdayDayMonth(const QLocale &locale, QDate date)
{
    return cut(locale, date, {{Kind::weekday, Kind::day, Kind::month}});
}

QString dayMonth(const QLocale &locale, QDate date) { return cut(locale, date, {{Kind::day, Kind::month}}); }

QString dayMonthYear(const QLocale &locale, QDate date)
{
    return cut(locale, date, {{Kind::day, Kind::month, Kind::year}});
}

QString shortDayMonth(const QLocale &locale, QDate date)
{
    return cut(locale, date, {{Kind::day, Kind::month}, true});
}

QString shortWeekday(const QLocale &locale, QDate date)
{
    return date.isValid() ? locale.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat) : QString();
}

QString weekday(const QLocale &locale, QDate date)
{
    return date.isValid() ? locale.standaloneDayName(date.dayOfWeek(), QLocale::LongFormat) : QString();
}

QString narrowWeekday(const QLocale &locale, QDate date)
{
    return date.isValid() ? locale.standaloneDayName(date.dayOfWeek(), QLocale::NarrowFormat) : QString();
}

QString weekdayDay(const QLocale &locale, QDate date)
{
    // Weekday and day side by side, in the locale's order: "Monday 21", "Montag 21.".
    return cut(locale, date, {{Kind::weekday, Kind::day}, false, " "});
}

QString shortDateTime(const QLocale &locale, const QDateTime &t)
{
    if (!t.isValid())
        return QString();
    return cut(locale, t.date(), {{Kind::day, Kind::month, Kind::year}, true}) + QStringLiteral(", ") +
           locale.toString(t.time(), QLocale::ShortFormat);
}

} // namespace Plenwick::DateTexts
