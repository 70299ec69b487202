// Web sign-in in the browser: what is opened, and how the pending sign-in ends.
#include "platform/linux/BrowserSignIn.h"
#include "platform/linux/LinuxScreens.h"

#include <QTest>

using namespace Platform;

namespace {

struct Outcome {
    std::optional<QUrl> url;
    WebAuthError error = WebAuthError::None;
};

const QUrl authorize(QStringLiteral("https://project.example/auth/v1/authorize?provider=google"));

} // namespace

class TestWebSignIn : public QObject {
    Q_OBJECT

    QList<QUrl> opened;
    bool opens = true;
    BrowserSignIn::Opener opener()
    {
        return [this](const QUrl &u) {
            opened << u;
            return opens;
        };
    }

private Q_SLOTS:
    void init()
    {
        opened.clear();
        opens = true;
    }

    void callbackCompletes()
    {
        BrowserSignIn signIn(opener());
        QList<Outcome> outcomes;
        signIn.start(authorize, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { outcomes << Outcome{u, e}; });
        QCOMPARE(opened, QList<QUrl>{authorize});
        QVERIFY(signIn.isPending());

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
        std::function<void(std::optional<QUrl>, WebAuthError)> again = [&](std::optional<QUrl>, WebAuthError) {
            if (++done == 1)
                signIn.start(authorize, QStringLiteral("wrenfold"), again);
        };
        signIn.start(authorize, QStringLiteral("wrenfold"), again);
        signIn.cancel();
        QCOMPARE(done, 1);
        QVERIFY(signIn.isPending());
        QVERIFY(signIn.complete(QUrl(QStringLiteral("wrenfold://auth-callback?code=1"))));
        QCOMPARE(done, 2);
    }

    void cannotOpen_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opens");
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
        this->opens = opens;
        BrowserSignIn signIn(opener());
        QList<Outcome> outcomes;
        signIn.start(url, QStringLiteral("wrenfold"), [&](std::optional<QUrl> u, WebAuthError e) { outcomes << Outcome{u, e}; });
        QCOMPARE(opened.size(), reachesBrowser ? 1 : 0);
        QVERIFY(outcomes.isEmpty());
        QVERIFY(!signIn.isPending());
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes[0].error, WebAuthError::Failed);
        QVERIFY(!signIn.complete(QUrl(QStringLiteral("wrenfold://auth-callback?code=x"))));
    }

    void titleBarAction_data()
    {
        QTest::addColumn<QString>("gnome");
        QTest::addColumn<QString>("action");
        QTest::newRow("default") << "toggle-maximize" << "Maximize";
        QTest::newRow("vertical") << "toggle-maximize-vertically" << "Maximize";
        QTest::newRow("minimize") << "minimize" << "Minimize";
        QTest::newRow("none") << "none" << "None";
        QTest::newRow("other actions keep their names") << "lower" << "lower";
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
