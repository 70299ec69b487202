/*
 * Checks how used seconds are booked per app: add() puts them into an hour list under the local
 * day, keeps names and tracks recent use as spans. Most of those tests work purely in memory, with
 * instants read in a given time zone, since day and hour both depend on it. The others go through
 * save() and load() on one JSON file in a fixture that is reset before each run. load() answers a
 * missing or unreadable file with the empty store, but only the unreadable one is renamed and
 * logged.
 */
#include "TrackingFixture.h"

#include "tracking/UsageStore.h"

#include <QJsonArray>

#include <limits>

using namespace Tracking;
using namespace TrackingFixture;

class UsageStoreTest : public QObject {
    Q_OBJECT

    FileFolder m_files{QStringLiteral("usage.json")};

    QString folder() const { return m_files.folder(); }
    QString path() const { return m_files.path(); }
    QString asideName() const { return m_files.asideName(); }
    UsageStore load() { return UsageStore::load(path(), m_files.clock, m_files.log); }

    static HourList hoursWith(int hour, qint64 seconds)
    {
        HourList list(24, 0);
        list[hour] = seconds;
        return list;
    }

private slots:
    void init() { m_files.reset(); }

    void firstSampleMidHour()
    {
        UsageStore store;
        const Instant t = at(2026, 3, 5, 10, 15, 30);
        store.add(t, "org.gnome.TextEditor", "Text Editor", 1, berlin());
        QCOMPARE(store.apps, (QList<AppRecord>{{"org.gnome.TextEditor", "Text Editor"}}));
        QCOMPARE(store.days.keys(), QStringList{"2026-03-05"});
        QCOMPARE(store.days["2026-03-05"].keys(), QStringList{"org.gnome.TextEditor"});
        QCOMPARE(store.days["2026-03-05"]["org.gnome.TextEditor"], hoursWith(10, 1));
        // The instant given to add() is the end of the counted time: one second reported at
        // 10:15:30 covers 10:15:29 to 10:15:30.
        QCOMPARE(store.spans, std::optional<QList<Span>>(QList<Span>{{"org.gnome.TextEditor", t - 1, t}}));
    }

    void bucketStopsAtAnHour()
    {
        UsageStore store;
        const Instant t = at(2026, 3, 5, 10, 59, 0);
        store.add(t, "a", "A", 3598, berlin());
        // The hour holds 3598 of at most 3600 seconds, so only 2 of these 5 are counted. The span
        // is cut to match and starts at t + 28, not t + 25.
        store.add(t + 30, "a", "A", 5, berlin()); // a new span: 30 s is too long a gap
        QCOMPARE(store.days["2026-03-05"]["a"], hoursWith(10, 3600));
        QCOMPARE(store.spans->last(), (Span{"a", t + 28, t + 30}));

        // A store of its own, and one that shares its data with a copy, both stay as they are.
        const QList<Span> spansBefore = *store.spans;
        store.add(t + 31, "a", "Renamed", 1, berlin());
        QCOMPARE(store.days["2026-03-05"]["a"], hoursWith(10, 3600));
        QCOMPARE(*store.spans, spansBefore);
        QCOMPARE(store.apps, (QList<AppRecord>{{"a", "A"}}));

        const UsageStore full = store;
        store.add(t + 31, "a", "Renamed", 1, berlin());
        store.add(t + 40, "b", "B", -5, berlin());
        store.add(t + 41, "b", "B", 0, berlin());
        QCOMPARE(store, full); // no bucket, no span, no name
    }

    void nothingAddedKeepsSpansAbsent()
    {
        UsageStore store;
        store.add(at(2026, 3, 5, 10, 0), "a", "A", 0, berlin());
        QCOMPARE(store, UsageStore());
        QVERIFY(!store.spans);
        // save() returns an optional that holds a value on failure, so the negation means that it
        // worked.
        QVERIFY(!store.save(path()));
        // Absent spans are left out of the file instead of being written as an empty list;
        // otherwise load() could not give back an equal store.
        QCOMPARE(readObject(path()).keys(), (QStringList{"apps", "days"}));
        QCOMPARE(load(), store);
    }

    void spans_data()
    {
        QTest::addColumn<QString>("app");
        // Time from the first sample's instant to the second's. It is not measured to the start of
        // the second sample, which lies 1 s earlier: with 5.001 s that start is only 4.001 s away,
        // yet a new span begins.
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("extends");
        QTest::newRow("same app after 5 s") << "a" << 5.0 << true;
        QTest::newRow("same app after 5.001 s") << "a" << 5.001 << false;
        QTest::newRow("other app at once") << "b" << 1.0 << false;
        // A step backwards counts as close enough. The start stays at t - 2 and the end becomes t
        // - 30, so a span's end can lie before its start.
        QTest::newRow("clock set back") << "a" << -30.0 << true;
    }

