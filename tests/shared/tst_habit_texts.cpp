/*
 * Checks the symbol, the status line and the progress fraction worked out from a habit row and the
 * value logged for a day. Each table row is turned into a habit row by habit(), and the result is
 * compared with the text or number expected. The columns hold plain types, so a missing value
 * travels as a marker: an empty kind, a target of -1, a null string or NaN. The tests turn these
 * back into unset fields before they call the code under test.
 */
#include "app/shared/HabitText.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Plenwick;

namespace {

using Days = QList<qint64>;

// An empty kind leaves the row without one, and a null unit leaves the field as the constructor
// set it. The target goes in as given, so 0 stays different from no target.
Account::HabitRow habit(const QString &kind, std::optional<qint64> target = std::nullopt, const QString &unit = {})
{
    Account::HabitRow h(QUuid::createUuid(), QStringLiteral("Habit"), kind.isEmpty() ? std::nullopt : std::optional<QString>(kind),
                        std::nullopt, std::nullopt, target);
    if (!unit.isNull())
        h.unit = unit;
    return h;
}

constexpr double none = std::numeric_limits<double>::quiet_NaN(); // nothing logged

// NaN is not equal even to itself, so a comparison with none would never match; isnan() is needed.
std::optional<double> logged(double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); }

} // namespace

class TestHabitTexts : public QObject {
    Q_OBJECT
private slots:
    void symbols_data()
    {
        QTest::addColumn<QString>("icon"); // null: no icon
        QTest::addColumn<QString>("symbol");
        const QList<std::pair<const char *, const char *>> table{
            {"dumbbell", "dumbbell.fill"}, {"book", "book.fill"}, {"droplets", "drop.fill"}, {"brain", "brain.head.profile"},
            {"code", "chevron.left.forwardslash.chevron.right"}, {"footprints", "figure.walk"}, {"moon", "moon.fill"},
            {"pen", "pencil"}, {"heart", "heart.fill"}, {"leaf", "leaf.fill"}, {"sparkles", "sparkles"}, {"sun", "sun.max.fill"}};
        // The key doubles as the row's name, so a failure says which icon it was.
        for (const auto &[key, symbol] : table)
            QTest::newRow(key) << QString::fromLatin1(key) << QString::fromLatin1(symbol);
        // Keys match exactly. Neither case nor blanks are evened out, and whatever is not in the
        // table gets the checkmark.
        QTest::newRow("another case") << "Dumbbell" << "checkmark";
        QTest::newRow("a leading blank") << " dumbbell" << "checkmark";
        QTest::newRow("unknown") << "rocket" << "checkmark";
        QTest::newRow("empty") << "" << "checkmark";
        QTest::newRow("none") << QString() << "checkmark";
    }
    void symbols()
    {
        QFETCH(QString, icon);
        Account::HabitRow h = habit(QStringLiteral("check"));
        // A null column leaves the icon unset, while an empty string is stored as an icon; the two
        // are separate cases.
        if (!icon.isNull())
            h.icon = icon;
        QTEST(habitSymbol(h), "symbol");
    }

