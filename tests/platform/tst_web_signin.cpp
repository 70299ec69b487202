// Web sign-in in the browser: what is opened, and how the pending sign-in ends.
#include "platform/linux/BrowserSignIn.h"
#include "platform/linux/LinuxScreens.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Platform;

namespace {

// Runs BrowserSignIn through each way a sign-in can end: callback, cancel, replacement by a newer
// one, and a browser that fails at once or later. Most tests pass in an opener that records the
// address and keeps the failure callback for the test to call; xdgOpen() uses the real one with a
// script put in place of xdg-open. Every completion call becomes one Outcome in a list, so both a
// missing ending and a doubled one show in its size. The recorded openings and PATH are shared by
// the tests and put back around each of them. The last table checks how GNOME's title bar settings
// are translated.
struct Outcome {
    std::optional<QUrl> url;
    WebAuthError error = WebAuthError::None;
};

// An https address, so it gets past the check that stops the file and wrenfold addresses in
// cannotOpen().
const QUrl authorize(QStringLiteral("https://project.example/auth/v1/authorize?provider=google"));

} // namespace

class TestWebSignIn : public QObject {
    Q_OBJECT

    QList<QUrl> opened;
    // What the recording opener answers: false is a failure known at once, while the callbacks in
    // failures are for one found out later.
    bool opens = true;
    QList<std::function<void()>> failures; // each opening's way to report later that no browser came up
    BrowserSignIn::Opener opener()
    {
        // Captures this, so opens is read when the address is opened and not when the opener is
        // made.
        return [this](const QUrl &u, std::function<void()> failed) {
            opened << u;
            failures << failed;
            return opens;
        };
    }

    // A folder with a stand-in xdg-open (unless script is empty) as the whole PATH.
    QTemporaryDir bin;
    // PATH as it was before the first test.
    QByteArray path;
    void useXdgOpen(const QByteArray &script)
    {
        QVERIFY(bin.isValid());
        // Takes away the script of the row before; with an empty script none is written in its
        // place, and xdg-open cannot be found.
        QFile::remove(bin.filePath(QStringLiteral("xdg-open")));
        if (!script.isEmpty()) {
            QFile f(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + script);
            // Closing writes out the buffered text and ends the write access: Linux refuses to run
            // a file that is still open for writing.
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        qputenv("PATH", QFile::encodeName(bin.path()));
    }

private Q_SLOTS:
    void initTestCase() { path = qgetenv("PATH"); }
    // Runs before each test and each data row, so counts such as failures.size() start from zero.
    void init()
    {
        opened.clear();
        failures.clear();
        opens = true;
    }
    // Runs after a failed test too, so the one-folder PATH does not reach the next one.
    void cleanup() { qputenv("PATH", path); }

    void callbackCompletes()
    {
        BrowserSignIn signIn(opener());
        QList<Outcome> outcomes;
        signIn.start(authorize, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { outcomes << Outcome{u, e}; });
        QCOMPARE(opened, QList<QUrl>{authorize});
        QVERIFY(signIn.isPending());

        // complete() tells whether it took the URL. A refused one leaves the sign-in pending, and
        // the right callback can still come.
        QVERIFY(!signIn.complete(QUrl(QStringLiteral("https://auth-callback?code=x")))); // not the callback scheme
        QVERIFY(outcomes.isEmpty());
        const QUrl callback(QStringLiteral("wrenfold://auth-callback?code=abc"));
        QVERIFY(signIn.complete(callback));
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes[0].url, std::optional<QUrl>(callback));
        QCOMPARE(outcomes[0].error, WebAuthError::None);
        QVERIFY(!signIn.isPending());
        QVERIFY(!signIn.complete(callback)); // once only
        signIn.cancel(); // nothing pending: nothing happens
        QCOMPARE(outcomes.size(), 1);
    }

