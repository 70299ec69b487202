/*
 * Checks how desktop entries and the tracker's records are merged into one sorted list of apps,
 * and how an entry's icon field becomes an icon or a widget. The merge rules run on entries held
 * in memory, while the test for newly installed apps reads real .desktop files from a temporary
 * folder. The icon tests share the pictures, the odd files and the small theme that initTestCase()
 * writes before any other test runs.
 */
#include "app/look/EntryIcon.h"
#include "app/shared/InstalledApps.h"
#include "platform/fake/FakeScreens.h"
#include "platform/linux/XdgDesktopEntries.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Plenwick;
using Tracking::AppRecord;
using Tracking::LimitedApp;

namespace {

Platform::DesktopEntry entry(const QString &id, const QString &name, bool noDisplay = false, const QString &icon = {})
{
    Platform::DesktopEntry e;
    e.id = id;
    e.name = name;
    e.noDisplay = noDisplay;
    e.icon = icon;
    return e;
}

// Keeps the list's order and puts ids and names into one string, so a single comparison checks
// which apps are offered, what they are called and how they are sorted.
QString names(const QList<LimitedApp> &apps)
{
    QStringList out;
    for (const LimitedApp &a : apps)
        out << a.id + QLatin1Char('=') + a.name;
    return out.join(QStringLiteral(", "));
}

// Entries that count how often they were told to read again.
class CountingEntries final : public Platform::DesktopEntries {
public:
    QList<Platform::DesktopEntry> entries() override { return memory.entries(); }
    std::optional<Platform::DesktopEntry> find(const QString &id) override { return memory.find(id); }
    std::optional<Platform::DesktopEntry> findByWindowClass(const QString &c) override { return memory.findByWindowClass(c); }
    // Only counts; the list in memory stays as it is, so a scan still finds its entries
    // afterwards.
    void invalidate() override { ++invalidated; }
    Platform::MemoryDesktopEntries memory;
    int invalidated = 0;
};

// Makes the parent folders as needed and returns false if the file cannot be opened or fewer bytes
// were taken. The file closes when f goes out of scope, so its content is written out by the time
// the caller goes on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One solid colour fills the picture, so a single pixel is enough to tell whether this icon was
// drawn.
QByteArray pngBytes(QColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestInstalledApps : public QObject {
    Q_OBJECT
private slots:
    void scan_data()
    {
        QTest::addColumn<QList<Platform::DesktopEntry>>("entries");
        QTest::addColumn<QList<AppRecord>>("tracked");
        QTest::addColumn<QString>("want");

        using E = QList<Platform::DesktopEntry>;
        using T = QList<AppRecord>;
        QTest::newRow("nothing") << E{} << T{} << QString();
        QTest::newRow("counted app without an entry is offered with its recorded name")
            << E{entry("org.example.Editor", "Editor")} << T{{"org.example.Game", "Game"}}
            << "org.example.Editor=Editor, org.example.Game=Game";
        QTest::newRow("the entry's name beats the tracker's")
            << E{entry("org.example.Mail", "Mail")} << T{{"org.example.Mail", "mail-bin"}} << "org.example.Mail=Mail";
        QTest::newRow("NoDisplay entries are not offered")
            << E{entry("org.example.Helper", "Helper", true), entry("org.example.Web", "Web")} << T{}
            << "org.example.Web=Web";
        // Here the recorded name is used, not the entry's "Helper": a hidden entry gives no name,
        // unlike the visible Mail entry above, whose name wins.
        QTest::newRow("a NoDisplay app that was counted comes back under its recorded name")
            << E{entry("org.example.Helper", "Helper", true)} << T{{"org.example.Helper", "helper window"}}
            << "org.example.Helper=helper window";
        // Entries and tracked records are both filtered, and an id that extends the app's own,
        // such as the one ending in .preview, goes too. Of six ids only Chat is left.
        QTest::newRow("own and desktop-shell ids are dropped")
            << E{entry("app.plenwick.Plenwick", "Plenwick"), entry("org.gnome.Nautilus", "Files"),
                 entry("org.gnome.Shell", "Shell"), entry("org.example.Chat", "Chat")}
            << T{{"org.kde.plasmashell", "Plasma"}, {"app.plenwick.Plenwick.preview", "Preview"}}
            << "org.example.Chat=Chat";
        // Compared character by character, "App 10" would come before "App 9", and by code points
        // "Banana" would come before "apple".
        QTest::newRow("numbers by value, case ignored")
            << E{entry("a10", "App 10"), entry("a9", "App 9"), entry("z", "zebra"), entry("b", "Banana"), entry("x", "apple")}
            << T{} << "a9=App 9, a10=App 10, x=apple, b=Banana, z=zebra";
        // Rows are told apart by id, so an equal name does not merge them.
        QTest::newRow("two ids of one name are two rows")
            << E{entry("org.one.Notes", "Notes"), entry("org.two.Notes", "Notes")} << T{}
            << "org.one.Notes=Notes, org.two.Notes=Notes";
    }
    void scan()
    {
        QFETCH(QList<Platform::DesktopEntry>, entries);
        QFETCH(QList<AppRecord>, tracked);
        QFETCH(QString, want);
        // The C locale (no LANG) sorts as the others do, not by code points.
        for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
            // Made anew for each locale, so the count of invalidations starts from 0 for each
            // scan.
            CountingEntries desk;
            desk.memory.list = entries;
            QCOMPARE(names(installedApps(desk, tracked, locale)), want);
            // Each scan must have the entries read again, and do so once: without it, an app
            // installed since the last scan could be missed.
            QCOMPARE(desk.invalidated, 1);
        }
    }

    // An application installed after one scan is offered by the next, without waiting.
    void newlyInstalledShows()
    {
        QTemporaryDir dir;
        const QString user = dir.filePath(QStringLiteral("user/applications"));
        const QString system = dir.filePath(QStringLiteral("system/applications"));
        QVERIFY(writeFile(system + QStringLiteral("/org.example.Old.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Old\n"));
        QVERIFY(writeFile(system + QStringLiteral("/org.example.Mine.desktop"),
                          "[Desktop Entry]\nType=Application\nName=System copy\n"));
        // The same id now exists in both folders. The user folder is listed first below, so "My
        // copy" has to hide "System copy".
        QVERIFY(writeFile(user + QStringLiteral("/org.example.Mine.desktop"),
                          "[Desktop Entry]\nType=Application\nName=My copy\n"));
        Platform::XdgDesktopEntries desk({user, system}, QStringLiteral("C"));
        const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
        QCOMPARE(names(installedApps(desk, {}, locale)), QStringLiteral("org.example.Mine=My copy, org.example.Old=Old"));
        // Written between two scans of the same desk object, so only a fresh reading of the
        // folders can bring it into the second list.
        QVERIFY(writeFile(system + QStringLiteral("/org.example.New.desktop"),
                          "[Desktop Entry]\nType=Application\nName=New\n"));
        QCOMPARE(names(installedApps(desk, {}, locale)),
                 QStringLiteral("org.example.Mine=My copy, org.example.New=New, org.example.Old=Old"));
    }

    void iconField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("found");
        // This name is found only through the theme that initTestCase() sets up; the rows with @
        // stand for files in the temporary folder.
        QTest::newRow("theme name") << QStringLiteral("plenwick-test-app") << true;
        QTest::newRow("unknown theme name") << QStringLiteral("no-such-icon-anywhere") << false;
        QTest::newRow("absolute png") << QStringLiteral("@/icon.png") << true;
        QTest::newRow("missing file") << QStringLiteral("@/gone.png") << false;
        // Opening a FIFO for reading normally blocks until a writer comes, so a lookup that simply
        // opened this path could hang the test instead of failing it.
        QTest::newRow("FIFO") << QStringLiteral("@/fifo.png") << false;
        QTest::newRow("folder") << QStringLiteral("@/folder.png") << false;
        // The file starts with a complete PNG and is padded past 1 MiB, so it is the size and not
        // a broken picture that must rule it out.
        QTest::newRow("1 MiB or more") << QStringLiteral("@/big.png") << false;
        // A field with a path in it counts only when the path is absolute; this one must not reach
        // the theme's icon by its last part.
        QTest::newRow("relative path") << QStringLiteral("../icons/plenwick-test-app") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void iconField()
    {
        QFETCH(QString, field);
        QFETCH(bool, found);
        // Puts the real folder in place of the @, as its name differs from run to run.
        field.replace(QLatin1Char('@'), files.path());
        const std::optional<QIcon> icon = iconOfEntryField(field);
        QCOMPARE(icon.has_value(), found);
        // An icon object can exist and still have nothing to draw, so a pixmap is asked for as
        // well.
        if (icon)
            QVERIFY(!icon->pixmap(QSize(22, 22)).isNull());
    }

    // The widget draws the entry's icon, and the dashed symbol for an id that is not installed.
    void iconWidget()
    {
        // Declared before the widgets so that it outlives them: they are handed this object, and
        // the last check below relies on red looking into it again.
        Platform::MemoryDesktopEntries desk;
        desk.list = {entry("org.example.Red", "Red", false, files.filePath(QStringLiteral("icon.png"))),
                     entry("org.example.Plain", "Plain")};
        InstalledIcon red(QStringLiteral("org.example.Red"), 28, desk);
        QCOMPARE(red.size(), QSize(28, 28));
        QVERIFY(red.found());
        const QImage shot = red.grab().toImage();
        // The middle of the 28 by 28 widget, where the solid red picture must show if it was
        // drawn.
        QCOMPARE(shot.pixelColor(14, 14).rgb(), QColor(Qt::red).rgb());

        // Three ways to have no icon: an entry without an icon field, an id without an entry, and
        // no id at all.
        for (const QString &id : {QStringLiteral("org.example.Plain"), QStringLiteral("org.example.Gone"), QString()}) {
            InstalledIcon icon(id, 22, desk);
            QVERIFY2(!icon.found(), qPrintable(id));
            QVERIFY(icon.grab().toImage().pixelColor(11, 11).rgb() != QColor(Qt::red).rgb());
        }
        // Uninstalled after it was shown: the next paint shows the symbol.
        desk.list.removeFirst();
        // Red was the first entry and has just been taken out, so an answer remembered from when
        // the widget was made would still be true and fail here.
        QVERIFY(!red.found());
    }

    // Qt Test calls this slot once before the first test, although it stands last in the class.
    void initTestCase()
    {
        QVERIFY(files.isValid());
        QVERIFY(writeFile(files.filePath(QStringLiteral("icon.png")), pngBytes(Qt::red)));
        // The path is encoded for the file system because mkfifo takes raw bytes, and it returns 0
        // on success.
        QVERIFY(mkfifo(QFile::encodeName(files.filePath(QStringLiteral("fifo.png"))).constData(), 0600) == 0);
        QVERIFY(QDir(files.path()).mkdir(QStringLiteral("folder.png")));
        QByteArray big = pngBytes(Qt::blue);
        // The zero bytes go after the picture's own data, so the total is above 1 MiB however
        // small the PNG is.
        big.append(QByteArray(1024 * 1024, '\0'));
        QVERIFY(writeFile(files.filePath(QStringLiteral("big.png")), big));
        // A small icon theme of our own, so the theme lookup does not depend on the machine.
        const QString theme = files.filePath(QStringLiteral("icons/plenwick-test"));
        // A theme lookup follows this index: the folder has to be listed under Directories and
        // described in a section of its own, or the icon written next would not be found.
        QVERIFY(writeFile(theme + QStringLiteral("/index.theme"),
                          "[Icon Theme]\nName=plenwick-test\nDirectories=22x22/apps\n\n"
                          "[22x22/apps]\nSize=22\nType=Fixed\n"));
        QVERIFY(writeFile(theme + QStringLiteral("/22x22/apps/plenwick-test-app.png"), pngBytes(Qt::green)));
        // From here on icon names are looked up in the temporary folder. This is set for the whole
        // process, so it holds for each test that follows.
        QIcon::setThemeSearchPaths({files.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("plenwick-test"));
        QIcon::setFallbackThemeName(QString());
    }

private:
    // Lives as long as the test object and deletes the folder with it, so the files stay in place
    // for all tests.
    QTemporaryDir files;
};

QTEST_MAIN(TestInstalledApps)
#include "tst_installed_apps.moc"