    // The first row meets two rules at once: 9 of 8 pages would be done, but the habit runs on
    // days 0 and 6 and the date is day 1, so "Not today" wins.
    void status_data()
    {
        QTest::addColumn<QString>("kind"); // empty: none (a check)
        QTest::addColumn<qint64>("target"); // -1: none
        QTest::addColumn<QString>("unit");  // null: none
        QTest::addColumn<Days>("days");     // empty: every day
        QTest::addColumn<double>("value");  // NaN: nothing logged
        QTest::addColumn<QString>("english");
        // The wording is the same in both columns; the locale changes only the decimal and
        // grouping signs.
        QTest::addColumn<QString>("german");

        // 2026-12-21 is a Monday (1).
        QTest::newRow("done on a day off") << "count" << 8ll << "pages" << Days{0, 6} << 9.0 << "Not today" << "Not today";
        QTest::newRow("done") << "count" << 8ll << "pages" << Days{} << 8.0 << "Done today" << "Done today";
        // A check ignores its target: this row has 5, yet no "0 of 5" appears. The next row shows
        // the same for a habit without a kind.
        QTest::newRow("a check, not done") << "check" << 5ll << QString() << Days{} << 0.0 << "Not done yet" << "Not done yet";
        QTest::newRow("no kind, not done") << "" << 5ll << QString() << Days{} << none << "Not done yet" << "Not done yet";
        // Without a target there is nothing to count towards, so the half that was logged is not
        // shown.
        QTest::newRow("no target") << "count" << -1ll << "pages" << Days{} << 0.5 << "Not done yet" << "Not done yet";
        QTest::newRow("target 1, nothing") << "count" << 1ll << QString() << Days{} << none << "Not done yet" << "Not done yet";
        // With a target of 1, a count appears only once something is logged: nothing gives "Not
        // done yet", 0.5 gives "0.5 of 1".
        QTest::newRow("target 1, a half") << "count" << 1ll << QString() << Days{} << 0.5 << "0.5 of 1" << "0,5 of 1";
        QTest::newRow("target 0, a half") << "progress" << 0ll << QString() << Days{} << 0.0 << "Not done yet" << "Not done yet";
        QTest::newRow("target 8, nothing") << "count" << 8ll << "pages" << Days{} << none << "0 of 8 pages" << "0 of 8 pages";
        QTest::newRow("no unit") << "count" << 8ll << QString() << Days{} << 3.0 << "3 of 8" << "3 of 8";
        // Millilitres are shown as litres, whatever the case of the unit: 1250 / 1000 is 1.25 and
        // 2000 / 1000 is 2.
        QTest::newRow("ML") << "count" << 2000ll << "ML" << Days{} << 1250.0 << "1.25 of 2 L" << "1,25 of 2 L";
        // Blanks around the unit do not matter either. 1 ml is 0.001 L, which rounds to 0, while
        // the target becomes 2.5.
        QTest::newRow(" ml ") << "count" << 2500ll << " ml " << Days{} << 1.0 << "0 of 2.5 L" << "0 of 2,5 L";
        // Litres keep two decimals, where other amounts are rounded to one.
        QTest::newRow("ml, three quarters") << "count" << 2000ll << "ml" << Days{} << 750.0 << "0.75 of 2 L" << "0,75 of 2 L";
        // In litres both numbers are grouped: 1500000 ml is 1,500 L and 12500000 ml is 12,500 L.
        QTest::newRow("ml, a big target") << "count" << 12500000ll << "ml" << Days{} << 1500000.0 << "1,500 of 12,500 L"
                                          << "1.500 of 12.500 L";
        QTest::newRow("a timer in minutes") << "timer" << 30ll << " min " << Days{} << 12.5 << "12.5 of 30 min" << "12,5 of 30 min";
        QTest::newRow("no trailing zero") << "count" << 8ll << "pages" << Days{} << 2.0 << "2 of 8 pages" << "2 of 8 pages";
        // 2.04 rounds to 2.0, and the zero is then left off.
        QTest::newRow("rounded to a tenth") << "count" << 8ll << QString() << Days{} << 2.04 << "2 of 8" << "2 of 8";
        // Outside litres only the amount is grouped; the target stays 10000 in either language.
        QTest::newRow("grouped amount, plain target") << "count" << 10000ll << "steps" << Days{} << 1234.0 << "1,234 of 10000 steps"
                                                      << "1.234 of 10000 steps";
        QTest::newRow("any other kind") << "breathe" << 4ll << QString() << Days{} << 0.5 << "0.5 of 4" << "0,5 of 4";
    }
    void status()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, target);
        QFETCH(QString, unit);
        QFETCH(Days, days);
        QFETCH(double, value);
        QFETCH(QString, english);
        QFETCH(QString, german);
        Account::HabitRow h = habit(kind, target < 0 ? std::nullopt : std::optional<qint64>(target), unit);
        if (!days.isEmpty())
            h.days = days;
        // A fixed date keeps the day rule independent of when the test runs, and the explicit
        // locales below do the same for the machine's settings.
        const QString day = QStringLiteral("2026-12-21");
        QCOMPARE(habitStatusText(h, logged(value), day, QLocale(QLocale::English, QLocale::UnitedKingdom)), english);
        QCOMPARE(habitStatusText(h, logged(value), day, QLocale(QLocale::German, QLocale::Germany)), german);
    }

    void progress_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("target"); // -1: none
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("progress");
        QTest::newRow("done") << "count" << 8ll << 8.0 << 1.0;
        // The fraction is value over target: 3 / 8 is 0.375.
        QTest::newRow("three eighths") << "count" << 8ll << 3.0 << 0.375;
        QTest::newRow("target 2") << "count" << 2ll << 1.0 << 0.5;
        QTest::newRow("no target, a half") << "progress" << -1ll << 0.0 << 0.0;
        QTest::newRow("no target on a count") << "count" << -1ll << 0.5 << 0.5;
        QTest::newRow("target 1 divides by 1") << "count" << 1ll << 0.25 << 0.25;
        // A target of 0 must not become the divisor; 1 takes its place, so 0.5 stays 0.5.
        QTest::newRow("target 0 divides by 1") << "breathe" << 0ll << 0.5 << 0.5;
        QTest::newRow("nothing logged") << "count" << 8ll << none << 0.0;
        // 9 / 5 would be 1.8, but progress stops at 1.
        QTest::newRow("capped") << "breathe" << 5ll << 9.0 << 1.0;
    }
    void progress()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, target);
        QFETCH(double, value);
        const Account::HabitRow h = habit(kind, target < 0 ? std::nullopt : std::optional<qint64>(target));
        // The expected fractions, such as 3/8 and 1/4, are exact in binary, so rounding does not
        // blur the comparison.
        QTEST(habitProgress(h, logged(value)), "progress");
    }
};

QTEST_MAIN(TestHabitTexts)
#include "tst_habit_texts.moc"
