#include "app/shell/look/Look.h"

#include <QtTest>

class TestLook : public QObject {
    Q_OBJECT
private slots:
    void durationText_data();
    void durationText();
};

void TestLook::durationText_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("hour and a half") << 90.0 << "1h 30m";
    QTest::newRow("whole hours") << 120.0 << "2h";
    QTest::newRow("minutes only") << 45.0 << "45m";
    QTest::newRow("under half a minute") << 0.4 << "0m";
    QTest::newRow("zero") << 0.0 << "0m";
    QTest::newRow("59 stays minutes") << 59.0 << "59m";
    QTest::newRow("59.4 rounds down") << 59.4 << "59m";
    QTest::newRow("59.5 rounds up to an hour") << 59.5 << "1h";
    QTest::newRow("half rounds up") << 2.5 << "3m";
    QTest::newRow("just under a half") << 2.49 << "2m";
    QTest::newRow("warning of 300 s") << 300.0 / 60 << "5m";
    QTest::newRow("warning of 90 s") << 90.0 / 60 << "2m";
    QTest::newRow("warning of 29 s") << 29.0 / 60 << "0m";
    QTest::newRow("61 minutes") << 61.0 << "1h 1m";
    QTest::newRow("a day") << 1440.0 << "24h";
    QTest::newRow("negative half away from zero") << -0.5 << "-1m";
}

void TestLook::durationText()
{
    QFETCH(double, minutes);
    QFETCH(QString, text);
    QCOMPARE(Plenwick::durationText(minutes), text);
}

QTEST_GUILESS_MAIN(TestLook)
#include "tst_look.moc"