    void spans()
    {
        QFETCH(QString, app);
        QFETCH(double, gap);
        QFETCH(bool, extends);
        UsageStore store;
        const Instant t = at(2026, 3, 5, 10, 30, 0);
        store.add(t, "a", "A", 2, berlin());
        store.add(t + gap, app, app, 1, berlin());
        if (extends)
            QCOMPARE(*store.spans, (QList<Span>{{"a", t - 2, t + gap}}));
        else
            QCOMPARE(*store.spans, (QList<Span>{{"a", t - 2, t}, {app, t + gap - 1, t + gap}}));
    }

    void onlyTheLastSpanGrows()
    {
        UsageStore store;
        const Instant t = at(2026, 3, 5, 10, 30, 0);
        store.add(t, "a", "A", 1, berlin());
        store.add(t + 1, "b", "B", 1, berlin());
        // The first span of a ended just 2 s ago, within the 5 s limit, but b's span now stands
        // last, so a third one is begun.
        store.add(t + 2, "a", "A", 1, berlin());
        QCOMPARE(store.spans->size(), 3);
    }

    void spansArePrunedAfter48Hours()
    {
        const Instant t = at(2026, 3, 5, 10, 30, 0);
        // 172800 s are 48 hours, counted from a span's end to the newest sample. At exactly 48
        // hours the span of a, which ended at t, is kept; half a second later it goes. b ended 100
        // s after it and survives both times.
        for (const double age : {172800.0, 172800.5}) {
            UsageStore store;
            store.add(t, "a", "A", 1, berlin());
            store.add(t + 100, "b", "B", 1, berlin());
            store.add(t + age, "c", "C", 1, berlin());
            const QList<Span> expectedTail{{"b", t + 99, t + 100}, {"c", t + age - 1, t + age}};
            if (age == 172800.0)
                QCOMPARE(*store.spans, (QList<Span>{Span{"a", t - 1, t}} + expectedTail));
            else
                QCOMPARE(*store.spans, expectedTail);
        }
    }

    void newNameReplacedInPlace()
    {
        UsageStore store;
        const Instant t = at(2026, 3, 5, 10, 30, 0);
        store.add(t, "a", "A", 1, berlin());
        store.add(t, "b", "B", 1, berlin());
        store.add(t + 1, "a", "A 2", 1, berlin());
        QCOMPARE(store.apps, (QList<AppRecord>{{"a", "A 2"}, {"b", "B"}}));
    }

    void tickAcrossMidnight()
    {
        UsageStore store;
        const Instant before = at(2026, 3, 5, 23, 59, 59);
        const Instant after = at(2026, 3, 6, 0, 0, 0);
        store.add(before, "a", "A", 1, berlin());
        // The bucket follows the sample's instant, not the time it covers: the second before
        // midnight lands in hour 0 of the new day. The span is not split at midnight, since the
        // samples are 1 s apart.
        store.add(after, "a", "A", 1, berlin());
        QCOMPARE(store.days["2026-03-05"]["a"], hoursWith(23, 1));
        QCOMPARE(store.days["2026-03-06"]["a"], hoursWith(0, 1));
        QCOMPARE(*store.spans, (QList<Span>{{"a", before - 1, after}}));
    }

    void daylightSavingDays()
    {
        // 25 October 2026: 02:00 to 03:00 happens twice in Berlin (00:00 to 02:00 UTC).
        UsageStore back;
        // 02:50 summer time, then 02:10 and 02:50 winter time, all fall into slot 2. The 3600 s
        // cap holds for the slot, not for the real hour: 3000 + 1000 stops at 3600, and the last 5
        // are refused.
        back.add(utc(2026, 10, 25, 0, 50), "a", "A", 3000, berlin());
        back.add(utc(2026, 10, 25, 1, 10), "a", "A", 1000, berlin());
        back.add(utc(2026, 10, 25, 1, 50), "a", "A", 5, berlin());
        QCOMPARE(back.days["2026-10-25"]["a"], hoursWith(2, 3600));

        // 29 March 2026: there is no 02:00 in Berlin.
        UsageStore forward;
        forward.add(utc(2026, 3, 29, 0, 59, 59), "a", "A", 1, berlin());
        forward.add(utc(2026, 3, 29, 1, 0, 0), "a", "A", 1, berlin());
        // One real second leads from 01:59:59 to 03:00:00. The list keeps its 24 slots on this
        // 23-hour day, and slot 2 stays 0.
        HourList expected(24, 0);
        expected[1] = 1;
        expected[3] = 1;
        QCOMPARE(forward.days["2026-03-29"]["a"], expected);
    }

