// The quick JSON readers and writers of the usage file, the limits file, the unsent rows and the
// server's row pages, held against the QJsonDocument decoders and writers they stand in for:
// whatever a quick reader takes must read exactly as the QJsonDocument decoder reads it (and
// what that decoder refuses stays refused), and the writers give the bytes QJsonDocument gave.
#include "json/ReaderPairs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace Tracking;

namespace {

// ---- Random values ---------------------------------------------------------------------------

struct Random {
    // Seeded once and drawn from by all the methods below, so the order of the draws is part of
    // the input: a draw added or moved in one method changes every value after it. With a fixed
    // seed a failing run can be repeated.
    QRandomGenerator g;
    // Matters only while surrogates are allowed; without them string() puts an x before an opening
    // U+FEFF in any case.
    bool openingBom = true; // texts may open with U+FEFF
    explicit Random(quint32 seed) : g(seed) {}

    // Gives 0 to n - 1, so n must be above 0. chance(30) is true for the draws 0 to 29 of 100.
    int below(int n) { return int(g.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // A text of odd characters; `surrogates`: also lone UTF-16 surrogates and an opening U+FEFF.
    QString string(bool surrogates = true)
    {
        static const char16_t palette[] = {u'a', u'Z', u'0', u' ', u'-', u'.', u'"', u'\\', u'/', 0x01, 0x1f, u'\n',
                                           u'\t', 0x7f, 0xe9, 0x2028, 0xfeff, 0xffff, 0x4e2d};
        QString s;
        const int n = below(9);
        for (int i = 0; i < n; ++i) {
            // The palette has 19 entries, so the pick runs from 0 to 21: up to 18 it is a palette
            // character, 19 is a whole pair, and 20 and 21 go to the last two branches. There 21
            // gives the first half of a pair and 20 the second, so a 21 followed by a 20 happens
            // to make a valid pair.
            const int pick = below(int(std::size(palette)) + 3);
            if (pick < int(std::size(palette))) {
                s += QChar(palette[pick]);
            } else if (pick == int(std::size(palette))) {
                s += QString::fromUtf8("\xF0\x9F\x98\x80"); // a pair
            } else if (surrogates) {
                s += QChar(char16_t(pick % 2 ? 0xd83d : 0xde00)); // a lone half of one
            } else {
                s += QChar(u'x');
            }
        }
        // QJsonDocument drops U+FEFF at the start of a string; the quick readers leave such to it.
        if ((!surrogates || !openingBom) && s.startsWith(QChar(0xfeff)))
            s.prepend(QChar(u'x'));
        return s;
    }

    double real()
    {
        // Values at the edges of printing and reading a double: 2^53 and the next one above it,
        // where whole numbers begin to be skipped, the smallest value above zero, very large ones,
        // and minus zero, which compares equal to 0.0 but is written with a sign.
        static const double special[] = {0.0, 1.0, -1.0, 0.1, 1.0 / 3, 798123456.125, 1e15, 1e16, 9007199254740992.0,
                                         9007199254740994.0, -9007199254740994.0, 1e21, 1e300, 5e-324, 2e-5, 1e-4,
                                         123456789012.5, 9.2e18, 1e19, -0.0};
        // Half of the draws take a listed value. Of the rest three in ten are whole numbers, 15 in
        // 100 overall, shifted right by 0 to 63 bits so that short numbers come up as often as
        // long ones. The other 35 in 100 are random bit patterns.
        if (chance(50))
            return special[below(int(std::size(special)))];
        if (chance(30))
            return double(qint64(g.generate64()) >> below(64));
        double d;
        // Taking 64 random bits as a double spreads the values over all exponents. Infinity and
        // NaN are drawn again: JSON has no form for them, and the callers use the result of
        // toJson() without asking whether there is one.
        do {
            const quint64 bits = g.generate64();
            std::memcpy(&d, &bits, sizeof d);
        } while (!std::isfinite(d));
        return d;
    }

    qint64 integer()
    {
        // The last one is 2^53 + 1, the first whole number a double cannot hold: a reader that
        // went through a double would come back with 9007199254740992. The two limits are the ends
        // of what 64 bits take.
        static const qint64 special[] = {0, 1, -1, 3600, std::numeric_limits<qint64>::min(),
                                         std::numeric_limits<qint64>::max(), 9007199254740993LL};
        if (chance(40))
            return special[below(int(std::size(special)))];
        return qint64(g.generate64()) >> below(64);
    }

    Instant instant() { return Instant{real()}; }

    UsageStore usage(bool surrogates = true)
    {
        UsageStore store;
        for (int i = below(4); i > 0; --i)
            store.apps.append(AppRecord{string(surrogates), string(surrogates)});
        for (int d = below(4); d > 0; --d) {
            // d differs on each turn, so the dated keys do not repeat. A random key may, and then
            // operator[] gives the day already there and the apps are added to it.
            DayApps &apps = store.days[chance(70) ? QStringLiteral("2026-03-0%1").arg(d) : string(surrogates)];
            for (int a = below(4); a > 0; --a) {
                HourList hours;
                // Four days in five have the usual 24 entries, the rest 0 to 29, so lists shorter
                // and longer than a day are tried. In the same way one hour in five is any 64-bit
                // number instead of 0 to 3600 seconds.
                for (int h = chance(80) ? 24 : below(30); h > 0; --h)
                    hours.append(chance(80) ? below(3601) : integer());
                apps.insert(string(surrogates), hours);
            }
        }
        if (chance(80)) {
            // Sets an empty list before the loop, which may then add nothing. An empty list and no
            // list at all are two different values, and both come up.
            store.spans.emplace();
            for (int i = below(4); i > 0; --i)
                store.spans->append(Span{string(surrogates), instant(), instant()});
        }
        return store;
    }

    QList<LimitedApp> apps(bool surrogates)
    {
        QList<LimitedApp> list;
        for (int i = below(3); i > 0; --i)
            list.append(LimitedApp{string(surrogates), string(surrogates)});
        return list;
    }

    LimitSettings limits(bool surrogates = true)
    {
        LimitSettings s;
        for (int i = below(3); i > 0; --i)
            s.limits.append(AppLimit{string(surrogates), string(surrogates), integer(), chance(50)});
        s.bedtimeOn = chance(50);
        s.bedtimeApps = apps(surrogates);
        s.focusApps = apps(surrogates);
        if (chance(60)) {
            // The session begins with both optional times unset, and each is then filled in half
            // of the cases, so all four combinations are drawn.
            s.session = FocusSession{instant(), integer(), std::nullopt, std::nullopt};
            if (chance(50))
                s.session->breakUntil = instant();
            if (chance(50))
                s.session->started = instant();
        }
        if (chance(60)) {
            s.past.emplace();
            for (int i = below(3); i > 0; --i)
                s.past->append(FocusRecord{instant(), integer()});
        }
        s.sleep = chance(50) ? QStringLiteral("22:30") : string(surrogates);
        s.wake = string(surrogates);
        return s;
    }

    Sync::Value value(int depth, bool surrogates)
    {
        // Lists and objects are picks 4 and 5, drawn only while depth is above 0, and each goes
        // one level down, so the recursion ends. value(2, …) therefore gives at most a plain value
        // inside two containers.
        switch (below(depth > 0 ? 6 : 4)) {
        case 0: return Sync::Value();
        case 1: return Sync::Value(chance(50));
        case 2: return Sync::Value(real());
        case 3: return Sync::Value(string(surrogates));
        case 4: {
            Sync::Value::List list;
            for (int i = below(3); i > 0; --i)
                list.append(value(depth - 1, surrogates));
            return Sync::Value(list);
        }
        default: {
            Sync::Value::Object object;
            for (int i = below(3); i > 0; --i)
                object.insert(string(surrogates), value(depth - 1, surrogates));
            return Sync::Value(object);
        }
        }
    }

    Sync::FieldClock clock(bool surrogates)
    {
        Sync::FieldClock c(string(surrogates));
        if (chance(50))
            c.b = string(surrogates);
        if (chance(50))
            c.p = integer();
        return c;
    }

    Sync::RowStore rows(bool surrogates = true)
    {
        Sync::RowStore store;
        for (int t = below(3) + 1; t > 0; --t) {
            // Two draws of "tasks" give the same table, whose rows are then added up. With at
            // least one table and one row to each, a store is not empty.
            Sync::TableRows &table = store[chance(70) ? QStringLiteral("tasks") : string(surrogates)];
            for (int r = below(3) + 1; r > 0; --r) {
                Sync::LocalRow row;
                row.id = string(surrogates);
                row.userId = string(surrogates);
                for (int f = below(4); f > 0; --f) {
                    const QString field = string(surrogates);
                    row.data.insert(field, value(2, surrogates));
                    // The same name goes into the data and the clocks, so each field has its
                    // clock, and a name drawn twice replaces both.
                    row.clocks.insert(field, clock(surrogates));
                }
                if (chance(60))
                    row.rowVersion = integer();
                row.dirty = chance(50);
                row.localRev = integer();
                // The key is the row's own id. The file repeats the id inside the row, and the
                // edge texts below try a file in which the two differ.
                table.insert(row.id, row);
            }
        }
        return store;
    }

    // A page of rows as the server sends it, written by QJsonDocument.
    QByteArray serverPage(const QStringList &columns, bool surrogates = true)
    {
        QJsonArray page;
        for (int r = below(4); r > 0; --r) {
            QJsonObject row{{QStringLiteral("id"), string(surrogates)}, {QStringLiteral("user_id"), string(surrogates)}};
            // Versions come as whole numbers up to 999 or as sevenths: 50 / 7 is 7.142857…, which
            // has a fraction, while 49 / 7 is a plain 7.
            row.insert(QStringLiteral("row_version"),
                       chance(70) ? QJsonValue(qint64(below(1000))) : QJsonValue(below(100000) / 7.0));
            for (const QString &column : columns) {
                // Taking value() without a check holds because real() gives finite numbers only,
                // so each drawn value has a JSON form.
                if (chance(60))
                    row.insert(column, value(2, surrogates).toJson().value());
            }
            if (chance(30))
                row.insert(string(surrogates), QStringLiteral("not a column"));
            // Three outcomes: an object in 70 of 100 rows, null in 9 (30 in 100 of the remaining
            // 30), and no such key in 21.
            if (chance(70)) {
                QJsonObject clocks;
                for (int c = below(3); c > 0; --c)
                    clocks.insert(chance(70) ? columns.value(below(int(columns.size()))) : string(surrogates),
                                  clock(surrogates).toJson());
                row.insert(QStringLiteral("field_clocks"), clocks);
            } else if (chance(30)) {
                row.insert(QStringLiteral("field_clocks"), QJsonValue::Null);
            }
            page.append(row);
        }
        return QJsonDocument(page).toJson(QJsonDocument::Compact);
    }

    // A damaged copy of a text: a byte dropped, added, changed or moved, a piece doubled, the end cut.
    QByteArray mutated(QByteArray text)
    {
        static const char *const inserts[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", "0", "1", "9", ".", "e",
                                              "E", "-", "+", " ", "n", "t", "f", "\x01", "\xc3\xa9", "\xff",
                                              "\xed\xa0\x80", "\xed\x9f\xbf", "\xf4\x90\x80\x80",
                                              "\xf4\x8f\xbf\xbf", "\xc0\xaf", "\xe0\x80\xaf", "\xe0\xa0\x80",
                                              "\xf0\x8f\xbf\xbf", "\xf0\x90\x80\x80", "\xc3", "\xe2\x80",
                                              "\\u", "\\ud83d\\ude00", "\\udc00", "\\ufeff"};
        // The pieces are C strings, which QByteArray reads up to the first NUL, so the list cannot
        // hold a NUL byte; that one has a case of its own in the switch.
        const auto insert = [this] { return QByteArray(inserts[below(int(std::size(inserts)))]); };
        for (int n = below(3) + 1; n > 0; --n) {
            // An index inside the text, or 0 when earlier edits have emptied it, since below()
            // cannot take 0. Each of the one to three edits works on what the last one left.
            const int at = text.isEmpty() ? 0 : below(int(text.size()));
            switch (below(6)) {
            case 0: text.remove(at, 1); break;
            case 1: text.insert(at, insert()); break;
            case 2: text.replace(at, 1, insert()); break;
            // Copies up to 11 bytes from anywhere to anywhere, so half a key or a closing bracket
            // can land in the middle of a number. A start at the very end copies nothing.
            case 3: text.insert(at, text.mid(below(int(text.size()) + 1), below(12))); break;
            case 4: text.truncate(at); break;
            default: text.insert(at, '\0'); break;
            }
        }
        return text;
    }
};

// ---- The two readers of each kind, held together (json/ReaderPairs.h) -------------------------

using ReaderPairs::columns;
using ReaderPairs::documentRows;
using ReaderPairs::documentUnsent;

// Whether the quick reader of the kind took the text; fails the test where it read something other
// than the QJsonDocument decoder.
bool agree(const QString &kind, const QByteArray &text)
{
    const ReaderPairs::Agreement agreement = ReaderPairs::agreement(kind, text);
    if (agreement == ReaderPairs::Agreement::different) {
        qWarning("read differently: %s", text.toPercentEncoding().constData());
        // qFail() records the failure and comes back, so the caller goes on running; the loops
        // below ask currentTestFailed() and stop by themselves. A text read differently still
        // counts as taken in the value returned.
        QTest::qFail("the quick reader took it otherwise", __FILE__, __LINE__);
    }
    return agreement != ReaderPairs::Agreement::declined;
}

QJsonArray tree(const QList<LimitedApp> &apps)
{
    QJsonArray out;
    for (const LimitedApp &app : apps)
        out.append(QJsonObject{{QStringLiteral("id"), app.id}, {QStringLiteral("name"), app.name}});
    return out;
}

// The settings file as it was written through a QJsonObject tree.
QByteArray treeText(const LimitSettings &s)
{
    // QJsonObject keeps its keys sorted, so the order of the inserts does not show in the bytes:
    // session is put in before past here, and is written after it. A writer that makes its text
    // directly must follow the sorted order to match.
    QJsonObject o;
    QJsonArray limits;
    for (const AppLimit &limit : s.limits)
        limits.append(QJsonObject{{QStringLiteral("id"), limit.id}, {QStringLiteral("name"), limit.name},
                                  {QStringLiteral("minutes"), limit.minutes}, {QStringLiteral("block"), limit.block}});
    o.insert(QStringLiteral("limits"), limits);
    o.insert(QStringLiteral("bedtimeOn"), s.bedtimeOn);
    o.insert(QStringLiteral("bedtimeApps"), tree(s.bedtimeApps));
    o.insert(QStringLiteral("focusApps"), tree(s.focusApps));
    // An unset value leaves its key out instead of writing null, and so do the two optional times
    // inside.
    if (s.session) {
        QJsonObject session{{QStringLiteral("until"), s.session->until.sinceReference},
                            {QStringLiteral("breaksUsed"), s.session->breaksUsed}};
        if (s.session->breakUntil)
            session.insert(QStringLiteral("breakUntil"), s.session->breakUntil->sinceReference);
        if (s.session->started)
            session.insert(QStringLiteral("started"), s.session->started->sinceReference);
        o.insert(QStringLiteral("session"), session);
    }
    // Set but empty still writes "past":[]; only an unset list leaves the key out.
    if (s.past) {
        QJsonArray records;
        for (const FocusRecord &record : *s.past)
            records.append(QJsonObject{{QStringLiteral("start"), record.start.sinceReference},
                                       {QStringLiteral("seconds"), record.seconds}});
        o.insert(QStringLiteral("past"), records);
    }
    o.insert(QStringLiteral("sleep"), s.sleep);
    o.insert(QStringLiteral("wake"), s.wake);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A valid text of the kind, from a random value.
QByteArray validText(const QString &kind, Random &random, bool surrogates)
{
    if (kind == QLatin1String("usage"))
        return *random.usage(surrogates).toJson();
    // The results are used unchecked here and above, which rests on Random giving finite numbers
    // only; one infinite value would leave nothing to dereference.
    if (kind == QLatin1String("limits"))
        return *random.limits(surrogates).toJson();
    // Both arguments draw from the same generator, and C++ leaves open which is evaluated first,
    // so another compiler may give other texts for the same seed.
    if (kind == QLatin1String("unsent"))
        return *Sync::unsentFileText(random.rows(surrogates), random.string(surrogates));
    // Any other name is taken for the rows, as ReaderPairs::agreement() does, so a misspelt kind
    // would be tested as rows on both sides.
    return random.serverPage(columns, surrogates);
}

} // namespace

class JsonReadersTest : public QObject {
    Q_OBJECT

private slots:
    // Two tests share this table by calling it from their own _data slots. QtTest does not run a
    // slot whose name ends in _data as a test, so nothing has to go with this one.
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"usage", "limits", "unsent", "rows"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // What decodes, written again, reads back the same; and what the writers write, the quick
    // readers take (but for lone surrogates, which they leave to QJsonDocument).
    void roundTrip_data() { kinds_data(); }
    void roundTrip()
    {
        QFETCH(QString, kind);
        Random random(11);
        for (int i = 0; i < 400; ++i) {
            // Even turns allow lone surrogates and go through the QJsonDocument side and the
            // writers only; odd turns have none, and for them the quick reader must take the text.
            const bool surrogates = i % 2 == 0;
            QByteArray text;
            if (kind == QLatin1String("usage")) {
                // The comparison starts from the value that was read and not from the random one,
                // so whatever the first writing and reading alter in odd strings does not count.
                // From there on nothing may change any more.
                const std::optional<UsageStore> read = UsageStore::fromJson(*random.usage(surrogates).toJson());
                QVERIFY(read);
                text = *read->toJson();
                QCOMPARE(UsageStore::fromJson(text), read);
            } else if (kind == QLatin1String("limits")) {
                const std::optional<LimitSettings> read = LimitSettings::fromJson(*random.limits(surrogates).toJson());
                QVERIFY(read);
                text = *read->toJson();
                QCOMPARE(LimitSettings::fromJson(text), read);
            } else if (kind == QLatin1String("unsent")) {
                const std::optional<Sync::UnsentFile> read =
                    documentUnsent(*Sync::unsentFileText(random.rows(surrogates), random.string(surrogates)));
                QVERIFY(read);
                text = *Sync::unsentFileText(read->rows, read->clock);
                QCOMPARE(documentUnsent(text), read);
            } else {
                text = random.serverPage(columns, surrogates);
                // A page is only read, so there is nothing to write again; it is enough that the
                // document decoder accepts it before the quick reader gets it.
                QVERIFY(documentRows(text));
            }
            // Stricter than in the two tests below: here a quick reader that declines fails the
            // test, because the writers' own texts are what it has to be able to take.
            if (!surrogates)
                QVERIFY2(agree(kind, text), text.toPercentEncoding().constData());
            // agree() returns true after a difference as well, so the check above lets it pass;
            // this one ends the loop at the first failure.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The files written before these writers came from QJsonDocument: the same bytes still.
    void writersGiveTheBytesQJsonDocumentGave()
    {
        Random random(5);
        random.openingBom = false; // the one place where the writers differ, on purpose: below
        for (int i = 0; i < 400; ++i) {
            const Sync::RowStore rows = random.rows();
            const QString clock = random.string();
            // Built as a tree and written by QJsonDocument, to be set against the text the writer
            // puts together. The rows hold lone surrogates too, so the bytes for those must also
            // match.
            const QJsonObject file{{QStringLiteral("clock"), clock}, {QStringLiteral("rows"), *Sync::rowStoreToJson(rows)}};
            QCOMPARE(*Sync::unsentFileText(rows, clock), QJsonDocument(file).toJson(QJsonDocument::Compact));

            // The limits writer built a QJsonObject tree, as treeText() does.
            const LimitSettings settings = random.limits();
            QCOMPARE(*settings.toJson(), treeText(settings));
        }
        // Values without a JSON form are refused, as before.
        Sync::RowStore rows;
        Sync::LocalRow row;
        // Infinity cannot be written in JSON, and one such value deep inside has to make both
        // calls give no result at all, rather than a text with the value left out.
        row.data.insert(QStringLiteral("n"), Sync::Value(std::numeric_limits<double>::infinity()));
        rows[QStringLiteral("tasks")].insert(row.id, row);
        QVERIFY(!Sync::unsentFileText(rows, QString()));
        QVERIFY(!Sync::rowStoreToJson(rows));
    }

    // QJsonDocument wrote U+FEFF that opens a string as it stands, and read it back without it;
    // the writers escape it, so it stays.
    void anOpeningByteOrderMarkStays()
    {
        const QString name = QString(QChar(0xfeff)) + QStringLiteral("Editor");
        UsageStore usage;
        usage.apps.append(AppRecord{name, name});
        // A raw string, so the backslash and the u are searched for as they stand: the escape
        // itself must be in the file, not the character it means.
        QVERIFY(usage.toJson()->contains(R"("\ufeffEditor")"));
        QCOMPARE(UsageStore::fromJson(*usage.toJson()), std::optional(usage));
        LimitSettings limits;
        limits.sleep = name;
        QCOMPARE(LimitSettings::fromJson(*limits.toJson()), std::optional(limits));
        Sync::RowStore rows;
        Sync::LocalRow row;
        row.id = name;
        // The mark opens the id, the key and the value here, and the clock below, so a writer that
        // escaped only values would be found out.
        row.data.insert(name, Sync::Value(name));
        rows[QStringLiteral("tasks")].insert(row.id, row);
        QCOMPARE(documentUnsent(*Sync::unsentFileText(rows, name)), std::optional(Sync::UnsentFile{rows, name}));
    }

    // Texts at the edges of what the two readers take, for every kind.
    void edges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("text");
        // The kind goes into the row's name as well, so "usage: plain" and "limits: plain" stay
        // apart in the results.
        const auto add = [](const char *kind, const char *name, const QByteArray &text) {
            QTest::addRow("%s: %s", kind, name) << QString::fromLatin1(kind) << text;
        };
        const QByteArray usage = R"({"apps":[{"id":"a","name":"A"}],"days":{"2026-03-05":{"a":[1,2,3]}},"spans":[{"app":"a","start":1.5,"end":2}]})";
        const QByteArray limits = R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[],"sleep":"22:30","wake":"04:45"})";
        const QByteArray unsent = R"({"clock":"c","rows":{"tasks":{"r":{"clocks":{},"data":{"n":1},"dirty":true,"id":"r","localRev":1,"userId":"u"}}}})";
        const QByteArray rows = R"([{"id":"r","user_id":"u","row_version":2,"title":"x","field_clocks":{"title":{"c":"s"}}}])";
        const std::pair<const char *, QByteArray> bases[] = {{"usage", usage}, {"limits", limits}, {"unsent", unsent}, {"rows", rows}};
        for (const auto &[kind, base] : bases) {
            add(kind, "plain", base);
            add(kind, "byte order mark", "\xEF\xBB\xBF" + base);
            // Added as an array of one byte, because a literal would be taken to end at its NUL
            // and add nothing.
            add(kind, "trailing NUL", base + QByteArray(1, '\0'));
            add(kind, "trailing space", base + " \n");
            add(kind, "trailing garbage", base + "x");
            add(kind, "empty", "");
            // In the unsent and rows texts the piece looked for is the user id's value, so this
            // keeps the value and puts a key the readers do not know after it, inside the row.
            // Each line works on a copy, which leaves the base whole for the next.
            add(kind, "deep unknown value", QByteArray(base).replace("\"u\"", "\"u\",\"deep\":" + QByteArray(70, '[') + QByteArray(70, ']')));
            // QJsonDocument stops at 1024 levels, so 1100 are refused and the 70 above are not. A
            // quick reader that took this text would be giving a result where the decoder gives
            // none, which counts as a difference.
            add(kind, "too deep for QJsonDocument", QByteArray(base).replace("\"u\"", "\"u\",\"deep\":" + QByteArray(1100, '[') + QByteArray(1100, ']')));
            // 1e-400 is below the smallest double and 1e400 above the largest. Neither is in a key
            // that is kept, yet each can decide whether a parser accepts the whole text.
            add(kind, "underflow in an unknown key", QByteArray(base).replace("\"u\"", "\"u\",\"x\":1e-400"));
            add(kind, "overflow in an unknown key", QByteArray(base).replace("\"u\"", "\"u\",\"x\":1e400"));
            add(kind, "0.0 and -0 in an unknown key", QByteArray(base).replace("\"u\"", "\"u\",\"x\":[0.0,-0,-0.0]"));
            add(kind, "invalid escape", QByteArray(base).replace("\"u\"", "\"u\\x\""));
            add(kind, "lone surrogate escape", QByteArray(base).replace("\"u\"", "\"u\\ud800\""));
            add(kind, "lone low surrogate escape", QByteArray(base).replace("\"u\"", "\"u\\udc00\""));
            add(kind, "lone low surrogate escape, capitals", QByteArray(base).replace("\"u\"", "\"u\\uDFFF\""));
            add(kind, "surrogate pair escape", QByteArray(base).replace("\"u\"", "\"u\\ud83d\\ude00\""));
            // The text holds two backslashes, an escaped one followed by plain letters, so there
            // is no surrogate in it. A search for a backslash, a u and a d alone would take it for
            // one.
            add(kind, "escaped backslash before u and d", QByteArray(base).replace("\"u\"", "\"u\\\\udc00\""));
            add(kind, "other escapes", QByteArray(base).replace("\"u\"", "\"u\\n\\u00e9\\\"\""));
            add(kind, "raw control character", QByteArray(base).replace("\"u\"", "\"u\x01\""));
            add(kind, "invalid UTF-8", QByteArray(base).replace("\"u\"", "\"u\xff\""));
            add(kind, "1. and .5", QByteArray(base).replace("\"u\"", "\"u\",\"x\":[1.,.5]"));
        }
        // Numbers that RapidJSON's own conversion crashes on (it reads past its table of cached
        // powers) or misreads, and neighbours of theirs, where each reader takes a number.
        const QByteArray numbers[] = {
            "0.2202222322000666230000000000000000674066657054222300000000000000000030066651e-400",
            "128.74836467836484838364836483643636483648e-336",
            "0.184467440737095516159",
            "0e300",
            "-0e-300",
            "2.220446049250313e-16",
            QByteArray(300, '3') + "E66",
            "0." + QByteArray(300, '3') + "E66",
            "1" + QByteArray(290, '0') + "e-300",
            "4.9e-324",
            "2.4703282292062328e-324",
            "1.7976931348623157e308",
            "1.7976931348623159e308",
            "123456789012345678901234567890",
            "-9223372036854775809",
            "18446744073709551616",
            "4294967296",
            "-2147483649",
        };
        // The # marks where a number goes, once as a time or plain value and once as a whole
        // number for each kind, since the two are read by different rules.
        const std::pair<const char *, QByteArray> places[] = {
            {"usage", R"({"apps":[],"days":{},"spans":[{"app":"a","start":#,"end":2}]})"},
            {"usage", R"({"apps":[],"days":{"d":{"a":[1,#]}}})"},
            {"limits", R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[],"past":[{"seconds":60,"start":#}],"sleep":"","wake":""})"},
            {"limits", R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[{"block":true,"id":"a","minutes":#,"name":"A"}],"sleep":"","wake":""})"},
            {"unsent", R"({"clock":"c","rows":{"tasks":{"r":{"clocks":{},"data":{"sort_order":#},"dirty":true,"id":"r","localRev":1,"userId":"u"}}}})"},
            {"unsent", R"({"clock":"c","rows":{"tasks":{"r":{"clocks":{"n":{"c":"s","p":#}},"data":{},"dirty":true,"id":"r","localRev":#,"userId":"u"}}}})"},
            {"rows", R"([{"id":"r","user_id":"u","row_version":1,"title":#,"field_clocks":{"title":{"c":"s"}}}])"},
            {"rows", R"([{"id":"r","user_id":"u","row_version":#,"x":[#]}])"},
        };
        // 18 numbers in 8 places make 144 rows. replace() fills every # of a place, so the ones
        // with two get the same number in both.
        for (std::size_t n = 0; n < std::size(numbers); ++n) {
            for (std::size_t p = 0; p < std::size(places); ++p) {
                QTest::addRow("%s: number %zu, place %zu", places[p].first, n, p)
                    << QString::fromLatin1(places[p].first) << QByteArray(places[p].second).replace('#', numbers[n]);
            }
        }

        add("usage", "spans null", R"({"apps":[],"days":{},"spans":null})");
        add("usage", "spans absent", R"({"apps":[],"days":{}})");
        // JSON does not settle what a repeated key means: a reader may keep the first, the last or
        // both. These three rows hold the two readers to one answer at three depths, unless the
        // quick one declines.
        add("usage", "apps twice", R"({"apps":[],"apps":[{"id":"a","name":"A"}],"days":{}})");
        add("usage", "a day twice", R"({"apps":[],"days":{"d":{"a":[1]},"d":{"b":[2]}}})");
        add("usage", "an app twice in a day", R"({"apps":[],"days":{"d":{"a":[1],"a":[2]}}})");
        add("usage", "days out of order", R"({"apps":[],"days":{"e":{"b":[2],"a":[1]},"d":{}}})");
        add("usage", "hours as doubles", R"({"apps":[],"days":{"d":{"a":[1.0,2e3,1.5]}}})");
        add("usage", "whole hours as doubles", R"({"apps":[],"days":{"d":{"a":[1.0,2e3,-7E0]}}})");
        // The two ends of a 64-bit integer and the first number below them, which no longer fits
        // and has to be treated alike by both readers. The next row has the first one above.
        add("usage", "extreme hours", R"({"apps":[],"days":{"d":{"a":[-9223372036854775808,9223372036854775807,-9223372036854775809]}}})");
        add("usage", "hour beyond 64 bits", R"({"apps":[],"days":{"d":{"a":[9223372036854775808]}}})");
        add("usage", "hour as text", R"({"apps":[],"days":{"d":{"a":["1"]}}})");
        add("usage", "record without name", R"({"apps":[{"id":"a"}],"days":{}})");
        add("usage", "record with extras", R"({"apps":[{"id":"a","x":{"y":[1,{"z":null}]},"name":"A","t":true}],"days":{}})");
        add("usage", "span without end", R"({"apps":[],"days":{},"spans":[{"app":"a","start":1}]})");
        // One below the least signed 64-bit number and the greatest unsigned one: written without
        // a point, but times are doubles, so both must come out as the same rounded value.
        add("usage", "span instants as integers", R"({"apps":[],"days":{},"spans":[{"app":"a","start":-9223372036854775809,"end":18446744073709551615}]})");
        add("usage", "span start zero", R"({"apps":[],"days":{},"spans":[{"app":"a","start":0,"end":0.0}]})");
        add("usage", "a number where apps go", R"({"apps":5,"days":{}})");
        add("usage", "an array at the top", R"([])");
        add("limits", "session and past", R"({"bedtimeApps":[{"id":"b","name":"B"}],"bedtimeOn":true,"focusApps":[],"limits":[{"block":true,"id":"a","minutes":30,"name":"A"}],"past":[{"seconds":60,"start":1.25}],"session":{"breakUntil":null,"breaksUsed":1,"started":3,"until":4.5},"sleep":"22:30","wake":"04:45"})");
        add("limits", "session without breaksUsed", R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[],"session":{"until":1},"sleep":"22:30","wake":"04:45"})");
        add("limits", "no wake", R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[],"sleep":"22:30"})");
        add("limits", "minutes with a fraction", R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[{"block":true,"id":"a","minutes":1.5,"name":"A"}],"sleep":"","wake":""})");
        add("limits", "sleep twice", R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[],"sleep":"22:30","sleep":"23:00","wake":"04:45"})");
        add("limits", "past null", R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[],"past":null,"session":null,"sleep":"","wake":""})");
        add("unsent", "no clock", R"({"rows":{}})");
        add("unsent", "no rows", R"({"clock":"c"})");
        add("unsent", "row without dirty", R"({"clock":"c","rows":{"tasks":{"r":{"clocks":{},"data":{},"id":"r","localRev":1,"userId":"u"}}}})");
        // The keys a and b differ from the id r that both rows carry, so the result depends on
        // whether a reader files a row under its key or its id, and on which row is left if it is
        // the id.
        add("unsent", "two keys for one id", R"({"clock":"c","rows":{"tasks":{"a":{"clocks":{},"data":{"n":1},"dirty":true,"id":"r","localRev":1,"userId":"u"},"b":{"clocks":{},"data":{"n":2},"dirty":true,"id":"r","localRev":2,"userId":"u"}}}})");
        add("unsent", "a data key twice", R"({"clock":"c","rows":{"tasks":{"r":{"clocks":{},"data":{"n":1,"n":2},"dirty":true,"id":"r","localRev":1,"userId":"u"}}}})");
        add("unsent", "clock p as a fraction", R"({"clock":"c","rows":{"tasks":{"r":{"clocks":{"n":{"c":"s","p":0.5}},"data":{},"dirty":true,"id":"r","localRev":1,"userId":"u"}}}})");
        add("unsent", "rowVersion null and big numbers", R"({"clock":"c","rows":{"tasks":{"r":{"clocks":{"n":{"b":null,"c":"s","p":null}},"data":{"n":[1e300,-2,123456789012345678901234567890]},"dirty":false,"id":"r","localRev":-9223372036854775808,"rowVersion":null,"userId":"u"}}}})");
        // Versions that are no plain whole number: one with a fraction, one as text and one far
        // beyond 64 bits. Whether each is cut, refused or declined is left to the decoder; the
        // quick reader may only agree or decline.
        add("rows", "version 7.9", R"([{"id":"r","user_id":"u","row_version":7.9}])");
        add("rows", "version as text", R"([{"id":"r","user_id":"u","row_version":"7"}])");
        add("rows", "version too large", R"([{"id":"r","user_id":"u","row_version":1e300}])");
        add("rows", "clocks null", R"([{"id":"r","user_id":"u","row_version":2,"field_clocks":null}])");
        add("rows", "bad clocks", R"([{"id":"r","user_id":"u","row_version":1,"field_clocks":5}])");
        add("rows", "a column twice", R"([{"id":"r","user_id":"u","row_version":1,"title":"a","title":"b"}])");
        add("rows", "id twice", R"([{"id":"r","id":"s","user_id":"u","row_version":1}])");
        add("rows", "a column null", R"([{"id":"r","user_id":"u","row_version":1,"deleted_at":null,"date":{"x":[true,false,null]}}])");
        add("rows", "not an array", R"({"id":"r"})");
        add("rows", "array of texts", R"(["r"])");
        add("rows", "empty page", R"([])");
    }

    void edges()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        // The result is not used: a declined text passes, and the test fails only where the two
        // readings differ. The names of the rows therefore tell what goes in, not what must come
        // out.
        agree(kind, text);
    }

    // Damaged copies of valid texts: the quick readers may decline any, and read the rest alike.
    void damagedTexts_data() { kinds_data(); }
    void damagedTexts()
    {
        QFETCH(QString, kind);
        Random random(3);
        int taken = 0;
        for (int i = 0; i < 3000; ++i) {
            // Every fourth text may hold lone surrogates, which quick readers leave alone; the
            // other three begin as texts they would take, so that the damage is what decides.
            const QByteArray text = random.mutated(validText(kind, random, i % 4 == 0));
            if (agree(kind, text))
                ++taken;
            if (QTest::currentTestFailed())
                return;
        }
        // Many damaged texts are still JSON of the right shape, which the quick readers take.
        QVERIFY2(taken > 30, qPrintable(QString::number(taken)));
    }
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(JsonReadersTest)
#include "tst_json_readers.moc"
