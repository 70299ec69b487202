// The desktop-entry table over a temporary XDG tree.
#include "platform/linux/XdgDesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Platform;

// The temporary tree is shared by all tests, and init() empties both application folders before
// each one, so a test sees just the entries it writes itself.
class TestDesktopEntries : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Stand for the user's and the system's application folders. The tests pass them in this
    // order, and the first one wins.
    QString user, system;

    // Makes the folders on the way, so `rel` may contain one, as in "kde4/kate.desktop". The file
    // is closed on return and can be read at once. A failed check in here marks the test as failed
    // but returns only from this helper.
    void write(const QString &folder, const QString &rel, const QByteArray &text)
    {
        const QString path = folder + QLatin1Char('/') + rel;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private Q_SLOTS:
    // QTest calls this before every test function and again before every data row.
    void init()
    {
        QVERIFY(tmp.isValid());
        user = tmp.filePath(QStringLiteral("home/applications"));
        system = tmp.filePath(QStringLiteral("usr/applications"));
        QDir(user).removeRecursively();
        QDir(system).removeRecursively();
        QVERIFY(QDir().mkpath(user));
        QVERIFY(QDir().mkpath(system));
    }

    void table()
    {
        write(system, QStringLiteral("org.gnome.TextEditor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\nIcon=org.gnome.TextEditor\n"
              "Exec=gnome-text-editor %U\n[Desktop Action new-window]\nName=New Window\n");
        // The same relative path gives the same id, so this copy replaces the system's. It has no
        // Icon line, which lets the test see whether the two are merged.
        write(user, QStringLiteral("org.gnome.TextEditor.desktop"),
              "[Desktop Entry]\nType=Application\nName=My Editor\nExec=true\n");
        write(system, QStringLiteral("firefox-esr.desktop"),
              "[Desktop Entry]\nType=Application\nName=Firefox ESR\nName[de_DE]=Firefox (DE)\nStartupWMClass=Firefox-esr\n");
        // A subfolder becomes part of the id: "kde4/kate.desktop" is listed as "kde4-kate".
        write(system, QStringLiteral("kde4/kate.desktop"), "[Desktop Entry]\nType=Application\nName=Kate\n");
        // NoDisplay keeps an entry in the table and only sets its flag, unlike Hidden further
        // down.
        write(system, QStringLiteral("settings-helper.desktop"),
              "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\n");
        // Not entries, or not usable ones: all skipped.
        write(system, QStringLiteral("shouting.DESKTOP"), "[Desktop Entry]\nType=Application\nName=Shouting\n");
        write(system, QStringLiteral("notes.txt"), "[Desktop Entry]\nType=Application\nName=Notes\n");
        write(system, QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
        write(system, QStringLiteral("nameless.desktop"), "[Desktop Entry]\nType=Application\nExec=x\n");
        write(system, QStringLiteral("nogroup.desktop"), "Type=Application\nName=No Group\n");
        write(system, QStringLiteral("wronggroup.desktop"), "[Other]\nType=Application\nName=Other\n");
        // The bytes ff and fe never occur in valid UTF-8, so this name cannot be decoded.
        write(system, QStringLiteral("binary.desktop"), QByteArray("[Desktop Entry]\nType=Application\nName=\xff\xfe\n"));
        write(system, QStringLiteral("empty.desktop"), "");
        // A user's Hidden=true deletes the system entry.
        write(system, QStringLiteral("removed.desktop"), "[Desktop Entry]\nType=Application\nName=Removed\n");
        // Has neither Type nor Name and would be skipped by itself, yet it must still suppress the
        // system entry of that id.
        write(user, QStringLiteral("removed.desktop"), "[Desktop Entry]\nHidden=true\n");

        XdgDesktopEntries entries({user, system}, QStringLiteral("de_DE.UTF-8"));
        QStringList ids;
        for (const DesktopEntry &e : entries.entries())
            ids << e.id;
        // Compares order as well as content: the ids come out sorted, not in the order the files
        // were written.
        QCOMPARE(ids, QStringList({"firefox-esr", "kde4-kate", "org.gnome.TextEditor", "settings-helper"}));

        QCOMPARE(entries.find(QStringLiteral("org.gnome.TextEditor"))->name, QStringLiteral("My Editor")); // user copy wins
        // An entry is taken whole from one file: the system copy's icon does not fill the gap in
        // the user's.
        QCOMPARE(entries.find(QStringLiteral("org.gnome.TextEditor"))->icon, QString());
        // Locale "de_DE.UTF-8" picks Name[de_DE]; the encoding plays no part.
        QCOMPARE(entries.find(QStringLiteral("firefox-esr"))->name, QStringLiteral("Firefox (DE)"));
        QVERIFY(entries.find(QStringLiteral("settings-helper"))->noDisplay);
        QVERIFY(!entries.find(QStringLiteral("removed")));
        QVERIFY(!entries.find(QStringLiteral("shouting")));

        QCOMPARE(entries.findByWindowClass(QStringLiteral("firefox-esr"))->id, QStringLiteral("firefox-esr"));
        // This entry has no StartupWMClass, so it is found by its id, and without regard to case.
        QCOMPARE(entries.findByWindowClass(QStringLiteral("KDE4-KATE"))->id, QStringLiteral("kde4-kate"));
        QVERIFY(!entries.findByWindowClass(QStringLiteral("XTerm")));
        // An empty class must find nothing, although several entries have no StartupWMClass and
        // would equal it.
        QVERIFY(!entries.findByWindowClass(QString()));
    }

    // StartupWMClass comes before a file name that happens to equal the class.
    void startupClassBeatsFileName()
    {
        // Sorts before "org.example.Browser" and equals the class apart from case, so a search
        // that stopped at the first match of either kind would return this one.
        write(system, QStringLiteral("navigator.desktop"), "[Desktop Entry]\nType=Application\nName=Old Navigator\n");
        write(system, QStringLiteral("org.example.Browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Browser\nStartupWMClass=Navigator\n");
        XdgDesktopEntries entries({user, system}, QStringLiteral("C"));
        QCOMPARE(entries.findByWindowClass(QStringLiteral("Navigator"))->id, QStringLiteral("org.example.Browser"));
    }

    // The rows step down the order of fallback: country with modifier, country, language with
    // modifier, language, then the plain Name.
    void localizedName_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("country and modifier") << "sr_RS.UTF-8@latin" << "sr_RS@latin";
        QTest::newRow("country") << "sr_RS" << "sr_RS";
        // There is no sr_ME translation, so the country is dropped and the modifier kept.
        QTest::newRow("language and modifier") << "sr_ME@latin" << "sr@latin";
        QTest::newRow("language") << "sr_ME.UTF-8" << "sr";
        QTest::newRow("no translation") << "fr_FR.UTF-8" << "Plain";
        QTest::newRow("C") << "C" << "Plain";
    }
    void localizedName()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        // Each translation's value repeats its own key, so the result tells which line was chosen.
        const QByteArray text = "[Desktop Entry]\nType=Application\nName=Plain\nName[sr]=sr\nName[sr@latin]=sr@latin\n"
                                "Name[sr_RS]=sr_RS\nName[sr_RS@latin]=sr_RS@latin\n";
        QCOMPARE(XdgDesktopEntries::parse(QStringLiteral("x"), text, locale)->name, name);
    }

    void escapes()
    {
        const auto e = XdgDesktopEntries::parse(QStringLiteral("x"),
                                                "[Desktop Entry]\nType=Application\nName=A\\sB\\\\C\\tD\n", QStringLiteral("C"));
        QCOMPARE(e->name, QStringLiteral("A B\\C\tD"));
    }

    // A file added later shows up once the folder changed and the table is read again.
    void newEntriesAppear()
    {
        XdgDesktopEntries entries({user, system}, QStringLiteral("C"));
        // Also makes the table load while the folder is still empty; without this the new file
        // would be found on a first read and prove nothing.
        QVERIFY(entries.entries().isEmpty());
        write(user, QStringLiteral("late.desktop"), "[Desktop Entry]\nType=Application\nName=Late\n");
        // Drops the table read above, so that the find below reads the folders again.
        entries.invalidate();
        QCOMPARE(entries.find(QStringLiteral("late"))->name, QStringLiteral("Late"));
    }

    // What run.sh installs for the user: the entry, naming the icon it puts into the user's
    // hicolor theme beside it.
    void theInstalledEntryAndIcon()
    {
        const QString home = tmp.filePath(QStringLiteral("install"));
        QDir(home).removeRecursively();
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The script gets temporary data and config folders, and the checks below look for its
        // results there.
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        install.setProcessEnvironment(env);
        install.start(QStringLiteral(PLENWICK_SOURCE_DIR "/tools/install-desktop-entry.sh"),
                      {home + QStringLiteral("/my build/plenwick")});
        // Also false when the script could not be started at all, so the exit code is read only
        // after a real run.
        QVERIFY(install.waitForFinished(30'000));
        QCOMPARE(install.exitCode(), 0);

        XdgDesktopEntries entries({home + QStringLiteral("/data/applications")}, QStringLiteral("C"));
        const auto entry = entries.find(QStringLiteral("app.plenwick.Plenwick"));
        QVERIFY(entry);
        QCOMPARE(entry->name, QStringLiteral("Plenwick"));
        QCOMPARE(entry->icon, QStringLiteral("app.plenwick.Plenwick"));
        QCOMPARE(entry->startupWMClass, QStringLiteral("Plenwick"));
        QFile icon(home + QStringLiteral("/data/icons/hicolor/scalable/apps/app.plenwick.Plenwick.svg"));
        QFile source(QStringLiteral(PLENWICK_SOURCE_DIR "/app/look/icons/app.plenwick.Plenwick.svg"));
        QVERIFY(icon.open(QIODevice::ReadOnly));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // Byte for byte the icon from the source tree, under the name that the entry's Icon line
        // gives.
        QCOMPARE(icon.readAll(), source.readAll());
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "tst_desktop_entries.moc"
