/*
 * Checks how LimitSettings travels to and from its JSON file, and how its equality and set()
 * behave. The tests go through small helpers over m_files, which holds one temporary folder, clock
 * and log, and init() empties the folder and log before each run, so the tests do not depend on
 * their order. save() returns an optional error, so a negated call means success. load() hands
 * back settings in each case here: content that does not decode gives the defaults, and the file
 * is moved aside and logged.
 */
#include "TrackingFixture.h"

#include "tracking/LimitSettings.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace Tracking;
using namespace TrackingFixture;

class LimitSettingsTest : public QObject {
    Q_OBJECT

    FileFolder m_files{QStringLiteral("limits.json")};

    QString folder() const { return m_files.folder(); }
    QString path() const { return m_files.path(); }
    // Built from the clock's current second, so it matches a copy only while the clock has not
    // moved since the load. The last five characters, ".json", are cut first: limits.json becomes
    // limits.unreadable-<seconds>.json.
    QString asideName() const { return m_files.asideName(); }
    LimitSettings load() { return LimitSettings::load(path(), m_files.clock, m_files.log); }

    // Settings that differ from the defaults in every key the file can hold, so a field lost in
    // saving or loading shows up as inequality.
    static LimitSettings full()
    {
        LimitSettings s;
        // The negative minutes below are deliberate: -3 has to come back as it is, neither refused
        // nor clamped.
        s.limits = {AppLimit{QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 45, true},
                    AppLimit{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), -3, false}};
        s.bedtimeOn = true;
        s.bedtimeApps = {LimitedApp{QStringLiteral("steam"), QStringLiteral("Steam")}};
        s.focusApps = {LimitedApp{QStringLiteral("org.telegram.desktop"), QStringLiteral("Télégram")},
                       LimitedApp{QStringLiteral("steam"), QStringLiteral("Steam")}};
        // The fractions are halves, quarters and eighths, which a double holds exactly, so times
        // can be compared for equality after the round trip.
        s.session = FocusSession{Instant{820000000.25}, 2, Instant{819999000.5}, Instant{819998500.125}};
        s.past = QList<FocusRecord>{FocusRecord{Instant{810000000.75}, 1500}, FocusRecord{Instant{810500000}, 60}};
        s.sleep = QStringLiteral("23:15");
        // Not padded to 06:05: the text must be kept as given, not parsed and written out again.
        s.wake = QStringLiteral("6:5");
        return s;
    }

