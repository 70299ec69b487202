#include "SignInRig.h"

#include "rigs/Shots.h"

#include "app/signin/SignInArt.h"

#include <QCheckBox>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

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
            // The tagline takes its two lines and no third: nothing white below them.
            for (int y = 62; y < 120; ++y)
                for (int x = 20; x < 170; ++x) {
                    const QColor c = at(x, y);
                    QVERIFY2(!(c.red() > 200 && c.green() > 200 && c.blue() > 200), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
        });
        QVERIFY(corner[0] != corner[1]); // the gradient follows the look
        auto *art = r.sheet->findChild<SignInArt *>();
        QCOMPARE(art->width(), 190);
        QCOMPARE(art->height(), 500);
        QCOMPARE(art->accessibleName(), QStringLiteral("Plan your day.\nSee where it went.\nPlenwick"));
        QCOMPARE(r.sheet->size(), QSize(530, 500));
    }

    // Every step in its tallest state, with the longest error the sheet shows (or none). The
    // pictures are taken, and each step's content is measured against the sheet.
    void steps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        const QString longest = QStringLiteral("That Google account isn't invited yet. Choose Create account to ask for access.");
        const QString linkRefused = QStringLiteral("The server didn't accept that link. Ask for a new one.");
        QTest::newRow("email step with an error") << "signin-email-error" << longest;
        QTest::newRow("code countdown") << "signin-code" << QString();
        QTest::newRow("code with an error") << "signin-code-error" << linkRefused;
        QTest::newRow("reset block") << "signin-reset" << QString();
        QTest::newRow("reset block with an error") << "signin-reset-error" << linkRefused;
        QTest::newRow("reset block with the longest error") << "signin-reset-longest" << longest;
        QTest::newRow("new password") << "signin-new-password" << QString();
        QTest::newRow("new password with an error") << "signin-new-password-error" << longest;
        QTest::newRow("request") << "signin-request" << QString();
        QTest::newRow("request with an error")
            << "signin-request-error" << QStringLiteral("This build has no server settings. Fill in .env and run run.sh again.");
        QTest::newRow("not invited") << "signin-not-invited" << QString();
        QTest::newRow("request sent") << "signin-sent" << QString();
    }
    void steps()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        SignInRig r;
        if (name == QLatin1String("signin-email-error")) {
            r.flow().setEmail(QStringLiteral("ada@example"));
        } else if (name.startsWith(QLatin1String("signin-code"))) {
            r.reachCodeStep(r.email);
            r.fakes.clock.advance(17.4);
            r.flow().setCode(QStringLiteral("482 9"));
            QTRY_COMPARE(r.in(SignInStep::code, QStringLiteral("resend"))->text(), QStringLiteral("Send a new code in 43s"));
        } else if (name.startsWith(QLatin1String("signin-reset"))) {
            r.flow().go(SignInStep::password);
            r.flow().setEmail(r.email);
            r.flow().setPassword(QStringLiteral("secret"));
            r.flow().forgotPassword();
            QTRY_VERIFY(r.store().notice());
        } else if (name.startsWith(QLatin1String("signin-new-password"))) {
            r.store().setNeedsPassword(true);
            r.flow().setFirst(QStringLiteral("a-new-pass"));
        } else if (name.startsWith(QLatin1String("signin-request"))) {
            r.flow().go(SignInStep::request);
            r.flow().setName(QStringLiteral("Eve Example"));
            r.flow().setEmail(QStringLiteral("eve@example.com"));
            // Three lines: the note's field at its tallest.
            r.flow().setNote(QStringLiteral("Planning my week around the garden shed, the allotment and the long "
                                            "evenings of reading I keep promising myself."));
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
        if (!error.isEmpty())
            r.store().setError(error);
        QCoreApplication::processEvents();
        Shots::inBothLooks([&](bool) {
            const QImage shot = Shots::take(*r.sheet, name);
            QCOMPARE(shot.size(), QSize(530, 500) * shot.devicePixelRatio());
        });

        // The step and its error need no more height than the sheet's column gives them.
        auto *scroll = r.sheet->findChild<QScrollArea *>(QStringLiteral("signInScroll"));
        QWidget *content = scroll->widget();
        const int needed = content->layout()->totalHeightForWidth(scroll->viewport()->width());
        QVERIFY2(needed <= scroll->viewport()->height(),
                 qPrintable(QStringLiteral("needs %1 px of %2").arg(needed).arg(scroll->viewport()->height())));
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        // The default button, the reset block's "Continue" and the whole error stand in the column
        // above the footer.
        const QWidget *close = r.sheet->findChild<QWidget *>(QStringLiteral("close"));
        const int footer = close->mapTo(r.sheet, QPoint(0, 0)).y();
        const auto shown = [&](const QWidget *w) {
            const QRect at(w->mapTo(r.sheet, QPoint(0, 0)), w->size());
            return w->isVisible() && at.top() >= 0 && at.bottom() < footer && at.right() < r.sheet->width();
        };
        QWidget *page = r.sheet->currentPage();
        // The title keeps to one line (a little smaller where 24 px would not fit).
        const QLabel *title = page->findChild<QLabel *>(QStringLiteral("title"));
        QCOMPARE(title->height(), QFontMetrics(title->font()).height());
        QVERIFY(title->font().pixelSize() >= 18 && title->font().pixelSize() <= 24);
        auto *primary = page->findChild<SignInButton *>(page == r.sheet->newPasswordPage() ? QStringLiteral("savePassword")
                                                                                          : QStringLiteral("primary"));
        QVERIFY(primary && shown(primary));
        if (auto *resume = page->findChild<SignInButton *>(QStringLiteral("continue")); resume && resume->isVisible())
            QVERIFY(shown(resume));
        if (!error.isEmpty()) {
            auto *row = r.sheet->findChild<QWidget *>(QStringLiteral("errorRow"));
            auto *label = r.sheet->findChild<QLabel *>(QStringLiteral("error"));
            QVERIFY(shown(row));
            QCOMPARE(label->text(), error);
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
        }
    }
};

QTEST_MAIN(SignInShotsTest)
#include "tst_signin_shots.moc"