    void dayKeys()
    {
        QCOMPARE(UsageStore::dayKey(at(2026, 3, 5, 12, 0), berlin()), QStringLiteral("2026-03-05"));
        QCOMPARE(UsageStore::dayKey(at(987, 11, 30, 12, 0), berlin()), QStringLiteral("0987-11-30"));
        // 23:30 UTC is already the next day in Berlin.
        QCOMPARE(UsageStore::dayKey(utc(2026, 12, 31, 23, 30), berlin()), QStringLiteral("2027-01-01"));
        QCOMPARE(UsageStore::dayKey(utc(2026, 12, 31, 23, 30), QTimeZone::utc()), QStringLiteral("2026-12-31"));
        // Instants outside the calendar's range give a key, not undefined behaviour.
        QCOMPARE(UsageStore::dayKey(Instant{1e300}, berlin()).size(), 10);
        QCOMPARE(UsageStore::dayKey(Instant{std::numeric_limits<double>::quiet_NaN()}, QTimeZone::utc()),
                 QStringLiteral("2001-01-01"));
    }

    void isIdleThresholds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("media");
        QTest::addColumn<bool>("idle");
        // Reaching the bound already counts as idle. It is 600 s without media and 1200 s with it,
        // so 600 s gives a different answer depending on the flag.
        QTest::newRow("600 without media") << 600.0 << false << true;
        QTest::newRow("599.9 without media") << 599.9 << false << false;
        QTest::newRow("600 with media") << 600.0 << true << false;
        QTest::newRow("1200 with media") << 1200.0 << true << true;
        QTest::newRow("1199.9 with media") << 1199.9 << true << false;
    }

    void isIdleThresholds()
    {
        QFETCH(double, seconds);
        QFETCH(bool, media);
        QFETCH(bool, idle);
        QCOMPARE(isIdle(seconds, media), idle);
    }

    void fileRoundTrip()
    {
        UsageStore store;
        const Instant t = at(2026, 3, 5, 10, 15, 30.25);
        store.add(t, "firefox-esr", "Firefox", 3, berlin());
        store.add(t + 2.5, "firefox-esr", "Firefox", 2, berlin());
        const QString odd = QString::fromUtf8("Éditeur \"x\" \\ \n\t\x01\x1f \U0001F600 \u2028");
        store.add(t + 90000, odd, odd + QStringLiteral(" name"), 4, berlin());
        store.add(t + 90001, "big", "Big", 3, berlin());
        // Set directly, since add() would never fill a bucket this far. Both 64-bit limits must
        // come back exactly, which a detour through double would not allow for the upper one, and
        // the two-entry list must not be padded.
        store.days["2026-03-04"]["big"] = HourList{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
        QVERIFY(!store.save(path())); // creates the missing folder
        const QByteArray bytes = readFile(path());
        QVERIFY(!bytes.contains('\n'));
        QCOMPARE(load(), store);
        QCOMPARE(QJsonDocument::fromJson(bytes).object().value("apps").toArray().at(1).toObject().value("id").toString(), odd);
        QCOMPARE(readObject(path()).value("spans").toArray().first().toObject().value("end").toDouble(),
                 (t + 2.5).sinceReference);
        QVERIFY(m_files.log.lines.isEmpty());
    }

    void fileWithoutSpansAndWithOddLists()
    {
        writeFile(path(), R"({"apps":[{"id":"a","name":"A","x":1}],"days":{"2026-03-05":{"a":[1,2,3],
            "b":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,7,8]}},"extra":true})");
        UsageStore store = load();
        QVERIFY(!store.spans);
        QCOMPARE(store.days["2026-03-05"]["a"], (HourList{1, 2, 3}));

        // A short list is filled up to 24 hours; a long one keeps its extra entries.
        const Instant t = at(2026, 3, 5, 15, 0);
        // Loading keeps the three entries as they are; the padding happens when a sample is
        // counted into the list.
        store.add(t, "a", "A", 5, berlin());
        HourList padded(24, 0);
        padded[0] = 1;
        padded[1] = 2;
        padded[2] = 3;
        padded[15] = 5;
        QCOMPARE(store.days["2026-03-05"]["a"], padded);
        store.add(t, "b", "B", 5, berlin());
        QCOMPARE(store.days["2026-03-05"]["b"].size(), 26);
        QCOMPARE(store.days["2026-03-05"]["b"][15], 5);
        QCOMPARE(store.days["2026-03-05"]["b"][25], 8);
    }

    void extremeBucketsFromAFile()
    {
        writeFile(path(), R"({"apps":[],"days":{"2026-03-05":{"low":[-9223372036854775808,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],
            "high":[9223372036854775807,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}}})");
        UsageStore store = load();
        QCOMPARE(store.days["2026-03-05"]["low"][0], std::numeric_limits<qint64>::min());
        const Instant t = at(2026, 3, 5, 0, 30);
        // The free room cannot be worked out as 3600 minus the bucket: with the lowest 64-bit
        // value that overflows. All 5 seconds fit, so the result is the minimum plus 5.
        store.add(t, "low", "Low", 5, berlin());
        QCOMPARE(store.days["2026-03-05"]["low"][0], std::numeric_limits<qint64>::min() + 5);
        const UsageStore before = store;
        // This bucket is already above 3600, so the sample is refused and the name High is not
        // recorded either.
        store.add(t + 1, "high", "High", 5, berlin());
        QCOMPARE(store, before);
    }

    void unreadableFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // apps and days are required, while spans may be absent but must be well formed when
        // present. One bad record rejects the whole file; nothing is loaded in part.
        QTest::newRow("no days") << QByteArray(R"({"apps":[]})");
        QTest::newRow("no apps") << QByteArray(R"({"days":{}})");
        QTest::newRow("record without name") << QByteArray(R"({"apps":[{"id":"a"}],"days":{}})");
        QTest::newRow("span without end") << QByteArray(R"({"apps":[],"days":{},"spans":[{"app":"a","start":1}]})");
        QTest::newRow("fraction in an hour") << QByteArray(R"({"apps":[],"days":{"2026-03-05":{"a":[1.5]}}})");
        QTest::newRow("hour as text") << QByteArray(R"({"apps":[],"days":{"2026-03-05":{"a":["1"]}}})");
        QTest::newRow("hour beyond 64 bits") << QByteArray(R"({"apps":[],"days":{"2026-03-05":{"a":[1e19]}}})");
        QTest::newRow("day not an object") << QByteArray(R"({"apps":[],"days":{"2026-03-05":[]}})");
        QTest::newRow("spans not a list") << QByteArray(R"({"apps":[],"days":{},"spans":{}})");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("damaged") << QByteArray(R"({"apps":[],"days":{)");
        // RapidJSON's own conversion of this number read past the end of its table of powers.
        QTest::newRow("a span start no double holds") << QByteArray(
            R"({"apps":[],"days":{},"spans":[{"app":"a","start":0.2202222322000666230000000000000000674066657054222300000000000000000030066651e-400,"end":1}]})");
    }

    void unreadableFileIsSetAside()
    {
        QFETCH(QByteArray, contents);
        writeFile(path(), contents);
        // load() itself moves the file away, so it has to run before the folder is checked. The
        // contents stay byte for byte the same under the new name, and the log gets exactly one
        // line.
        QCOMPARE(load(), UsageStore());
        QCOMPARE(otherFiles(folder(), QString()), QStringList{asideName()});
        QCOMPARE(readFile(folder() + "/" + asideName()), contents);
        QCOMPARE(m_files.log.lines, QStringList{setAsideLine(path(), asideName())});
    }

    void theFileIsOwnerOnly()
    {
        UsageStore store;
        store.add(at(2026, 3, 5, 10, 0), "a", "A", 5, berlin());
        checkOwnerOnly(folder(), path(), [&] { return store.save(path()); });
    }

    void missingFileGivesTheEmptyStore()
    {
        QCOMPARE(load(), UsageStore());
        QVERIFY(!QFile::exists(folder()));
        QVERIFY(m_files.log.lines.isEmpty());
    }

    void failedSaveKeepsTheOldFile()
    {
        UsageStore store;
        store.add(at(2026, 3, 5, 10, 0), "a", "A", 5, berlin());
        QVERIFY(!store.save(path()));
        const QByteArray before = readFile(path());
        UsageStore broken = store;
        // JSON has no form for infinity, so this save has to fail. The append relies on spans
        // being set, which the 5 seconds above made sure of.
        broken.spans->append(Span{"a", Instant{0}, Instant{std::numeric_limits<double>::infinity()}});
        QVERIFY(broken.save(path()).has_value());
        QCOMPARE(readFile(path()), before);
    }

    void equalityTellsAbsentFromEmptySpans()
    {
        UsageStore a;
        UsageStore b;
        QCOMPARE(a, b);
        b.spans = QList<Span>{};
        QVERIFY(a != b);
        b = a;
        // operator[] inserts the day and the app, so an entry with no hours at all already makes a
        // difference.
        b.days["2026-03-05"]["a"] = HourList{};
        QVERIFY(a != b);
    }
};

// The guiless variant runs on a QCoreApplication and needs no display. The .moc include below is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(UsageStoreTest)
#include "tst_usage_store.moc"