private slots:
    // Qt Test calls init() by name before each test function and each data row, so copies set
    // aside by one row are not counted in the next.
    void init() { m_files.reset(); }

    void defaultsAndTheirFile()
    {
        const LimitSettings s;
        QVERIFY(s.limits.isEmpty() && s.bedtimeApps.isEmpty() && s.focusApps.isEmpty());
        QVERIFY(!s.bedtimeOn && !s.session && !s.past);
        QCOMPARE(s.sleep, QStringLiteral("22:30"));
        QCOMPARE(s.wake, QStringLiteral("04:45"));

        QVERIFY(!s.save(path())); // also creates the missing folder
        const QByteArray bytes = readFile(path());
        // None of the default values contains a space, so a space or line break here could only
        // come from indented output.
        QVERIFY(!bytes.contains('\n') && !bytes.contains(' '));
        const QJsonObject o = readObject(path());
        QStringList keys = o.keys();
        keys.sort();
        // "session" and "past" are missing from the list because unset optionals are left out, not
        // written as null.
        QCOMPARE(keys, (QStringList{"bedtimeApps", "bedtimeOn", "focusApps", "limits", "sleep", "wake"}));
        QCOMPARE(o.value("sleep").toString(), QStringLiteral("22:30"));
        QCOMPARE(o.value("wake").toString(), QStringLiteral("04:45"));
        QCOMPARE(o.value("bedtimeOn"), QJsonValue(false));
        QCOMPARE(load(), s);
    }

    void roundTrip()
    {
        const LimitSettings s = full();
        QVERIFY(!s.save(path()));
        QCOMPARE(load(), s);
        // Reads the raw JSON, since a key misnamed the same way in both directions would still
        // pass the comparison above.
        const QJsonObject session = readObject(path()).value("session").toObject();
        QCOMPARE(session.value("until").toDouble(), 820000000.25);
        QCOMPARE(session.value("breaksUsed").toInteger(), 2);

        // Absent optionals stay absent, in memory and on disk.
        LimitSettings bare = s;
        // The session itself stays while its two optional times go, so absence is tested inside
        // the object as well as at the top level.
        bare.session->breakUntil.reset();
        bare.session->started.reset();
        bare.past.reset();
        QVERIFY(!bare.save(path()));
        const QJsonObject o = readObject(path());
        QVERIFY(!o.contains("past"));
        QCOMPARE(o.value("session").toObject().keys(), (QStringList{"breaksUsed", "until"}));
        QCOMPARE(load(), bare);
        QVERIFY(m_files.log.lines.isEmpty());
    }

    void readsOptionalsAndIgnoresUnknownKeys()
    {
        // The number 1e1 must be accepted as the whole number 10, null must count as absent, and
        // "colour" and "extra" must be skipped without the file being set aside.
        writeFile(path(), R"({"limits":[{"id":"a","name":"A","minutes":1e1,"block":true,"colour":"red"}],
            "bedtimeOn":false,"bedtimeApps":[],"focusApps":[],"session":{"until":5,"breaksUsed":0,
            "breakUntil":null,"started":null},"past":null,"sleep":"22:00","wake":"07:00","extra":[1,2]})");
        const LimitSettings s = load();
        QCOMPARE(s.limits.size(), 1);
        QCOMPARE(s.limits[0].minutes, 10);
        QVERIFY(s.session && !s.session->breakUntil && !s.session->started);
        QCOMPARE(s.session->until, Instant{5});
        QVERIFY(!s.past);
        QCOMPARE(s.sleep, QStringLiteral("22:00"));
        QVERIFY(QFile::exists(path()));
        QCOMPARE(otherFiles(folder(), "limits.json"), QStringList());
    }

    void missingFileGivesDefaultsSilently()
    {
        QCOMPARE(load(), LimitSettings());
        // Loading must not create anything: init() removed the folder and it has to stay away.
        QVERIFY(!QFile::exists(folder()));
        QVERIFY(m_files.log.lines.isEmpty());
    }

    void unreadableFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // The members common to many rows, without braces, so a row can add its own part and close
        // the object. bedtimeOn is true, unlike the default, so settings filled only halfway would
        // not equal LimitSettings().
        const QByteArray good = R"("limits":[],"bedtimeOn":true,"bedtimeApps":[],"focusApps":[])";
        QTest::newRow("session without breaksUsed")
            << QByteArray("{" + good + R"(,"session":{"until":5},"sleep":"22:30","wake":"04:45"})");
        QTest::newRow("no sleep") << QByteArray("{" + good + R"(,"wake":"04:45"})");
        QTest::newRow("no wake") << QByteArray("{" + good + R"(,"sleep":"22:30"})");
        QTest::newRow("null sleep") << QByteArray("{" + good + R"(,"sleep":null,"wake":"04:45"})");
        QTest::newRow("minutes as text") << QByteArray(
            R"({"limits":[{"id":"a","name":"A","minutes":"5","block":true}],"bedtimeOn":true,"bedtimeApps":[],"focusApps":[],"sleep":"22:30","wake":"04:45"})");
        QTest::newRow("minutes with a fraction") << QByteArray(
            R"({"limits":[{"id":"a","name":"A","minutes":1.5,"block":true}],"bedtimeOn":true,"bedtimeApps":[],"focusApps":[],"sleep":"22:30","wake":"04:45"})");
        // 1e19 is a whole number, so a check for fractions would let it through, but it lies above
        // the signed 64-bit maximum of about 9.22e18.
        QTest::newRow("minutes beyond 64 bits") << QByteArray(
            R"({"limits":[{"id":"a","name":"A","minutes":1e19,"block":true}],"bedtimeOn":true,"bedtimeApps":[],"focusApps":[],"sleep":"22:30","wake":"04:45"})");
        QTest::newRow("past of the wrong type")
            << QByteArray("{" + good + R"(,"past":{},"sleep":"22:30","wake":"04:45"})");
        // A file of no bytes still exists, so it is set aside, unlike a missing file, which gives
        // the defaults silently.
        QTest::newRow("empty") << QByteArray();
        // Well-formed JSON, but the top level has to be an object.
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("damaged") << QByteArray("{" + good);
        // RapidJSON's own conversion of this number read past the end of its table of powers.
        QTest::newRow("a start no double holds") << QByteArray(
            "{" + good + R"(,"past":[{"seconds":60,"start":0.2202222322000666230000000000000000674066657054222300000000000000000030066651e-400}],"sleep":"22:30","wake":"04:45"})");
    }

    void unreadableFileIsSetAside()
    {
        QFETCH(QByteArray, contents);
        writeFile(path(), contents);
        QCOMPARE(load(), LimitSettings());
        QVERIFY(!QFile::exists(path()));
        // With an empty name to leave out, otherFiles() returns the whole folder, so this also
        // shows that nothing else was left there.
        QCOMPARE(otherFiles(folder(), QString()), QStringList{asideName()});
        QCOMPARE(readFile(folder() + "/" + asideName()), contents);
        QCOMPARE(m_files.log.lines, QStringList{setAsideLine(path(), asideName())});
    }

    void theFileIsOwnerOnly()
    {
        // The helper runs this twice, once with no file at the path and once over a file reset to
        // 0644, and checks the returned optional each time.
        checkOwnerOnly(folder(), path(), [this] { return full().save(path()); });
    }

    void secondSetAsideKeepsTheFirst()
    {
        writeFile(path(), "first");
        QCOMPARE(load(), LimitSettings());
        writeFile(path(), "second");
        QCOMPARE(load(), LimitSettings()); // same second: the first copy must survive

        const QStringList copies = otherFiles(folder(), QString());
        QCOMPARE(copies.size(), 2);
        QByteArrayList contents;
        for (const QString &name : copies) {
            // Only the start of the name is checked: both copies fall in the same second, so one
            // of them needs a name other than asideName().
            QVERIFY(name.startsWith(QStringLiteral("limits.unreadable-")));
            contents << readFile(folder() + "/" + name);
        }
        // The copies are listed by name, which need not be the order they were made in.
        std::sort(contents.begin(), contents.end());
        QCOMPARE(contents, (QByteArrayList{"first", "second"}));

        // The next save writes a fresh file and leaves the copies alone.
        QVERIFY(!full().save(path()));
        QCOMPARE(otherFiles(folder(), "limits.json"), copies);
    }

    void fileThatCannotBeReadIsSetAside()
    {
        // A folder where the file should be: it exists but cannot be read as a file.
        QVERIFY(QDir().mkpath(path()));
        QCOMPARE(load(), LimitSettings());
        QVERIFY(!QFileInfo::exists(path()));
        // otherFiles() lists folders as well as files, so the renamed folder is found here.
        QCOMPARE(otherFiles(folder(), QString()), QStringList{asideName()});
    }

    void failedSaveKeepsTheOldFile()
    {
        QVERIFY(!full().save(path()));
        const QByteArray before = readFile(path());

        LimitSettings broken = full();
        // JSON has no number for infinity, so this save has to fail. An infinity also equals
        // itself, unlike a NaN, which keeps the comparison with the copy meaningful.
        broken.session->until = Instant{std::numeric_limits<double>::infinity()};
        const LimitSettings copy = broken;
        QVERIFY(broken.save(path()).has_value());
        QCOMPARE(broken, copy);
        // A failed save must leave the earlier file byte for byte, so it may not truncate that
        // file before the new content is known to be good.
        QCOMPARE(readFile(path()), before);

        // A file where the folder should be: the folder cannot be made.
        const QString blocked = m_files.dir.filePath(QStringLiteral("Plenwick/limits.json/limits.json"));
        const std::optional<QString> error = full().save(blocked);
        QVERIFY(error.has_value() && !error->isEmpty());
        QCOMPARE(readFile(path()), before);
    }

    void equalityTellsAbsentFromEmpty()
    {
        LimitSettings a;
        LimitSettings b;
        QCOMPARE(a, b);
        // An empty list is a value and no list is none; the two must differ. past is reset
        // afterwards so that the session is then the only difference.
        b.past = QList<FocusRecord>{};
        QVERIFY(a != b);
        b.past.reset();
        b.session = FocusSession{};
        QVERIFY(a != b);
        QVERIFY(full() == full());
    }

    void setReplacesFirstOrAppends()
    {
        LimitSettings s;
        // The id "a" appears twice on purpose: set() replaces the first match in its place and
        // leaves "A2" alone.
        s.limits = {AppLimit{"a", "A", 10, false}, AppLimit{"b", "B", 20, false}, AppLimit{"a", "A2", 30, false}};
        s.set(AppLimit{"a", "A new", 5, true});
        QCOMPARE(s.limits, (QList<AppLimit>{AppLimit{"a", "A new", 5, true}, AppLimit{"b", "B", 20, false},
                                            AppLimit{"a", "A2", 30, false}}));
        s.set(AppLimit{"c", "C", 1, false});
        // No entry has the id "c", so the three entries become four, with the new one last.
        QCOMPARE(s.limits.size(), 4);
        QCOMPARE(s.limits.last(), (AppLimit{"c", "C", 1, false}));
    }
};

QTEST_GUILESS_MAIN(LimitSettingsTest)
#include "tst_limit_settings.moc"
