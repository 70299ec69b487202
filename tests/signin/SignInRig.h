#pragma once

#include "rigs/SeededAccount.h"

#include "app/signin/SignInFlow.h"
#include "app/signin/SignInParts.h"
#include "app/signin/SignInView.h"
#include "app/state/AccountStore.h"

#include "backend/FollowLink.h"

#include <QLabel>
#include <QTest>

#include <memory>

// A signed-out user with an invited address on the stand-in backend, and a sign-in sheet shown for
// them. The sheet is deleted with the rig unless a test closes (and so deletes) it first.
struct SignInRig : SeededAccount {
    QPointer<Plenwick::SignInSheet> sheet;

    explicit SignInRig(bool show = true) : SeededAccount(false) { open(show); }
    ~SignInRig() override { delete sheet; }

    // A new sheet, as the root view makes one each time signingIn turns true.
    void open(bool show = true)
    {
        delete sheet;
        model->setSigningIn(true);
        sheet = new Plenwick::SignInSheet(*model);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        if (show) {
            sheet->show();
            if (!QTest::qWaitForWindowExposed(sheet))
                qWarning("the sign-in sheet was not exposed");
        }
    }
    void dropServerSettings() { fakes.bundle.values.clear(); }

    Plenwick::SignInFlow &flow() { return sheet->flow(); }

    // A widget of the step's page, or of the new-password form, by its object name.
    template <typename W = Plenwick::SignInButton>
    W *in(Plenwick::SignInStep step, const QString &name)
    {
        return sheet->page(step)->findChild<W *>(name);
    }
    template <typename W = Plenwick::SignInButton>
    W *inForm(const QString &name)
    {
        return sheet->newPasswordPage()->findChild<W *>(name);
    }
    Plenwick::SignInButton *primary(Plenwick::SignInStep step) { return in(step, QStringLiteral("primary")); }
    QString errorShown() const
    {
        auto *row = sheet->findChild<QWidget *>(QStringLiteral("errorRow"));
        return row->isVisible() ? sheet->findChild<QLabel *>(QStringLiteral("error"))->text() : QString();
    }

    int requests(const QByteArray &method, const QString &path) const
    {
        return int(server.log(StandIn::match(method, path)).size());
    }
    QJsonObject lastBody(const QByteArray &method, const QString &path) const
    {
        const auto log = server.log(StandIn::match(method, path));
        return log.isEmpty() ? QJsonObject() : log.last().json();
    }

    // Sends a code to the address from the email step and waits for the code step.
    void reachCodeStep(const QString &address)
    {
        flow().setEmail(address);
        flow().sendCode();
        QTRY_VERIFY(flow().step() == Plenwick::SignInStep::code);
    }

    // Where the last emailed link sends the browser: the callback URL with its code.
    QString callbackOfLastMail() const { return StandIn::followOnce(server.outbox().last().link); }

    // Signed in through a password-reset link: the store asks for a new password.
    void signInByResetLink()
    {
        QCOMPARE(QCoro::waitFor(store().sendLink(true, email)), Plenwick::AccountStore::Sent::yes);
        QVERIFY(QCoro::waitFor(store().open(callbackOfLastMail())));
        QVERIFY(store().email().has_value());
        QVERIFY(store().needsPassword());
    }
};
