// What the app finds at the paths of its data files when it starts: the usage file (read by the
// tracker), the limits file (the limits engine) and a user's unsent rows (the account store).
#include "StoreServer.h"

#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "sync/Rows.h"

#include <QDir>
#include <QJsonArray>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Plenwick;
using Tracking::Instant;

namespace {

// A file that can't be opened and an empty one both give empty bytes, so compare with content that
// isn't empty, or check with kindAt() first.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, because a new temporary folder has no Plenwick folder yet. A
// failed check here returns from this helper only: the failure is recorded, but the calling test
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The type of what is at the path itself, links not followed; 0 when nothing is there.
mode_t kindAt(const QString &path)
{
    struct stat st {};
    // With stat() instead, a link to /dev/zero would show up as a character device and a dangling
    // link as nothing at all, and the tests could not tell that the link itself was moved.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// One data file and the part of the app that reads it when it starts, on fakes in a
// temporary folder.
struct Owner {
    virtual ~Owner() = default;
    virtual QString path() const = 0;
    // A file the owner reads, and whether it holds that file's data after start().
    virtual QByteArray validFile() const = 0;
    // A file of the owner's kind with `number` where it reads a number.
    virtual QByteArray withNumber(const QByteArray &number) const = 0;
    // Ask this and holdsDefaults() only after start(): the tracker and the limits engine don't
    // exist before it. path(), validFile() and withNumber() work earlier, so that a test can lay
    // out the file first.
    virtual bool holdsValidData() const = 0;
    virtual bool holdsDefaults() const = 0;
    virtual void start() = 0;
    // Saves, and whether the file saved is one the owner reads back.
    virtual bool saveWritesAGoodFile() = 0;
    virtual const QStringList &log() const = 0;

    QString folder() const { return QFileInfo(path()).absolutePath(); }
};

// The tracker is declared last so that it is destroyed first, while the fakes behind its services
// and its folder still exist.
struct UsageOwner final : Owner {
    Platform::FakeServices fakes;
    QTemporaryDir dir;
    std::unique_ptr<Tracker> tracker;

    // Built anew on each call from the fake clock, so the file written before start() and the
    // value compared after it agree only if the clock has not moved in between. Check
    // holdsValidData() before saveWritesAGoodFile(), which advances the clock.
    Tracking::UsageStore valid() const
    {
        Tracking::UsageStore store;
        store.add(Instant::fromDateTime(fakes.clock.now()), QStringLiteral("org.example.Editor"),
                  QStringLiteral("Editor"), 42, QTimeZone::utc());
        return store;
    }
    QString path() const override { return dir.filePath(QStringLiteral("Plenwick/usage.json")); }
    QByteArray validFile() const override { return *valid().toJson(); }
    QByteArray withNumber(const QByteArray &number) const override
    {
        // The number becomes the start of a span. It is pasted in as text so that its exact
        // spelling reaches the parser.
        return R"({"apps":[],"days":{},"spans":[{"app":"a","start":)" + number + R"(,"end":1}]})";
    }
    bool holdsValidData() const override { return tracker->store() == valid() && tracker->snapshot() == valid(); }
    bool holdsDefaults() const override { return tracker->store() == Tracking::UsageStore(); }
    void start() override
    {
        tracker = std::make_unique<Tracker>(fakes.services(),
                                            TrackerOptions{path(), QTimeZone::utc(), [](Instant, Tracker &) {}});
    }
    bool saveWritesAGoodFile() override
    {
        // An application in front and a second on the clock give the tick something to count.
        // Without them the store could stay empty after a start with defaults, and the last
        // condition below would fail.
        fakes.workspace.setFront(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
        fakes.clock.advance(1);
        tracker->tick();
        tracker->save();
        // The file must be a regular one by lstat(), so a save that wrote through a link left at
        // the path would not pass. Days must not be empty, or an empty file read back as an empty
        // store would count as a match.
        return kindAt(path()) == S_IFREG && Tracking::UsageStore::fromJson(readFile(path())) == tracker->store()
               && !tracker->store().days.isEmpty();
    }
    const QStringList &log() const override { return fakes.log.lines; }
};

struct LimitsOwner final : Owner {
    Platform::FakeServices fakes;
    QTemporaryDir dir;
    std::unique_ptr<Limits> limits;

    static Tracking::LimitSettings valid()
    {
        Tracking::LimitSettings settings;
        settings.set({QStringLiteral("org.example.Web"), QStringLiteral("Web"), 30, true});
        settings.bedtimeOn = true;
        return settings;
    }
    QString path() const override { return dir.filePath(QStringLiteral("Plenwick/limits.json")); }
    QByteArray validFile() const override { return *valid().toJson(); }
    QByteArray withNumber(const QByteArray &number) const override
    {
        // Here the number is the start of an entry in "past"; the other fields have ordinary
        // values, so the number is the only thing to stumble over.
        return R"({"bedtimeApps":[],"bedtimeOn":false,"focusApps":[],"limits":[],"past":[{"seconds":60,"start":)"
               + number + R"(}],"sleep":"22:30","wake":"04:45"})";
    }
    bool holdsValidData() const override { return limits->settings() == valid(); }
    bool holdsDefaults() const override { return limits->settings() == Tracking::LimitSettings(); }
    void start() override
    {
        limits = std::make_unique<Limits>(fakes.services(), LimitsOptions{path(), QTimeZone::utc()});
    }
    bool saveWritesAGoodFile() override
    {
        // Flipping the switch makes a real change from whatever was loaded, valid data or
        // defaults. The file is read right after, so the change has to be on disk by the time
        // changeSettings() returns.
        limits->changeSettings([](Tracking::LimitSettings &s) { s.bedtimeOn = !s.bedtimeOn; });
        return kindAt(path()) == S_IFREG && Tracking::LimitSettings::fromJson(readFile(path())) == limits->settings();
    }
    const QStringList &log() const override { return fakes.log.lines; }
};

// The unsent rows are read when the user signs in; the load that follows writes them again.
struct UnsentOwner final : Owner {
    // Must stay above user, whose initializer calls f.addUser(): members are initialized in the
    // order they are declared. The fixture also sets the process-wide support folder, so keep only
    // one of these alive at a time.
    StoreServer f;
    const QString user = f.addUser(QStringLiteral("ann@example.com"));
    const QString task = QStringLiteral("6f1c2a7e-0d4b-4c9e-9a51-3b8f2d6e7a10");

    QString path() const override { return AccountStore::unsentPath(user); }
    QByteArray validFile() const override
    {
        const QString stamp = QStringLiteral("1767225600000-0000-mac_0123456789ab");
        Sync::Data data{{QStringLiteral("title"), QStringLiteral("Kept while offline")},
                        {QStringLiteral("date"), QStringLiteral("2026-01-01")},
                        {QStringLiteral("status"), QStringLiteral("not_started")}};
        Sync::Clocks clocks;
        // Every field of the row gets a clock under its own name, all with the same stamp.
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            clocks.insert(it.key(), Sync::FieldClock(stamp, std::nullopt, 1));
        Sync::RowStore rows;
        rows[QStringLiteral("tasks")].insert(task, Sync::LocalRow(task, user, data, clocks, std::nullopt, true, 1));
        // These are the two keys saveWritesAGoodFile() looks for in the file the store writes.
        const QJsonObject object{{QStringLiteral("clock"), stamp},
                                 {QStringLiteral("rows"), Sync::rowStoreToJson(rows).value()}};
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    QByteArray withNumber(const QByteArray &number) const override
    {
        // Works on the text, since a QJsonObject would convert the number and lose its spelling.
        // Each "title": becomes "sort_order":<number>,"title":, so the row keeps its title and
        // gains a number to read.
        return validFile().replace(R"("title":)", R"("sort_order":)" + number + R"(,"title":)");
    }
    bool hasTask() const
    {
        for (const Account::TaskRow &t : f.store->data().tasks)
            if (Account::uuidText(t.id) == task)
                return true;
        return false;
    }
    // The server is only given the user, not this task, so a task seen after the load can only
    // have come from the file.
    bool holdsValidData() const override { return f.store->loadedAt() && hasTask(); }
    // A finished load is required too; otherwise a store that never got as far as reading the file
    // would look like one that fell back to defaults.
    bool holdsDefaults() const override { return f.store->loadedAt() && !hasTask() && f.store->unsent() == 0; }
    // Waits for the load as well, so when this returns the file has been both read and written
    // again.
    void start() override { f.signIn(QStringLiteral("ann@example.com")); }
    bool saveWritesAGoodFile() override
    {
        // The load after signing in has saved the (now empty) set of unsent rows.
        const QJsonObject saved = QJsonDocument::fromJson(readFile(path())).object();
        // Unlike the other owners, this one triggers no save and only inspects what start() left.
        // The rows are private to the user, so the mode must be exactly 0600, with nothing for
        // group or others.
        struct stat st {};
        return kindAt(path()) == S_IFREG && ::stat(QFile::encodeName(path()).constData(), &st) == 0
               && (st.st_mode & 0777) == 0600 && saved.value(QStringLiteral("clock")).isString()
               && saved.value(QStringLiteral("rows")).isObject();
    }
    const QStringList &log() const override { return f.fakes.log.lines; }
};

// Any name other than "usage" and "limits" gives the unsent rows, a misspelt one included.
std::unique_ptr<Owner> ownerOf(const QString &file)
{
    if (file == QLatin1String("usage"))
        return std::make_unique<UsageOwner>();
    if (file == QLatin1String("limits"))
        return std::make_unique<LimitsOwner>();
    return std::make_unique<UnsentOwner>();
}

enum class Kind { fifo, linkToDevZero, folder, overTheCap, danglingLink, valid };

// The name the owner's file is set aside under ("usage.json" to "usage.unreadable-<T>.json").
QStringList setAside(const Owner &owner)
{
    const QString name = QFileInfo(owner.path()).completeBaseName();
    // QDir::System is needed for FIFOs and dangling links, which a listing leaves out otherwise;
    // the test would then find nothing set aside.
    return QDir(owner.folder()).entryList({name + QStringLiteral(".unreadable-*.json")},
                                          QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class DataFilesTest : public QObject {
    Q_OBJECT

private slots:
    // The cap is shared by the whole process, and the over-the-cap row lowers it below the size of
    // a valid file. Left in place, it would make the valid rows that follow fail.
    void cleanup() { Platform::setLargestDataFile(0); }

    void whatSitsAtThePath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Kind>("kind");
        const std::pair<const char *, Kind> kinds[] = {
            {"a FIFO", Kind::fifo},
            {"a link to /dev/zero", Kind::linkToDevZero},
            {"a folder", Kind::folder},
            {"a file over the cap", Kind::overTheCap},
            {"a dangling link", Kind::danglingLink},
            {"a valid file", Kind::valid},
        };
        // Three files with six kinds each make 18 rows, such as "usage: a FIFO".
        for (const char *file : {"usage", "limits", "unsent"}) {
            for (const auto &[name, kind] : kinds)
                QTest::addRow("%s: %s", file, name) << QString::fromLatin1(file) << kind;
        }
    }

    void whatSitsAtThePath()
    {
        QFETCH(QString, file);
        QFETCH(Kind, kind);
        const std::unique_ptr<Owner> owner = ownerOf(file);
        const QString path = owner->path();
        const QByteArray path8 = QFile::encodeName(path);
        QVERIFY(QDir().mkpath(owner->folder()));
        const QByteArray valid = owner->validFile();
        // The type the thing must still have once set aside. The plain file over the cap keeps
        // this value; the valid row doesn't use it.
        mode_t expected = S_IFREG;
        switch (kind) {
        case Kind::fifo:
            // Opening a FIFO for reading blocks until someone opens it for writing, and nobody
            // does here.
            QCOMPARE(::mkfifo(path8.constData(), 0600), 0);
            expected = S_IFIFO;
            break;
        case Kind::linkToDevZero:
            // Reading /dev/zero never reaches an end. The expected type is the link's, because the
            // link is what gets moved and not its target.
            QCOMPARE(::symlink("/dev/zero", path8.constData()), 0);
            expected = S_IFLNK;
            break;
        case Kind::folder:
            QVERIFY(QDir().mkpath(path));
            // With a file inside, the test can tell a folder that was moved whole from one that
            // was emptied or made anew.
            writeFile(path + QStringLiteral("/inside.txt"), "kept");
            expected = S_IFDIR;
            break;
        case Kind::overTheCap:
            writeFile(path, valid);
            // One byte too few: a file of 200 bytes meets a cap of 199. The content is valid, so
            // size is the only reason to refuse it.
            Platform::setLargestDataFile(valid.size() - 1);
            break;
        case Kind::danglingLink:
            // gone.json is never created. Opening the link fails as if no file were there, yet the
            // link must be set aside like the other kinds and not be taken for a first start.
            QCOMPARE(::symlink(QFile::encodeName(owner->folder() + QStringLiteral("/gone.json")).constData(),
                               path8.constData()),
                     0);
            expected = S_IFLNK;
            break;
        case Kind::valid:
            writeFile(path, valid);
            break;
        }

        owner->start(); // a FIFO or /dev/zero held this up for good, or until memory ran out

        if (kind == Kind::valid) {
            QVERIFY(owner->holdsValidData());
            QVERIFY(setAside(*owner).isEmpty());
            QVERIFY2(owner->log().filter(QStringLiteral("could not be read")).isEmpty(),
                     qPrintable(owner->log().join(QLatin1Char('\n'))));
        } else {
            QVERIFY(owner->holdsDefaults());
            // Exactly one line: the failure must be reported, and reported once.
            QCOMPARE(owner->log().filter(QStringLiteral("could not be read")).size(), 1);
            const QStringList aside = setAside(*owner);
            QCOMPARE(aside.size(), 1);
            const QString moved = owner->folder() + QLatin1Char('/') + aside.first();
            QCOMPARE(kindAt(moved), expected);
            if (kind == Kind::overTheCap)
                QCOMPARE(readFile(moved), valid);
            if (kind == Kind::folder)
                QCOMPARE(readFile(moved + QStringLiteral("/inside.txt")), QByteArray("kept"));
        }
        // Holds for every kind: whatever was at the path, the owner must be able to save a regular
        // file there afterwards.
        QVERIFY(owner->saveWritesAGoodFile());
    }

    // RapidJSON's own conversion of this number read past the end of its table of powers: the
    // app crashed at every start and the file was never set aside.
    void aNumberNoDoubleHoldsSetsTheFileAside_data() { leftoversOfEarlierSavesGoAtStart_data(); }
    void aNumberNoDoubleHoldsSetsTheFileAside()
    {
        QFETCH(QString, file);
        const std::unique_ptr<Owner> owner = ownerOf(file);
        // About 2.2e-401, far below the smallest double above zero, which is about 4.9e-324. The
        // long run of digits and the exponent must reach the parser as written.
        const QByteArray bytes = owner->withNumber(
            "0.2202222322000666230000000000000000674066657054222300000000000000000030066651e-400");
        writeFile(owner->path(), bytes);

        owner->start();

        QVERIFY(owner->holdsDefaults());
        const QStringList aside = setAside(*owner);
        QCOMPARE(aside.size(), 1);
        // Set aside byte for byte, so nothing the user had is lost even though the app starts with
        // defaults.
        QCOMPARE(readFile(owner->folder() + QLatin1Char('/') + aside.first()), bytes);
        QCOMPARE(owner->log().filter(QStringLiteral("set aside as ") + aside.first()).size(), 1);
        QVERIFY(owner->saveWritesAGoodFile());
    }

    void leftoversOfEarlierSavesGoAtStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("usage") << "usage";
        QTest::newRow("limits") << "limits";
        QTest::newRow("unsent") << "unsent";
    }

    void leftoversOfEarlierSavesGoAtStart()
    {
        QFETCH(QString, file);
        const std::unique_ptr<Owner> owner = ownerOf(file);
        const QString name = QFileInfo(owner->path()).fileName();
        const QString folder = owner->folder();
        writeFile(owner->path(), owner->validFile());
        // What a save killed between writing and renaming leaves: a whole copy of the file.
        writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".saving-Ab3dE9"), owner->validFile());
        // Near misses that must survive: another ending, five characters after the dash where a
        // temporary has six, something after the six, and a temporary of a different file.
        const QStringList others = {
            name + QStringLiteral(".backup"),
            name + QStringLiteral(".saving-Ab3dE"),
            name + QStringLiteral(".saving-Ab3dE9.keep"),
            QStringLiteral("other.json.saving-Ab3dE9"),
            QStringLiteral("notes.txt"),
        };
        for (const QString &other : others)
            writeFile(folder + QLatin1Char('/') + other, "mine");
        // A link of that name is the user's, not a temporary.
        const QString link = name + QStringLiteral(".saving-Zz9Zz9");
        // The target is relative to the link's folder, where notes.txt was just written, so the
        // link is not a dangling one.
        QCOMPARE(::symlink("notes.txt", QFile::encodeName(folder + QLatin1Char('/') + link).constData()), 0);

        owner->start();

        QVERIFY(owner->holdsValidData());
        // Seven names must remain: the five others, the data file and the link. Only the regular
        // file ending in .saving-Ab3dE9 under the owner's own name may be gone.
        QStringList expected = others;
        expected << name << link;
        expected.sort();
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(left, expected);
        // The names alone would not show a file that was emptied or overwritten, for instance
        // notes.txt through the link.
        for (const QString &other : others)
            QCOMPARE(readFile(folder + QLatin1Char('/') + other), QByteArray("mine"));
    }
};

QTEST_MAIN(DataFilesTest)
#include "tst_data_files.moc"
