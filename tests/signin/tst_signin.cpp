#include "SignInRig.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <cmath>

using namespace Plenwick;

namespace {

// These texts are compared whole, so a change of wording in the app has to be made here as well.
const QString notACode = QStringLiteral("That isn't a code or a link from the sign-in email.");
const QString resetSent
    = QStringLiteral("If that email has an account, a link is on its way. Copy the link and paste it below.");
const QString noSettings = QStringLiteral("This build has no server settings. Fill in .env and run run.sh again.");

// For the tests that hold the code request at the server, to act while it is still on its way.
const StandIn::Match otp = StandIn::match("POST", QStringLiteral("/auth/v1/otp"));

// Gives an expected string the optional type of the store's error and notice. An unset value then
// differs from an empty string, which a plain QString could not tell apart.
std::optional<QString> text(const QString &s) { return s; }

} // namespace

// Widgets are looked up by object name, so the names in the literals tie these tests to the sheet.
// If one is renamed there, findChild returns null and the test crashes at its first use instead of
// reporting a mismatch.
class SignInTest : public QObject {
    Q_OBJECT

private slots:
    // Blanks around the address don't count, and it needs both an at sign and a dot: "a@bc" lacks
    // the dot, "ab.c" the at sign. The last row repeats an address that passes, so only the
    // running request can turn its result to false.
    void canSend_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("can");
        QTest::newRow("plain") << "a@b.c" << false << true;
        QTest::newRow("spaces around") << " a@b.c " << false << true;
        QTest::newRow("no dot") << "a@bc" << false << false;
        QTest::newRow("no at") << "ab.c" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("while loading") << "a@b.c" << true << false;
    }
    void canSend()
    {
        QFETCH(QString, address);
        QFETCH(bool, loading);
        QFETCH(bool, can);
        SignInRig r;
        // The password request is held at the server, which keeps the store loading for as long as
        // the checks need. The sign-in is started without waiting for it, as waiting here would
        // never end; the held count shows that the request has arrived.
        if (loading) {
            r.server.holdNext(StandIn::match("POST", QStringLiteral("/auth/v1/token")));
            r.store().signIn(r.email, r.password);
            QTRY_COMPARE(r.server.heldCount(), 1);
            QVERIFY(r.store().loading());
        }
        r.flow().setEmail(address);
        QCOMPARE(r.flow().canSend(), can);
        QCOMPARE(r.primary(SignInStep::email)->isEnabled(), can);
        // Lets the held sign-in finish before the rig goes away. In the rows that hold nothing the
        // store isn't loading and the wait ends at once.
        r.server.releaseHeld();
        QTRY_VERIFY(!r.store().loading());
    }

    // Every step change clears the store's error; back() also the code and the notice.
    void stepChanges_data()
    {
        // The first column is the object name of the button to click, except for "create" and
        // "signIn", which are the two halves of the mode picker and have no button of their own.
        QTest::addColumn<QString>("change");
        QTest::addColumn<SignInStep>("from");
        QTest::addColumn<SignInStep>("to");
        QTest::addColumn<bool>("clearsCodeAndNotice");
        QTest::newRow("use a password") << "usePassword" << SignInStep::email << SignInStep::password << false;
        QTest::newRow("create account") << "create" << SignInStep::email << SignInStep::request << false;
        QTest::newRow("sign in") << "signIn" << SignInStep::request << SignInStep::email << false;
        QTest::newRow("back from password") << "back" << SignInStep::password << SignInStep::email << true;
        QTest::newRow("back from code") << "back" << SignInStep::code << SignInStep::email << true;
        QTest::newRow("request access") << "primary" << SignInStep::notInvited << SignInStep::request << false;
        QTest::newRow("try another email") << "tryAnother" << SignInStep::notInvited << SignInStep::email << false;
    }
    void stepChanges()
    {
        QFETCH(QString, change);
        QFETCH(SignInStep, from);
        QFETCH(SignInStep, to);
        QFETCH(bool, clearsCodeAndNotice);
        SignInRig r;
        r.flow().go(from);
        QCOMPARE(r.sheet->currentPage(), r.sheet->page(from));
        // Set after go(), because a step change clears the error: set earlier, it would be gone
        // before the click that is under test. The name is filled in to show which texts survive.
        r.flow().setCode(QStringLiteral("12"));
        r.flow().setName(QStringLiteral("Ada"));
        r.store().setNotice(QStringLiteral("A notice."));
        r.store().setError(QStringLiteral("An error."));
        if (change == QLatin1String("create") || change == QLatin1String("signIn")) {
            auto *picker = r.in<SignInModePicker>(from, QStringLiteral("mode"));
            QCOMPARE(picker->createAccount(), from == SignInStep::request);
            // The picker is one widget, so the place of the click decides. On a picker 200 wide,
            // "create" is clicked at x = 150, in the right half, and "signIn" at x = 50, in the
            // left.
            const int x = change == QLatin1String("create") ? picker->width() * 3 / 4 : picker->width() / 4;
            QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(x, picker->height() / 2));
        } else {
            QTest::mouseClick(r.in(from, change), Qt::LeftButton);
        }
        QCOMPARE(r.flow().step(), to);
        QCOMPARE(r.sheet->currentPage(), r.sheet->page(to));
        QCOMPARE(r.store().error(), std::nullopt);
        QCOMPARE(r.errorShown(), QString());
        // The code was "12", so it is empty afterwards only if the change cleared it. The notice
        // is checked the other way round, as it has a value when it was kept.
        QCOMPARE(r.flow().code().isEmpty(), clearsCodeAndNotice);
        QCOMPARE(r.store().notice().has_value(), !clearsCodeAndNotice);
        QCOMPARE(r.flow().name(), QStringLiteral("Ada")); // typed texts stay across steps
        if (to == SignInStep::request || to == SignInStep::email)
            QCOMPARE(r.in<SignInModePicker>(to, QStringLiteral("mode"))->createAccount(), to == SignInStep::request);
    }

    void theErrorRowShowsTheStoresErrorAsPlainText()
    {
        SignInRig r;
        QCOMPARE(r.errorShown(), QString());
        r.store().setError(QStringLiteral("<img src=x> went wrong"));
        QCOMPARE(r.errorShown(), QStringLiteral("<img src=x> went wrong"));
        // A label's text() returns the raw string in any format, so the compare above would pass
        // even if the label drew the markup. Only the format shows that the tag is displayed as
        // typed.
        QCOMPARE(r.sheet->findChild<QLabel *>(QStringLiteral("error"))->textFormat(), Qt::PlainText);
    }

    void openingClearsTheErrorAndFocusesTheAddress()
    {
        // The sheet is built but not shown, so the error can be set between the two. That proves
        // that showing the sheet clears it, not building it.
        SignInRig r(false);
        r.store().setError(QStringLiteral("Stale."));
        r.sheet->show();
        // Focus arrives only once the window is active, so this wait comes before the focus check.
        QVERIFY(QTest::qWaitForWindowActive(r.sheet));
        QCOMPARE(r.store().error(), std::nullopt);
        QTRY_COMPARE(QApplication::focusWidget(), r.in<SignInField>(SignInStep::email, QStringLiteral("email")));
    }

    // The new-password form stands in for any step while the store asks for one.
    void theNewPasswordFormOverridesTheStep()
    {
        SignInRig r;
        r.flow().go(SignInStep::request);
        // Only the flag is set and nobody is signed in, so the form can be tested apart from a
        // real reset link.
        r.store().setNeedsPassword(true);
        QCOMPARE(r.sheet->currentPage(), r.sheet->newPasswordPage());
        QVERIFY(r.sheet->newPasswordPage()->isVisible());
        QVERIFY(!r.sheet->page(SignInStep::request)->isVisible());
        QVERIFY(r.sheet->findChild<QWidget *>(QStringLiteral("signInArt"))->isVisible());
        // Signed out, "Not now" brings the step back without closing.
        QSignalSpy finished(r.sheet.data(), &QDialog::finished);
        QTest::mouseClick(r.inForm(QStringLiteral("notNow")), Qt::LeftButton);
        QVERIFY(!r.store().needsPassword());
        QCOMPARE(r.sheet->currentPage(), r.sheet->page(SignInStep::request));
        QCOMPARE(finished.count(), 0);
    }

    void theWatchActsOnlyOnAChange_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("signed in when shown") << "already";
        QTest::newRow("password sign-in") << "password";
        QTest::newRow("reset link, then save") << "save";
        QTest::newRow("reset link, then not now") << "notNow";
    }
    // The sheet closes when the store goes from signed out to signed in with no new password left
    // to choose. The four rows cover no change at all, a plain sign-in, and a reset link followed
    // by each of the two ways out of its form.
    void theWatchActsOnlyOnAChange()
    {
        QFETCH(QString, how);
        if (how == QLatin1String("already")) {
            SignInRig r;
            r.signIn();
            // Replaces the rig's first sheet with one made while the store is already signed in.
            // This one sees no change, even when the store loads again.
            r.open();
            QSignalSpy finished(r.sheet.data(), &QDialog::finished);
            QCoro::waitFor(r.store().load());
            // A close that came late would go unseen if the count were read at once, so the event
            // loop runs for a moment first.
            QTest::qWait(50);
            QCOMPARE(finished.count(), 0); // nothing changed: the sheet stays
            return;
        }
        SignInRig r;
        QSignalSpy finished(r.sheet.data(), &QDialog::finished);
        if (how == QLatin1String("password")) {
            r.signIn(false);
            QCOMPARE(finished.count(), 1);
            QVERIFY(!r.model->signingIn());
            return;
        }
        // Afterwards the store has an email and also wants a password. The email alone would close
        // the sheet; the second condition holds it open on the new-password page.
        r.signInByResetLink();
        QCOMPARE(finished.count(), 0); // signed in, but a new password is asked for
        QCOMPARE(r.sheet->currentPage(), r.sheet->newPasswordPage());
        if (how == QLatin1String("save")) {
            QTest::keyClicks(r.inForm<SignInField>(QStringLiteral("first")), QStringLiteral("a-new-password"));
            QTest::keyClicks(r.inForm<SignInField>(QStringLiteral("second")), QStringLiteral("a-new-password"));
            QTest::mouseClick(r.inForm(QStringLiteral("savePassword")), Qt::LeftButton);
            // Saving needs an answer from the server, so the close is waited for. "Not now" in the
            // other branch closes within the click, and its count is read straight away.
            QTRY_COMPARE(finished.count(), 1);
            QCOMPARE(r.server.password(r.email), text(QStringLiteral("a-new-password")));
        } else {
            const int before = r.requests("", QString());
            QTest::mouseClick(r.inForm(QStringLiteral("notNow")), Qt::LeftButton);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(r.requests("", QString()), before);
            // Skipping the form leaves the account with its old password, so the user stays signed
            // in without having changed anything on the server.
            QCOMPARE(r.server.password(r.email), text(r.password));
        }
        QVERIFY(!r.model->signingIn());
    }

    // --- Email code ------------------------------------------------------------------------

    void sendingACode_data()
    {
        // "sentAs" is checked twice: as the field's text right after the click, and as the address
        // in the request body. The first two rows show that trimming takes off spaces and tabs but
        // keeps a line break.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sentAs");
        QTest::addColumn<SignInStep>("step");
        QTest::addColumn<bool>("error");
        QTest::newRow("blanks around") << " ada@example.com\t" << "ada@example.com" << SignInStep::code << false;
        // The server knows no address with a line break in it, and invites nobody by it.
        QTest::newRow("a line break stays") << "ada@example.com\n" << "ada@example.com\n" << SignInStep::notInvited << false;
        QTest::newRow("not invited") << "eve@example.com" << "eve@example.com" << SignInStep::notInvited << false;
    }
    void sendingACode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sentAs);
        QFETCH(SignInStep, step);
        QFETCH(bool, error);
        SignInRig r;
        // Leftovers that a new send has to replace: the earlier error must go, and the old code
        // must not sit in the field of the code step. The clock moves on so that a time taken when
        // the rig was built would not pass for the time of sending.
        r.store().setError(QStringLiteral("Earlier."));
        r.flow().setCode(QStringLiteral("old"));
        r.fakes.clock.advance(5);
        auto *field = r.in<SignInField>(SignInStep::email, QStringLiteral("email"));
        r.flow().setEmail(typed);
        QTest::mouseClick(r.primary(SignInStep::email), Qt::LeftButton);
        QCOMPARE(field->text(), sentAs); // the field shows the trimmed address at once
        QTRY_VERIFY(!r.store().loading());
        // Exactly one request, so the click must not be answered twice, and the last body read
        // below is certain to be that of this click.
        QTRY_COMPARE(r.requests("POST", QStringLiteral("/auth/v1/otp")), 1);
        QCOMPARE(r.lastBody("POST", QStringLiteral("/auth/v1/otp")).value(QStringLiteral("email")).toString(), sentAs);
        QCOMPARE(r.flow().step(), step);
        QCOMPARE(r.store().error().has_value(), error);
        if (step == SignInStep::code) {
            QCOMPARE(r.flow().sentAt(), r.fakes.clock.now());
            QCOMPARE(r.flow().code(), QString());
            QTRY_COMPARE(QApplication::focusWidget(), r.in<SignInField>(SignInStep::code, QStringLiteral("code")));
            QCOMPARE(r.in<SignInHeader>(SignInStep::code, QString())->subtitle(),
                     QStringLiteral("We sent a sign-in code to ada@example.com. You can also paste the link from that email."));
        }
        if (step == SignInStep::notInvited)
            QCOMPARE(r.in<SignInHeader>(SignInStep::notInvited, QString())->subtitle(),
                     sentAs + QStringLiteral(" hasn't been approved. If you've already asked, we'll email you."));
    }

    void aFailedSendStaysOnTheStepWithTheStoresError()
    {
        SignInRig r;
        // The settings are taken away after the sheet is built, so the send itself has to report
        // it. The step must not change, or the user would be asked for a code that never went out.
        r.dropServerSettings();
        r.flow().setEmail(QStringLiteral("ada@example.com"));
        r.flow().sendCode();
        QTRY_COMPARE(r.store().error(), text(noSettings));
        QCOMPARE(r.flow().step(), SignInStep::email);
        QCOMPARE(r.errorShown(), noSettings);
    }

    void aLateCodeResultStillSwitchesToTheCodeStep()
    {
        SignInRig r;
        r.server.holdNext(otp);
        r.flow().setEmail(r.email);
        r.flow().sendCode();
        QTRY_COMPARE(r.server.heldCount(), 1);
        // The user moves on while the request is still held. Its result is applied whatever step
        // is showing, so the flow leaves the password step for the code step once the server
        // answers.
        r.flow().go(SignInStep::password);
        r.server.releaseHeld();
        QTRY_COMPARE(r.flow().step(), SignInStep::code);
    }

    void theResendCountdown_data()
    {
        // The time left is 60 minus the time elapsed, rounded up and never below zero. After 59.9
        // seconds 0.1 remain, which shows as 1, so the title never says 0s; after 75 seconds the
        // result is 0 and not -15.
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("title");
        QTest::newRow("just sent") << 0.0 << 60 << "Send a new code in 60s";
        QTest::newRow("59.9 s") << 59.9 << 1 << "Send a new code in 1s";
        QTest::newRow("60 s") << 60.0 << 0 << "Send a new code";
        QTest::newRow("75 s") << 75.0 << 0 << "Send a new code";
    }
    void theResendCountdown()
    {
        QFETCH(double, elapsed);
        QFETCH(int, left);
        QFETCH(QString, title);
        SignInRig r;
        QCOMPARE(r.flow().secondsLeft(), 0); // nothing sent yet: the distant past
        r.reachCodeStep(r.email);
        r.fakes.clock.advance(elapsed);
        QCOMPARE(r.flow().secondsLeft(), left);
        auto *resend = r.in(SignInStep::code, QStringLiteral("resend"));
        QTRY_COMPARE(resend->text(), title); // the control redraws every second
        QTest::mouseClick(resend, Qt::LeftButton);
        QTRY_VERIFY(!r.store().loading());
        // The first mail came from reachCodeStep. While seconds are left the click has no effect
        // and the outbox stays at 1; at zero the click sends a second mail, and the countdown
        // starts again from the current time.
        QCOMPARE(r.server.outbox().size(), left > 0 ? 1 : 2);
        if (left == 0)
            QCOMPARE(r.flow().sentAt(), r.fakes.clock.now());
    }

    void submittingACode_data()
    {
        // "CODE" stands for the real code, which exists only once the server has sent its mail.
        // Five and eleven digits are outside the accepted lengths, while "000 000" loses its space
        // and is sent as six digits. Digits of another script count as digits and go to the server
        // unchanged.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // the code sent to the server; empty: read as a link
        QTest::newRow("space in the middle") << "CODE" << "";
        QTest::newRow("five digits") << "12345" << "";
        QTest::newRow("eleven digits") << "12345678901" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤٥٦") << QString::fromUtf8("١٢٣٤٥٦");
        QTest::newRow("wrong six digits") << "000 000" << "000000";
    }
    void submittingACode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        SignInRig r;
        r.reachCodeStep(r.email);
        const QString code = r.server.outbox().last().code;
        const bool real = typed == QLatin1String("CODE");
        if (real) {
            // A code such as 123456 is typed as "123 456" and expected at the server without the
            // space. QFETCH makes local copies, so overwriting them leaves the data table as it
            // was.
            typed = code.left(3) + QLatin1Char(' ') + code.mid(3);
            sent = code;
        }
        r.flow().setCode(typed);
        // Return in the field runs it, also when the field is empty and "Sign in" is disabled.
        QTest::keyClick(r.in<SignInField>(SignInStep::code, QStringLiteral("code")), Qt::Key_Return);
        QTRY_VERIFY(!r.store().loading());
        // A submit ends either with an error or with a signed-in email, so waiting for one of the
        // two covers every row.
        QTRY_VERIFY(r.store().error() || r.store().email());
        const auto verify = r.server.log(StandIn::match("POST", QStringLiteral("/auth/v1/verify")));
        // Text that is neither a code nor a link is refused without asking the server, so no
        // verify request may be logged.
        if (sent.isEmpty()) {
            QCOMPARE(verify.size(), 0);
            QCOMPARE(r.store().error(), text(notACode));
            QCOMPARE(r.flow().code(), typed); // the typed text stays
            return;
        }
        QCOMPARE(verify.size(), 1);
        QCOMPARE(verify.first().json().value(QStringLiteral("token")).toString(), sent);
        QCOMPARE(r.store().email().has_value(), real);
        if (real)
            QTRY_VERIFY(!r.sheet); // signed in: the sheet closed (and was deleted)
        else
            QCOMPARE(r.errorShown(), *r.store().error());
    }

    void aPastedLinkSignsIn_data()
    {
        QTest::addColumn<bool>("asEmailed");
        QTest::newRow("the callback it leads to") << false;
        // The stand-in serves plain http on a loopback address, as configured: its own link counts.
        QTest::newRow("the link as emailed") << true;
    }
    void aPastedLinkSignsIn()
    {
        QFETCH(bool, asEmailed);
        SignInRig r;
        r.reachCodeStep(r.email);
        // A notice left in the store must not keep the sheet open after the link has signed the
        // user in.
        r.store().setNotice(QStringLiteral("Left over."));
        QSignalSpy finished(r.sheet.data(), &QDialog::finished);
        const QString link = asEmailed ? r.server.outbox().last().link.toString(QUrl::FullyEncoded) : r.callbackOfLastMail();
        // Copying from a mail often brings a line break along, and the link has to be recognised
        // despite it.
        r.flow().setCode(link + QStringLiteral("\n"));
        QTest::mouseClick(r.primary(SignInStep::code), Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(r.store().email());
        QCOMPARE(r.store().error(), std::nullopt);
    }

    void aRecognisedLinkThatFailsClearsTheCode()
    {
        SignInRig r;
        // The step is entered without a send, so there is no earlier request that the callback
        // could belong to, and the store asks for a new link. Unlike unreadable text, which stays
        // in the field to be corrected, a recognised link is used up and cleared.
        r.flow().go(SignInStep::code);
        r.flow().setCode(QStringLiteral("wrenfold://auth-callback?code=abc"));
        r.flow().submitCode();
        QTRY_COMPARE(r.store().error(), text(QStringLiteral("Ask for a new link from this computer first.")));
        QCOMPARE(r.flow().code(), QString());
    }

    // --- Password, reset and new password --------------------------------------------------

    void thePasswordButtonRule_data()
    {
        // The button and the Return key follow different rules. The button wants an at sign in the
        // address, while Return only needs both fields filled: with "ada.example.com" the button
        // is disabled, yet Return sends one request and the server decides.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("returnSignsIn");
        QTest::newRow("both") << "ada@example.com" << "pw" << true << true;
        QTest::newRow("no password") << "ada@example.com" << "" << false << false;
        QTest::newRow("no at") << "ada.example.com" << "pw" << false << true;
        QTest::newRow("no address") << "" << "pw" << false << false;
    }
    void thePasswordButtonRule()
    {
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        QFETCH(bool, returnSignsIn);
        SignInRig r;
        r.flow().go(SignInStep::password);
        r.flow().setEmail(address);
        auto *field = r.in<SignInField>(SignInStep::password, QStringLiteral("password"));
        QTest::keyClicks(field, password);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(r.primary(SignInStep::password)->isEnabled(), enabled);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!r.store().loading());
        const auto grants = r.server.log(StandIn::match("POST", QStringLiteral("/auth/v1/token")));
        QCOMPARE(grants.size(), returnSignsIn ? 1 : 0);
        if (returnSignsIn) {
            QCOMPARE(grants.first().json().value(QStringLiteral("email")).toString(), address); // as typed
            // "pw" is not the account's password, so both rows that reach the server end in its
            // refusal. The sheet therefore stays open and its error can be read.
            QTRY_COMPARE(r.errorShown(), QStringLiteral("Invalid login credentials"));
        }
    }

    void forgottenPassword()
    {
        SignInRig r;
        r.flow().go(SignInStep::password);
        auto *forgot = r.in(SignInStep::password, QStringLiteral("forgot"));
        auto *block = r.in<QWidget>(SignInStep::password, QStringLiteral("resetBlock"));
        // The address is still empty, so the click is answered with an error alone and no request
        // leaves.
        QTest::mouseClick(forgot, Qt::LeftButton);
        QCOMPARE(r.store().error(), text(QStringLiteral("Type your email first.")));
        QCOMPARE(r.requests("POST", QStringLiteral("/auth/v1/recover")), 0);

        r.flow().setEmail(r.email);
        QTest::mouseClick(forgot, Qt::LeftButton);
        QTRY_COMPARE(r.store().notice(), text(resetSent));
        QCOMPARE(r.requests("POST", QStringLiteral("/auth/v1/recover")), 1);
        // The notice swaps the two: while it is set, the reset block shows and the "forgot" button
        // is hidden.
        QVERIFY(block->isVisible());
        QVERIFY(!forgot->isVisible());
        QCOMPARE(r.in<QLabel>(SignInStep::password, QStringLiteral("notice"))->text(), resetSent);

        // "Continue" with nothing pasted.
        QTest::mouseClick(r.in(SignInStep::password, QStringLiteral("continue")), Qt::LeftButton);
        QTRY_COMPARE(r.store().error(), text(notACode));
        // The new error shows in the column, below the reset block.
        auto *scroll = r.sheet->findChild<QScrollArea *>(QStringLiteral("signInScroll"));
        auto *row = r.sheet->findChild<QWidget *>(QStringLiteral("errorRow"));
        // The row's rectangle is mapped into the viewport's coordinates, so an error that is
        // scrolled even partly out of sight fails the check.
        QTRY_VERIFY(scroll->viewport()->rect().contains(QRect(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size())));

        // Back clears the notice: "Forgot password?" returns.
        QTest::mouseClick(r.in(SignInStep::password, QStringLiteral("back")), Qt::LeftButton);
        r.flow().go(SignInStep::password);
        QVERIFY(!block->isVisible());
        QVERIFY(forgot->isVisible());
    }

    void theResetLinkLeadsToTheNewPasswordForm()
    {
        SignInRig r;
        r.flow().go(SignInStep::password);
        r.flow().setEmail(r.email);
        r.flow().forgotPassword();
        // The notice tells that the mail has gone out. Without this wait the outbox could still be
        // empty when callbackOfLastMail() takes its last entry.
        QTRY_COMPARE(r.store().notice(), text(resetSent));
        auto *link = r.in<SignInField>(SignInStep::password, QStringLiteral("link"));
        QTest::keyClicks(link, r.callbackOfLastMail());
        QTest::keyClick(link, Qt::Key_Return);
        QTRY_COMPARE(r.sheet->currentPage(), r.sheet->newPasswordPage());
        QTRY_VERIFY(r.store().email());
        QTRY_COMPARE(r.flow().code(), QString());
        QVERIFY(r.sheet); // still open until a password is chosen
    }

    void aFailedResetLinkReturnsToTheStep()
    {
        SignInRig r;
        r.flow().go(SignInStep::password);
        r.flow().setEmail(r.email);
        r.flow().forgotPassword();
        QTRY_COMPARE(r.store().notice(), text(resetSent));
        // A link was asked for here, so this callback gets past the check for an earlier request
        // and fails on its made-up code instead. The store must not go on asking for a new
        // password, or the form would hide the step and leave no way to try another link.
        r.flow().setCode(QStringLiteral("wrenfold://auth-callback?code=bogus"));
        r.flow().submitCode();
        QTRY_VERIFY(!r.store().loading());
        QTRY_VERIFY(r.store().error());
        QVERIFY(!r.store().needsPassword());
        QCOMPARE(r.sheet->currentPage(), r.sheet->page(SignInStep::password));
        QCOMPARE(r.errorShown(), *r.store().error());
    }

    void savingANewPassword_data()
    {
        // A new password needs at least eight characters and the same text in both fields. Seven
        // is one short, and "12345679" differs from its partner in the last digit only. The last
        // row is valid in itself and is blocked by the running load alone.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("seven") << "1234567" << "1234567" << false << false;
        QTest::newRow("eight") << "12345678" << "12345678" << false << true;
        QTest::newRow("different") << "12345678" << "12345679" << false << false;
        QTest::newRow("while loading") << "12345678" << "12345678" << true << false;
    }
    void savingANewPassword()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, loading);
        QFETCH(bool, enabled);
        SignInRig r;
        r.signInByResetLink();
        QTest::keyClicks(r.inForm<SignInField>(QStringLiteral("first")), first);
        QTest::keyClicks(r.inForm<SignInField>(QStringLiteral("second")), second);
        if (loading) {
            // Holding the load's GET keeps the store loading while the button is checked and
            // Return is pressed.
            r.server.holdNext(StandIn::match("GET"));
            r.store().load();
            QTRY_COMPARE(r.server.heldCount(), 1);
            QVERIFY(r.store().loading());
        }
        auto *save = r.inForm(QStringLiteral("savePassword"));
        QCOMPARE(save->isEnabled(), enabled);
        // Return answers for the default button while it is enabled, once.
        QTest::keyClick(r.inForm<SignInField>(QStringLiteral("second")), Qt::Key_Return);
        r.server.releaseHeld();
        QTRY_VERIFY(!r.store().loading());
        // Read after the held load has ended, so a Return that was merely put off until then would
        // be counted too. From here on only the store and the server are used, because a
        // successful save closes the sheet and deletes it.
        QCOMPARE(r.requests("PUT", QStringLiteral("/auth/v1/user")), enabled ? 1 : 0);
        QCOMPARE(r.server.password(r.email), text(enabled ? first : r.password));
    }

    void escapeClosesFromEveryPage_data()
    {
        QTest::addColumn<QString>("page");
        for (const char *p : {"email", "password", "code", "request", "sent", "notInvited", "newPassword"})
            QTest::newRow(p) << p;
    }
    void escapeClosesFromEveryPage()
    {
        QFETCH(QString, page);
        SignInRig r;
        // "newPassword" is not in the map because it is a form and not a step. Each other name in
        // the data table needs an entry: QMap::value() gives a default step for an unknown key,
        // and the row would then test the wrong page without failing.
        const QMap<QString, SignInStep> steps{{"email", SignInStep::email}, {"password", SignInStep::password},
                                               {"code", SignInStep::code}, {"request", SignInStep::request},
                                               {"sent", SignInStep::sent}, {"notInvited", SignInStep::notInvited}};
        if (page == QLatin1String("newPassword"))
            r.store().setNeedsPassword(true);
        else
            r.flow().go(steps.value(page));
        QSignalSpy finished(r.sheet.data(), &QDialog::finished);
        // The key goes to the page, not to the dialog. It closes the sheet only if the page lets
        // it through to its parent.
        QTest::keyClick(r.sheet->currentPage(), Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!r.model->signingIn());
    }

    // --- Access request --------------------------------------------------------------------

    void requestingAccess_data()
    {
        // A name of blanks alone counts as missing. Of the three texts only the address is trimmed
        // for the request: " Eve " arrives with its spaces, and the note keeps its line break.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("spaces-only name") << "   " << "eve@example.com" << "" << false;
        QTest::newRow("address with spaces, no note") << "Eve" << "  eve@example.com " << "" << true;
        QTest::newRow("with a note") << " Eve " << "eve@example.com" << "Planning\nmy week" << true;
    }
    void requestingAccess()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, note);
        QFETCH(bool, enabled);
        SignInRig r;
        r.flow().go(SignInStep::request);
        QTest::keyClicks(r.in<SignInField>(SignInStep::request, QStringLiteral("name")), name);
        r.flow().setEmail(address);
        // Set in one go, so that the line break reaches the field as part of the text.
        r.in<SignInNoteField>(SignInStep::request, QStringLiteral("note"))->setPlainText(note);
        auto *send = r.primary(SignInStep::request);
        QCOMPARE(send->isEnabled(), enabled);
        // Return in the note goes to "Send request".
        QTest::keyClick(r.in<SignInNoteField>(SignInStep::request, QStringLiteral("note")), Qt::Key_Return);
        QTRY_VERIFY(!r.store().loading());
        if (!enabled) {
            // Return in the note must respect the disabled button, so no request may reach the
            // server.
            QCOMPARE(r.server.accessRequests().size(), 0);
            return;
        }
        QTRY_COMPARE(r.flow().step(), SignInStep::sent);
        QCOMPARE(r.server.accessRequests().size(), 1);
        const QJsonObject sent = r.server.accessRequests().first();
        QCOMPARE(sent.value(QStringLiteral("p_email")).toString(), QStringLiteral("eve@example.com"));
        QCOMPARE(sent.value(QStringLiteral("p_name")).toString(), name);
        QCOMPARE(sent.value(QStringLiteral("p_note")).toString(), note);
        QCOMPARE(r.flow().email(), address); // the field keeps what was typed
        // Return on the sent step is "Done".
        QSignalSpy finished(r.sheet.data(), &QDialog::finished);
        QTest::keyClick(r.sheet->currentPage(), Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
    }

    // The note grows from two lines to three; a longer one scrolls, showing its last three lines
    // whole and nothing in the field's padding.
    void theNoteGrowsToThreeLines()
    {
        SignInRig r;
        r.flow().go(SignInStep::request);
        auto *note = r.in<SignInNoteField>(SignInStep::request, QStringLiteral("note"));
        // The empty field's height is the measure for two lines. The first text must still fit in
        // it, and the longer one must make it grow.
        const int two = note->height();
        QTest::keyClicks(note, QStringLiteral("Planning my week around the garden shed"));
        QCOMPARE(note->height(), two);
        QTest::keyClicks(note, QStringLiteral(", the allotment, the choir on Thursdays and the long evenings of "
                                              "reading I keep promising myself, and the odd long walk."));
        // The text was typed without a Return, so it is a single block and this one layout holds
        // all of its wrapped lines.
        const QTextLayout *layout = note->document()->begin().layout();
        QVERIFY(layout->lineCount() > 3);
        const int line = int(std::ceil(layout->lineAt(0).height()));
        QVERIFY(note->height() > two);
        QVERIFY(note->viewport()->height() >= 3 * line);
        QVERIFY(note->viewport()->height() < 4 * line);
        // The scroll bar counts in lines: with five lines its value must be 2, which puts lines
        // three to five in view.
        QCOMPARE(note->verticalScrollBar()->value(), layout->lineCount() - 3);
    }

    void aRefusedRequestStaysWithTheError()
    {
        SignInRig r;
        r.flow().go(SignInStep::request);
        r.flow().setName(QStringLiteral("Eve"));
        r.flow().setEmail(QStringLiteral("eve@example.com"));
        // One failure with a message in its body. The sheet shows the server's own text, and the
        // step and the name stay so that the user can send again without retyping.
        r.server.failNext(StandIn::match("POST", QStringLiteral("/rest/v1/rpc/*")), 1, 500, R"({"message":"Try later"})");
        r.flow().sendRequest();
        QTRY_COMPARE(r.errorShown(), QStringLiteral("Try later"));
        QCOMPARE(r.flow().step(), SignInStep::request);
        QCOMPARE(r.flow().name(), QStringLiteral("Eve"));
    }

    // --- Google ----------------------------------------------------------------------------

    void google()
    {
        SignInRig r;
        auto *button = r.in(SignInStep::email, QStringLiteral("google"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(r.fakes.webAuth.started.size(), 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(r.fakes.webAuth.started.size(), 2); // a second click starts afresh
        QVERIFY(r.store().googleSignInPending());
        // The browser's sign-in came back with a session: the sheet closes.
        QSignalSpy finished(r.sheet.data(), &QDialog::finished);
        // The rig signs in by its own way and not through the browser. That is enough, since the
        // sheet watches the store and does not care where the session came from.
        r.signIn(false);
        QCOMPARE(finished.count(), 1);
    }

    // No browser came up: the sheet says so at once, and nothing waits for a callback.
    void googleWithoutABrowser()
    {
        SignInRig r;
        QTest::mouseClick(r.in(SignInStep::email, QStringLiteral("google")), Qt::LeftButton);
        // The attempt has to be pending before it fails, otherwise the check further down that it
        // no longer is would prove nothing.
        QVERIFY(r.store().googleSignInPending());
        r.fakes.webAuth.fail();
        QCOMPARE(r.errorShown(), QStringLiteral("Plenwick couldn't open your web browser."));
        QVERIFY(!r.store().googleSignInPending());
        QVERIFY(!r.fakes.webAuth.isPending());
        QVERIFY(!r.store().loading());
        QVERIFY(r.in(SignInStep::email, QStringLiteral("google"))->isEnabled()); // free to try again
    }

    // --- Keyboard and lifetime -------------------------------------------------------------

    void oneReturnSendsOneCode()
    {
        SignInRig r;
        auto *field = r.in<SignInField>(SignInStep::email, QStringLiteral("email"));
        QTest::keyClicks(field, r.email);
        // Both the field and the sheet's default button could answer a Return. A single logged
        // request shows that just one of them does.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(r.flow().step(), SignInStep::code);
        QCOMPARE(r.requests("POST", QStringLiteral("/auth/v1/otp")), 1);
        // Return in the email field while the address cannot be sent does nothing.
        r.flow().go(SignInStep::email);
        r.flow().setEmail(QStringLiteral("nobody"));
        QTest::keyClick(field, Qt::Key_Return);
        // Gives a request sent by mistake time to reach the log before it is counted again.
        QTest::qWait(50);
        QCOMPARE(r.requests("POST", QStringLiteral("/auth/v1/otp")), 1);
    }

    void closingWhileARequestRunsLeavesTheStoreToFinish()
    {
        SignInRig r;
        r.server.holdNext(otp);
        r.flow().setEmail(r.email);
        r.flow().sendCode();
        // The request must be at the server before the sheet closes, otherwise the test would not
        // cover a close in the middle of one.
        QTRY_COMPARE(r.server.heldCount(), 1);
        QTest::mouseClick(r.sheet->findChild<SignInButton *>(QStringLiteral("close")), Qt::LeftButton);
        QTRY_VERIFY(!r.sheet); // closed and deleted
        QVERIFY(!r.model->signingIn());
        r.server.releaseHeld();
        QTRY_VERIFY(!r.store().loading());
        QCOMPARE(r.server.outbox().size(), 1);
        // The mail went out with no sheet left to show the code step, and the verifier must have
        // been stored all the same.
        QVERIFY(r.fakes.defaults.string(QStringLiteral("linkVerifier")));

        // A sign-in held the same way completes after the sheet is gone, and signs in.
        SignInRig again;
        again.server.holdNext(StandIn::match("POST", QStringLiteral("/auth/v1/token")));
        again.flow().go(SignInStep::password);
        again.flow().setEmail(again.email);
        again.flow().setPassword(again.password);
        again.flow().signInWithPassword();
        QTRY_COMPARE(again.server.heldCount(), 1);
        // Rejecting closes the sheet as Escape does. The request runs in the store, which outlives
        // the sheet, so the sign-in still completes once the server answers.
        again.sheet->reject();
        QTRY_VERIFY(!again.sheet);
        again.server.releaseHeld();
        QTRY_VERIFY(again.store().email());
    }

    void aSecondShowingStartsAfresh()
    {
        SignInRig r;
        r.flow().setEmail(r.email);
        r.flow().go(SignInStep::password);
        r.sheet->reject();
        QTRY_VERIFY(!r.sheet);
        // Built on the same model, so whatever the first sheet left behind there would show up.
        // The step, the address and the time of sending belong to the sheet's own flow and start
        // anew with it. This sheet lives on the stack and must not get WA_DeleteOnClose.
        SignInSheet next(*r.model);
        QCOMPARE(next.flow().step(), SignInStep::email);
        QCOMPARE(next.flow().email(), QString());
        QCOMPARE(next.flow().sentAt(), SignInFlow::distantPast());
    }
};

// The include after this line brings in the meta-object code, which is needed here because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(SignInTest)
#include "tst_signin.moc"
