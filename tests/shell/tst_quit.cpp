// An end signal (SIGTERM at logout or from kill) ends the application promptly, and the work of
// its end runs, whatever the server is doing meanwhile.
#include "state/StoreServer.h"

#include "app/shell/QuitSignals.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtTest>

#include <csignal>

class QuitTest : public QObject {
    Q_OBJECT

private slots:
    void anEndSignalEndsTheLoopWhateverTheServerDoes_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<int>("intervalMs");
        // The size line is hexadecimal: 10000 is 65536, the 0x10000 bytes that follow. Each piece
        // is thus one whole chunk, and no zero-size chunk ever ends the body.
        QTest::newRow("a chunked body without end, as fast as it goes")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")
            << "10000\r\n" + QByteArray(0x10000, '[') + "\r\n" << 0;
        QTest::newRow("a declared gigabyte")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1073741824\r\n\r\n")
            << QByteArray(0x10000, ' ') << 0;
        QTest::newRow("a byte every second")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n")
            << QByteArray(" ") << 1000;
        QTest::newRow("no answer") << QByteArray() << QByteArray() << 1000;
    }
    void anEndSignalEndsTheLoopWhateverTheServerDoes()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        QFETCH(int, intervalMs);
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.server.streamNext(StandIn::match("GET", QStringLiteral("/rest/v1/*")), -1, head, piece, intervalMs);
        QVERIFY(Plenwick::quitOnEndSignals());
        bool ending = false;
        // Connected before the signal is raised, so a quit that skips aboutToQuit leaves this
        // false.
        const QMetaObject::Connection atEnd
            = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [&] { ending = true; });

        f.store->adopt(f.serverSession(ann));
        f.store->load();
        QTRY_VERIFY(f.requests("GET", QStringLiteral("/rest/v1/*")) > 0);
        QTest::qWait(200); // well into the answers

        // If the signal is ignored, the guard ends exec() with 1 after 5 seconds, so the row fails
        // with a message instead of hanging.
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [&] {
            stuck = true;
            QCoreApplication::exit(1);
        });
        guard.start(5000);
        // The signal arrives before raise() returns, so before exec() starts. A plain quit() at
        // that point would be lost, so the request has to last until the loop runs.
        QCOMPARE(::raise(SIGTERM), 0);
        const int code = QCoreApplication::exec();
        // The lambda writes to a local of this function, while the test object lives on through
        // the other rows.
        disconnect(atEnd);
        QVERIFY2(!stuck, "the end signal was not obeyed within 5 seconds");
        QCOMPARE(code, 0);
        QVERIFY(ending);
    }
};

QTEST_GUILESS_MAIN(QuitTest)
#include "tst_quit.moc"
