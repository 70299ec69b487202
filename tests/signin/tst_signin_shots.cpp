#include "SignInRig.h"

#include "shell/Shots.h"

#include "app/signin/AmountEntry.h"
#include "app/signin/SignInArt.h"
#include "app/signin/TaskSheet.h"

#include <QCheckBox>

#include <QtTest>

using namespace Plenwick;

namespace {

// Whether a pixel is one of the ring's warm colours (or a blend between them).
bool isWarm(const QColor &c)
{
    return c.red() > 200 && c.green() > 90 && c.blue() < 200 && c.red() - c.blue() > 40;
}

} // namespace

class SignInShotsTest : public QObject {
    Q_OBJECT

private slots:
    void theArtPanel()
    {
        SignInRig r;
        QColor corner[2];
        Shots::inBothLooks([&](bool dark) {
            const QImage shot = r.sheet->grab().toImage();
            const qreal dpr = shot.devicePixelRatio();
            const auto at = [&](int x, int y) { return shot.pixelColor(QPoint(qRound(x * dpr), qRound(y * dpr))); };
            // The dot at ten o'clock on the ring.
            QCOMPARE(at(87, 210), QColor(Qt::white));
            // The arc begins at twelve o'clock: warm on the stroke above the centre.
            QVERIFY2(isWarm(at(165, 165 + 2)), qPrintable(at(165, 167).name()));
            // Nothing of the ring crosses onto the form.
            for (int x = 190; x < 190 + 28; ++x) { // the form's padding beside the panel
                for (int y = 150; y < 360; y += 3)
                    QVERIFY2(!isWarm(at(x, y)), qPrintable(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(at(x, y).name())));
            }
            corner[dark] = at(1, 1);
        });
        QVERIFY(corner[0] != corner[1]); // the gradient follows the look
        auto *art = r.sheet->findChild<SignInArt *>();
        QCOMPARE(art->width(), 190);
        QCOMPARE(art->height(), 500);
        QCOMPARE(art->accessibleName(), QStringLiteral("Plan your day.\nSee where it went.\nPlenwick"));
        QCOMPARE(r.sheet->size(), QSize(530, 500));
    }

    void steps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("email step with an error") << "signin-email-error";
        QTest::newRow("code countdown") << "signin-code";
        QTest::newRow("reset block") << "signin-reset";
        QTest::newRow("new password") << "signin-new-password";
        QTest::newRow("request") << "signin-request";
        QTest::newRow("not invited") << "signin-not-invited";
        QTest::newRow("request sent") << "signin-sent";
    }
    void steps()
    {
        QFETCH(QString, name);
        SignInRig r;
        if (name == QLatin1String("signin-email-error")) {
            r.flow().setEmail(QStringLiteral("ada@example"));
            r.store().setError(QStringLiteral("That address could not be reached. Check it and try again in a minute."));
        } else if (name == QLatin1String("signin-code")) {
            r.reachCodeStep(r.email);
            r.fakes.clock.advance(17.4);
            r.flow().setCode(QStringLiteral("482 9"));
            QTRY_COMPARE(r.in(SignInStep::code, QStringLiteral("resend"))->text(), QStringLiteral("Send a new code in 43s"));
        } else if (name == QLatin1String("signin-reset")) {
            r.flow().go(SignInStep::password);
            r.flow().setEmail(r.email);
            r.flow().setPassword(QStringLiteral("secret"));
            r.flow().forgotPassword();
            QTRY_VERIFY(r.store().notice());
        } else if (name == QLatin1String("signin-new-password")) {
            r.store().setNeedsPassword(true);
            r.flow().setFirst(QStringLiteral("a-new-pass"));
        } else if (name == QLatin1String("signin-request")) {
            r.flow().go(SignInStep::request);
            r.flow().setName(QStringLiteral("Eve Example"));
            r.flow().setEmail(QStringLiteral("eve@example.com"));
            r.flow().setNote(QStringLiteral("Planning my week around the garden shed."));
        } else if (name == QLatin1String("signin-not-invited")) {
            r.flow().setEmail(QStringLiteral("eve@example.com"));
            r.flow().sendCode();
            QTRY_COMPARE(r.flow().step(), SignInStep::notInvited);
        } else {
            r.flow().go(SignInStep::request);
            r.flow().setName(QStringLiteral("Eve"));
            r.flow().setEmail(QStringLiteral("eve@example.com"));
            r.flow().sendRequest();
            QTRY_COMPARE(r.flow().step(), SignInStep::sent);
        }
        QTRY_VERIFY(!r.store().loading());
        Shots::inBothLooks([&](bool) {
            const QImage shot = Shots::take(*r.sheet, name);
            QCOMPARE(shot.size(), QSize(530, 500) * shot.devicePixelRatio());
        });
        // Everything shown fits the column: nothing is cut at the footer.
        const QWidget *page = r.sheet->currentPage();
        const QWidget *close = r.sheet->findChild<QWidget *>(QStringLiteral("close"));
        QVERIFY(page->mapTo(r.sheet, QPoint(0, page->height())).y() <= close->mapTo(r.sheet, QPoint(0, 0)).y());
    }

    void taskSheets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("add") << "tasksheet-add";
        QTest::newRow("timed task") << "tasksheet-timed";
        QTest::newRow("repeating task") << "tasksheet-repeating";
    }
    void taskSheets()
    {
        QFETCH(QString, name);
        SeededAccount a;
        a.signIn();
        std::optional<Account::TaskRow> original;
        std::optional<QString> day;
        if (name == QLatin1String("tasksheet-add")) {
            day = QStringLiteral("2026-12-23");
        } else {
            original = a.store().data().tasks.value(0); // "Write the report", 09:00 for 1h 30m, work
            original->project_id = a.store().data().projects.value(0).id;
            if (name == QLatin1String("tasksheet-repeating")) {
                original->recurrence = Account::Recurrence{QStringLiteral("weekly"), std::nullopt, std::nullopt,
                                                           std::nullopt, std::nullopt};
                original->start_time = std::nullopt;
            }
        }
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, original, day);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        Shots::inBothLooks([&](bool) {
            const QImage shot = Shots::take(sheet, name);
            QCOMPARE(shot.size(), QSize(440, 440) * shot.devicePixelRatio());
        });
    }

    void amountEntry()
    {
        SeededAccount a;
        a.signIn();
        Account::HabitRow water = a.store().data().habits.value(0);
        water.name = QStringLiteral("Drink water");
        water.unit = QStringLiteral(" ml ");
        AmountEntry entry(a.store(), a.fakes.clock, a.calendar, water, 1500);
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        Shots::inBothLooks([&](bool) { Shots::take(entry, QStringLiteral("amount-entry")); });
        QCOMPARE(entry.width(), 260);
    }
};

QTEST_MAIN(SignInShotsTest)
#include "tst_signin_shots.moc"
