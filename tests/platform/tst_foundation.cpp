/*
 * Checks the ground layer on a real file system: whole-file writes, the rewriter with its spare,
 * setting files aside, logging, settings, the time zone and the support folder. Most tests work in
 * a temporary folder of their own and look at the result through read() and unixMode(), not
 * through the code under test. Writes report failure by returning an error text, so a negated call
 * in QVERIFY means the write succeeded. Some tests change state of the whole process, such as
 * file-size limits and environment variables, and put it back or clear it before their checks,
 * because a failed check returns at once.
 */
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/MemoryLog.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Platform;

class FoundationTest : public QObject {
    Q_OBJECT

private:
    // Returns the permission bits only, or -1 when the path cannot be examined. stat follows
    // links, so for a link this is the mode of its target.
    static int unixMode(const QString &path)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return int(st.st_mode & 0777);
    }
    // A file that cannot be opened reads as empty, so this cannot tell a missing file from an
    // empty one.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void wholeFileCreatesFolderAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plenwick/deeper/limits.json"));
        QVERIFY(!writeWholeFile(path, "old"));
        QCOMPARE(read(path), QByteArray("old"));
        QVERIFY(!writeWholeFile(path, "new"));
        QCOMPARE(read(path), QByteArray("new"));
        // The folder must hold the one file and nothing else, so a temporary left behind by either
        // write would show.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Plenwick/deeper"))).entryList(QDir::Files),
                 QStringList { QStringLiteral("limits.json") });
    }

    void wholeFileFailsWhenParentIsAFile()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("Plenwick"));
        QVERIFY(!writeWholeFile(blocker, "i am a file"));
        // The folder this path needs is itself a file, so it can be neither created nor entered.
        // The write has to report that and leave the file alone.
        const auto error = writeWholeFile(blocker + QStringLiteral("/usage.json"), "{}");
        QVERIFY(error);
        QVERIFY(!error->isEmpty());
        QCOMPARE(read(blocker), QByteArray("i am a file"));
    }

    void wholeFileKeepsOldContentWhenWriteFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usage.json"));
        QVERIFY(!writeWholeFile(path, "old"));

        // A file-size limit makes the write fail part way, even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error; by default the signal
        // would end the test program.
        rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Only the soft limit is lowered, so the process may raise it again without privileges.
        // The 1,048,576 bytes written below are far more than 4096.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        const auto error = writeWholeFile(path, QByteArray(1 << 20, 'x'));
        // Lifted before any check: a failing QVERIFY returns at once and would leave the limit in
        // force for the later tests.
        setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY(error);
        QCOMPARE(read(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("usage.json") });
    }

    void wholeFileOwnerOnlyMode_data()
    {
        QTest::addColumn<bool>("existedBefore");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a readable file") << true;
    }
    void wholeFileOwnerOnlyMode()
    {
        QFETCH(bool, existedBefore);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plenwick/unsent-abc.json"));
        if (existedBefore) {
            QVERIFY(!writeWholeFile(path, "old"));
            // Makes the old file readable by group and others, so the 0600 expected below cannot
            // simply be carried over from it.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        }
        QVERIFY(!writeWholeFile(path, "secret", FileMode::OwnerOnly));
        QCOMPARE(unixMode(path), 0600);
        QCOMPARE(read(path), QByteArray("secret"));
    }

    // Folders the write has to create become 0700; a folder that was there before keeps its mode.
    void wholeFileMakesPrivateFoldersAndKeepsExistingOnes()
    {
        QTemporaryDir dir;
        QVERIFY(!writeWholeFile(dir.filePath(QStringLiteral("Plenwick/deeper/usage.json")), "{}"));
        QCOMPARE(unixMode(dir.filePath(QStringLiteral("Plenwick"))), 0700);
        QCOMPARE(unixMode(dir.filePath(QStringLiteral("Plenwick/deeper"))), 0700);

        const QString open = dir.filePath(QStringLiteral("Open"));
        QVERIFY(QDir().mkdir(open));
        // Set with chmod because the mode mkdir gives depends on the umask of whoever runs the
        // test.
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        QVERIFY(!writeWholeFile(open + QStringLiteral("/limits.json"), "{}"));
        QCOMPARE(unixMode(open), 0755);
    }

    void wholeFileWritesThroughALinkAndKeepsTheMode()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere/usage.json"));
        const QString path = dir.filePath(QStringLiteral("Plenwick/usage.json"));
        QVERIFY(!writeWholeFile(target, "old"));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Plenwick"))));
        QVERIFY(QFile::link(target, path));

        // Writes to the link's path: the link must stay a link, while its target gets the new
        // content and keeps 0640.
        QVERIFY(!writeWholeFile(path, "new"));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(read(target), QByteArray("new"));
        QCOMPARE(unixMode(target), 0640);
        // Hidden files are listed too, so a temporary with a leading dot would be noticed beside
        // the target.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList { QStringLiteral("usage.json") });
    }

    // A record saved again and again: the spare beside the file is rewritten only from the first
    // changed byte, and whatever anybody else did to the file or the spare meanwhile, every write
    // leaves the file holding exactly the new content.
    void rewriterKeepsEveryWriteWhole_data()
    {
        // What is done to the file or its spare between the fourth write and the fifth; empty
        // means nothing.
        QTest::addColumn<QString>("meddle");
        QTest::newRow("nobody else") << "";
        QTest::newRow("the file replaced by another program") << "replace file";
        QTest::newRow("the file edited in place") << "edit file";
        QTest::newRow("the spare edited in place") << "edit spare";
        QTest::newRow("the spare removed") << "remove spare";
        QTest::newRow("the spare a link elsewhere") << "link spare";
    }
    void rewriterKeepsEveryWriteWhole()
    {
        QFETCH(QString, meddle);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plenwick/usage.json"));
        const QString spare = path + QStringLiteral(".spare");
        // Stands for a file of the user's outside the folder. The last row links the spare to it,
        // and it must come through untouched.
        const QString elsewhere = dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(!writeWholeFile(elsewhere, "mine"));
        FileRewriter writer;
        // Each content: a long unchanged start, then a part that changes; `shared` as the caller knows it.
        const QByteArray start(100'000, 'a');
        QByteArray previous;
        for (int i = 0; i < 6; ++i) {
            // The number of exclamation marks goes 0, 1, 2, 0, 1, 2, so the total runs 100,005,
            // 100,006, 100,007 and then 100,005 again. Shrinking matters: old bytes left past the
            // new end would show up in the comparison.
            const QByteArray end = "day " + QByteArray::number(i) + QByteArray(i % 3, '!');
            // The 100,000 bytes of `start` and the four of "day " are the same in each write, so
            // 100,004 bytes are shared; the first write has nothing to share. The number speaks
            // only of the caller's own contents and is passed unchanged even after somebody else
            // altered the file.
            const qsizetype shared = previous.isEmpty() ? 0 : start.size() + 4;
            QVERIFY(!writer.write(path, {start, end}, shared));
            QCOMPARE(read(path), start + end);
            // The spare is the write before, unless a link of that name is the user's.
            if (i >= 1 && !(meddle == QLatin1String("link spare") && i > 3))
                QCOMPARE(read(spare), previous);
            // Kept as what the file now holds, since that is what the spare must hold after the
            // next write.
            previous = start + end;
            // Meddles once, after the write with i = 3, which leaves two more writes to show that
            // the rewriter recovers and goes on.
            if (i != 3)
                continue;
            if (meddle == QLatin1String("replace file")) {
                QVERIFY(!writeWholeFile(path, "someone else's"));
                // The next write must leave this foreign text in the spare, not the content the
                // rewriter wrote last.
                previous = "someone else's";
            } else if (meddle == QLatin1String("edit file")) {
                // Opened for reading and writing, so the file is not truncated: two bytes change
                // while its size stays the same.
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.write("zz");
                previous.replace(0, 2, "zz");
            } else if (meddle == QLatin1String("edit spare")) {
                QFile f(spare);
                QVERIFY(f.open(QIODevice::ReadWrite));
                // Byte 50,000 lies inside the shared start. A rewriter that trusted the spare and
                // wrote only from byte 100,004 on would carry this "zz" into the file. `previous`
                // stays as it is, because the file itself was not touched.
                f.seek(50'000);
                f.write("zz");
            } else if (meddle == QLatin1String("remove spare")) {
                QVERIFY(QFile::remove(spare));
            } else if (meddle == QLatin1String("link spare")) {
                QVERIFY(QFile::remove(spare));
                // Writing through this link would overwrite the user's notes; the check after the
                // loop makes sure that did not happen.
                QVERIFY(QFile::link(elsewhere, spare));
            }
        }
        QCOMPARE(read(elsewhere), QByteArray("mine"));
        QStringList names = QDir(dir.filePath(QStringLiteral("Plenwick"))).entryList(QDir::Files | QDir::System);
        // Takes the file itself off the list, so that only a spare can remain.
        QVERIFY(names.removeOne(QStringLiteral("usage.json")));
        QVERIFY(names.size() <= 1); // at most the spare, never a temporary
    }

    void rewriterKeepsOldContentWhenWriteFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usage.json"));
        FileRewriter writer;
        QVERIFY(!writer.write(path, {"old"}, 0));
        // The first three bytes, "old", are the same as before, hence 3.
        QVERIFY(!writer.write(path, {"older"}, 3));

        // Same arrangement as in wholeFileKeepsOldContentWhenWriteFails: the write fails instead
        // of the process ending, and the limit is lifted before the checks.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        const auto error = writer.write(path, {QByteArray(1 << 20, 'x')}, 0);
        setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY(error);
        // The failed write must leave the last good content in place, not the half-written one.
        QCOMPARE(read(path), QByteArray("older"));
        // After the failure not even the spare remains beside the file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("usage.json") });
        // The next write after a failure is whole again.
        QVERIFY(!writer.write(path, {"new"}, 2));
        // The 2 given as shared fits neither "older" nor the failed run of x, as "new" begins like
        // neither, and still the content has to come out right.
        QCOMPARE(read(path), QByteArray("new"));
    }

    // The mark goes before the last extension and the seconds follow it. Attempt 0 adds no number;
    // later attempts add "-1", "-2" and so on.
    void setAsideNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("limits") << "limits.json" << 0 << "limits.unreadable-1767139200.json";
        QTest::newRow("collision") << "limits.json" << 1 << "limits.unreadable-1767139200-1.json";
        QTest::newRow("second collision") << "usage.json" << 2 << "usage.unreadable-1767139200-2.json";
        // Only the last dot starts the extension: "unsent-a.b" is the stem and ".json" stays at
        // the end.
        QTest::newRow("dotted stem") << "unsent-a.b.json" << 0 << "unsent-a.b.unreadable-1767139200.json";
        QTest::newRow("no extension") << "session" << 0 << "session.unreadable-1767139200.json";
        QTest::newRow("settings") << "Plenwick.ini" << 0 << "Plenwick.unreadable-1767139200.ini";
    }
    void setAsideNames()
    {
        QFETCH(QString, name);
        QFETCH(int, attempt);
        QFETCH(QString, expected);
        QCOMPARE(setAsideName(name, 1767139200, attempt), expected);
    }

    void setAsideNeverOverwrites()
    {
        QTemporaryDir dir;
        // This clock stands still, so both files are set aside in the same second and want the
        // same name.
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1767139200, Qt::UTC));
        const QString path = dir.filePath(QStringLiteral("limits.json"));

        QVERIFY(!writeWholeFile(path, "first"));
        const auto a = setAside(path, clock);
        QVERIFY2(a.path, qPrintable(a.error.value_or(QString())));
        QCOMPARE(QFileInfo(*a.path).fileName(), QStringLiteral("limits.unreadable-1767139200.json"));
        QVERIFY(!QFile::exists(path));

        QVERIFY(!writeWholeFile(path, "second"));
        // The name without a number is taken by the first file, so the next attempt is used and
        // the name ends in "-1".
        const auto b = setAside(path, clock);
        QVERIFY(b.path);
        QCOMPARE(QFileInfo(*b.path).fileName(), QStringLiteral("limits.unreadable-1767139200-1.json"));
        QCOMPARE(read(*a.path), QByteArray("first"));
        QCOMPARE(read(*b.path), QByteArray("second"));

        // With nothing to move, the result carries an error and no path.
        const auto missing = setAside(dir.filePath(QStringLiteral("nothing.json")), clock);
        QVERIFY(!missing.path);
        QVERIFY(missing.error);
    }

    void logLinesAreNeverFormats()
    {
        MemoryLog log;
        Log &l = log;
        // Read as a printf format, %s and %n would reach for arguments that were never passed; the
        // line has to arrive unchanged.
        l.line(QStringLiteral("Limits could not be saved: %s%n"));
        QCOMPARE(log.lines, QStringList { QStringLiteral("Limits could not be saved: %s%n") });
        // The system log must take the same text without reading it as a format (it would crash).
        Log::system().line(QStringLiteral("plenwick test line %s%n%x"));
    }

    void settingsFileIsOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config/Plenwick.conf"));
        {
            // The block ends this object before the file is examined, so the values below are read
            // by a second one from what the first left on disk.
            SettingsDefaults defaults(path);
            QVERIFY(!defaults.string(QStringLiteral("linkVerifier")));
            defaults.setString(QStringLiteral("linkVerifier"), QStringLiteral("v"));
            defaults.setBool(QStringLiteral("classicToday"), true);
            // Bytes with quotes and braces, which an INI file has to escape, must come back
            // exactly.
            defaults.setData(QStringLiteral("habitTimer-u"), QByteArray("{\"a\":1}"));
        }
        QCOMPARE(unixMode(path), 0600);
        SettingsDefaults again(path);
        QCOMPARE(again.string(QStringLiteral("linkVerifier")), std::optional<QString>(QStringLiteral("v")));
        QCOMPARE(again.boolean(QStringLiteral("classicToday")), std::optional<bool>(true));
        QCOMPARE(again.data(QStringLiteral("habitTimer-u")), std::optional<QByteArray>("{\"a\":1}"));
        again.remove(QStringLiteral("linkVerifier"));
        QVERIFY(!again.string(QStringLiteral("linkVerifier")));
    }

    void settingsAreWhereQSettingsKeepsThem()
    {
        // The settings are looked for where earlier versions (QSettings by organisation and name) kept them.
        QTemporaryDir dir;
        // Points both QSettings and our own lookup at the same folder. The variable is cleared
        // again before the comparisons.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        const QString kept = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Plenwick"),
                                       QStringLiteral("Plenwick"))
                                 .fileName();
        const QString ours = SettingsDefaults::userFile();
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(ours, kept);
        QCOMPARE(kept, dir.filePath(QStringLiteral("Plenwick/Plenwick.ini")));
    }

    // Something other than a file at the settings path: QSettings blocked for good in open() on
    // a FIFO, and made a folder 0600.
    void whatSitsAtTheSettingsPath_data()
    {
        // `kind` tells the test what to put where the settings file belongs; "device" and
        // "dangling" are both symbolic links.
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to /dev/zero") << "device";
        QTest::newRow("a dangling link") << "dangling";
    }
    void whatSitsAtTheSettingsPath()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1767139200, Qt::UTC));
        MemoryLog log;
        const QString folder = dir.filePath(QStringLiteral("Plenwick"));
        const QString path = folder + QStringLiteral("/Plenwick.ini");
        const QByteArray path8 = QFile::encodeName(path);
        QVERIFY(QDir().mkpath(folder));
        // The file type the thing set aside must still have, showing that it was moved as it is
        // and not opened or copied.
        mode_t expected = 0;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(path8.constData(), 0600), 0);
            expected = S_IFIFO;
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
            // A file inside shows later that the folder was moved with its content.
            QVERIFY(!writeWholeFile(path + QStringLiteral("/inside.txt"), "kept"));
            expected = S_IFDIR;
        } else {
            // "gone.ini" is relative to the link's own folder and does not exist there.
            QCOMPARE(::symlink(kind == QLatin1String("device") ? "/dev/zero" : "gone.ini", path8.constData()), 0);
            expected = S_IFLNK;
        }
        {
            SettingsDefaults defaults(path, clock, log);
            // The path could be cleared, so the settings live in a file as usual. The block then
            // ends the object before the disk is looked at.
            QVERIFY(!defaults.inMemory());
            defaults.setString(QStringLiteral("look"), QStringLiteral("dark"));
        }
        const QString aside = folder + QStringLiteral("/Plenwick.unreadable-1767139200.ini");
        struct stat st {};
        // lstat looks at the link itself. With stat, the link to /dev/zero would report a device
        // and the dangling one would fail.
        QCOMPARE(::lstat(QFile::encodeName(aside).constData(), &st), 0);
        QCOMPARE(st.st_mode & S_IFMT, expected);
        // One line for the whole affair, naming the path and the new name.
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().startsWith(QStringLiteral("The settings file ") + path), qPrintable(log.lines.first()));
        QVERIFY(log.lines.first().endsWith(QStringLiteral("; set aside as Plenwick.unreadable-1767139200.ini")));
        if (kind == QLatin1String("folder"))
            QCOMPARE(read(aside + QStringLiteral("/inside.txt")), QByteArray("kept"));
        // A fresh file took its place.
        QCOMPARE(unixMode(path), 0600);
        // Opening the settings once more finds an ordinary file: the value is there and, as the
        // next check shows, nothing further is logged.
        QCOMPARE(SettingsDefaults(path, clock, log).string(QStringLiteral("look")), std::optional<QString>(QStringLiteral("dark")));
        QCOMPARE(log.lines.size(), 1);
    }

    void settingsThatCannotBeSetAsideLiveInMemory()
    {
        FakeClock clock;
        MemoryLog log;
        // A folder on a file system that neither links nor renames.
        SettingsDefaults defaults(QStringLiteral("/proc/self"), clock, log);
        // This path can be neither used as a file nor moved away, so the settings fall back to
        // memory and one line says so.
        QVERIFY(defaults.inMemory());
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().endsWith(QStringLiteral("settings are kept only until the app ends")),
                 qPrintable(log.lines.first()));
        QVERIFY(!defaults.string(QStringLiteral("look")));
        // From here on the object must behave as it does with a file: every kind of value can be
        // set and read back, and a removed one is gone.
        defaults.setString(QStringLiteral("look"), QStringLiteral("light"));
        defaults.setBool(QStringLiteral("classicToday"), true);
        defaults.setData(QStringLiteral("habitTimer-u"), "{}");
        QCOMPARE(defaults.string(QStringLiteral("look")), std::optional<QString>(QStringLiteral("light")));
        QCOMPARE(defaults.boolean(QStringLiteral("classicToday")), std::optional<bool>(true));
        QCOMPARE(defaults.data(QStringLiteral("habitTimer-u")), std::optional<QByteArray>("{}"));
        defaults.remove(QStringLiteral("look"));
        QVERIFY(!defaults.string(QStringLiteral("look")));
        // The warning is given once, not again for each value stored.
        QCOMPARE(log.lines.size(), 1);
    }

    void localTimeZoneIsNeverInvalid()
    {
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "Nowhere/Bogus");
        const QTimeZone unknown = localTimeZone();
        qputenv("TZ", "Europe/Berlin");
        const QTimeZone berlin = localTimeZone();
        // A null value means TZ was not set at all, which differs from set but empty, so it is
        // removed in that case. This comes before the checks, so a failure cannot leave Berlin
        // time behind.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);

        QVERIFY(unknown.isValid());
        // An unknown zone name gives a valid zone at offset 0 from UTC, not an invalid one.
        QCOMPARE(unknown.offsetFromUtc(QDateTime::currentDateTimeUtc()), 0);
        QCOMPARE(berlin.id(), QByteArray("Europe/Berlin"));
    }

    void appSupportRoot()
    {
        AppSupport::setRoot(QStringLiteral("/tmp/x"));
        QCOMPARE(AppSupport::file(QStringLiteral("Plenwick/usage.json")), QStringLiteral("/tmp/x/Plenwick/usage.json"));
        AppSupport::setRoot(QString());
        // An empty root goes back to the default folder. Where that is depends on the machine, so
        // only the end of the path is compared.
        QVERIFY(AppSupport::file(QStringLiteral("Plenwick/usage.json")).endsWith(QStringLiteral("/Plenwick/usage.json")));
    }
};

QTEST_GUILESS_MAIN(FoundationTest)
#include "tst_foundation.moc"