    void cancelAndReplace()
    {
        BrowserSignIn signIn(opener());
        QList<Outcome> first, second;
        signIn.start(authorize, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { first << Outcome{u, e}; });
        // Starting again ends the pending sign-in as cancelled before start() returns, so its
        // completion is checked without waiting.
        signIn.start(authorize, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { second << Outcome{u, e}; });
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].error, WebAuthError::Cancelled);
        QVERIFY(!first[0].url);
        QVERIFY(second.isEmpty());
        signIn.cancel();
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].error, WebAuthError::Cancelled);
        QVERIFY(!signIn.isPending());
    }

    // A completion may start the next sign-in at once (a "try again").
    void restartFromCompletion()
    {
        BrowserSignIn signIn(opener());
        int done = 0;
        // Held in a std::function so that the lambda can pass itself on by reference. The counter
        // limits it to one restart: cancel() makes done 1 and starts anew, complete() makes it 2
        // and starts nothing.
        std::function<void(std::optional<QUrl>, WebAuthError)> again = [&](std::optional<QUrl>, WebAuthError) {
            if (++done == 1)
                signIn.start(authorize, QStringLiteral("wrenfold"), again);
        };
        signIn.start(authorize, QStringLiteral("wrenfold"), again);
        signIn.cancel();
        QCOMPARE(done, 1);
        // Holds only if the old sign-in is let go before its completion is called; clearing it
        // afterwards would wipe out the one just started.
        QVERIFY(signIn.isPending());
        QVERIFY(signIn.complete(QUrl(QStringLiteral("wrenfold://auth-callback?code=1"))));
        QCOMPARE(done, 2);
    }

    void cannotOpen_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opens");
        // Tells a browser that was asked and failed from an address refused before the opener is
        // called.
        QTest::addColumn<bool>("reachesBrowser");
        QTest::newRow("browser fails") << authorize << false << true;
        QTest::newRow("not a web page") << QUrl(QStringLiteral("file:///etc/passwd")) << true << false;
        QTest::newRow("another program's scheme") << QUrl(QStringLiteral("wrenfold://auth-callback?code=x")) << true << false;
        QTest::newRow("invalid") << QUrl() << true << false;
    }
    // The failure comes after start() returns, as any other ending does.
    void cannotOpen()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opens);
        QFETCH(bool, reachesBrowser);
        // The fetched value hides the member of the same name, hence this->.
        this->opens = opens;
        BrowserSignIn signIn(opener());
        QList<Outcome> outcomes;
        signIn.start(url, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { outcomes << Outcome{u, e}; });
        QCOMPARE(opened.size(), reachesBrowser ? 1 : 0);
        QVERIFY(outcomes.isEmpty());
        // The sign-in is over already although its completion is still to come, so a callback or
        // cancel() in between finds nothing to end a second time.
        QVERIFY(!signIn.isPending());
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes[0].error, WebAuthError::Failed);
        QVERIFY(!signIn.complete(QUrl(QStringLiteral("wrenfold://auth-callback?code=x"))));
    }

    // A browser that turns out not to open ends its own sign-in, not a newer one.
    void aLateFailureEndsOnlyItsOwnSignIn()
    {
        BrowserSignIn signIn(opener());
        QList<Outcome> first, second;
        signIn.start(authorize, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { first << Outcome{u, e}; });
        signIn.start(authorize, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { second << Outcome{u, e}; });
        QCOMPARE(failures.size(), 2);
        // Belongs to the sign-in that the second start() replaced.
        failures[0]();
        // Reports are delivered through the event loop, so a wrong one needs this time to show.
        QTest::qWait(20);
        QVERIFY(signIn.isPending());
        QVERIFY(second.isEmpty());
        failures[1]();
        QVERIFY(second.isEmpty()); // after the reporter has returned
        QTRY_COMPARE(second.size(), 1);
        QCOMPARE(second[0].error, WebAuthError::Failed);
        QVERIFY(!signIn.isPending());
        failures[1](); // once only
        QTest::qWait(20);
        QCOMPARE(second.size(), 1);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].error, WebAuthError::Cancelled);
        // A report that comes after the sign-in is gone finds nothing.
        {
            // Destroyed at the end of the block with its sign-in pending, while failures still
            // holds the callback it gave out.
            BrowserSignIn gone(opener());
            gone.start(authorize, QStringLiteral("wrenfold"), [](std::optional<QUrl>, WebAuthError) {});
        }
        failures.last()();
        QTest::qWait(20);
    }

    // The real opener, xdg-open: its exit status tells whether a browser came up.
    void xdgOpen_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("fails");
        // Any output aside, the exit status 3 is what makes this a failure.
        QTest::newRow("no browser") << QByteArray("echo \"no method available\" >&2; exit 3\n") << true;
        QTest::newRow("no xdg-open") << QByteArray() << true;
        // (The folder is the whole PATH: the scripts use no other program by name.)
        QTest::newRow("a browser opens") << QByteArray("printf '%s' \"$1\" > \"${0%/*}/opened\"\n") << false;
        // exec turns the shell into sleep, so the started process itself runs on for 5 s. Not
        // having ended yet must not count as a failure.
        QTest::newRow("a browser that stays") << QByteArray("printf '%s' \"$1\" > \"${0%/*}/opened\"; exec /bin/sleep 5\n") << false;
    }
    void xdgOpen()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, fails);
        useXdgOpen(script);
        // A file left by the row before would pass for this row's opening.
        QFile::remove(bin.filePath(QStringLiteral("opened")));
        // Quotes, & and $(x) would be split or carried out if a shell saw the address, and
        // %3A%2F%2F would change if it were decoded on the way.
        const QUrl url(QStringLiteral("https://project.example/auth/v1/authorize?provider=google&redirect_to=wrenfold%3A%2F%2Fx&q=\"$(x)\""));
        QList<Outcome> outcomes;
        {
            // Without an opener given, the real xdg-open is started.
            BrowserSignIn signIn;
            signIn.start(url, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { outcomes << Outcome{u, e}; });
            // Holds for the row without xdg-open too: a program that cannot be started is reported
            // later, as a failed exit is.
            QVERIFY(signIn.isPending());
            if (fails) {
                QTRY_COMPARE(outcomes.size(), 1);
                QCOMPARE(outcomes[0].error, WebAuthError::Failed);
                QVERIFY(!signIn.isPending());
                return;
            }
            // The address reaches xdg-open as one argument, exactly.
            QTRY_VERIFY(QFile::exists(bin.filePath(QStringLiteral("opened"))));
            QFile opened(bin.filePath(QStringLiteral("opened")));
            QVERIFY(opened.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(opened.readAll()), url.toString(QUrl::FullyEncoded));
            // Time for the first script's exit status 0 to arrive; it must leave the sign-in
            // waiting for its callback.
            QTest::qWait(200);
            QVERIFY(signIn.isPending());
            QVERIFY(outcomes.isEmpty());
        }
        // Gone while xdg-open may still run: nothing is reported any more.
        QTest::qWait(100);
        QVERIFY(outcomes.isEmpty());
    }

    void titleBarAction_data()
    {
        QTest::addColumn<QString>("gnome");
        QTest::addColumn<QString>("action");
        QTest::newRow("default") << "toggle-maximize" << "Maximize";
        // There is no vertical-only action on this side, so it becomes the plain one.
        QTest::newRow("vertical") << "toggle-maximize-vertically" << "Maximize";
        QTest::newRow("minimize") << "minimize" << "Minimize";
        QTest::newRow("none") << "none" << "None";
        QTest::newRow("other actions keep their names") << "lower" << "lower";
        // An empty setting gives the same answer as GNOME's default.
        QTest::newRow("unset") << "" << "Maximize";
    }
    void titleBarAction()
    {
        QFETCH(QString, gnome);
        QFETCH(QString, action);
        QCOMPARE(LinuxScreens::actionFromGnome(gnome), action);
    }
};

QTEST_GUILESS_MAIN(TestWebSignIn)
#include "tst_web_signin.moc"
