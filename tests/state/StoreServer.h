#pragma once

#include "StoreFixture.h"

#include "backend/StandInServer.h"

#include <QFile>
#include <QTest>

// A store that talks to a stand-in backend on this machine.
struct StoreServer : StoreFixture {
    StandIn::StandInServer server;

    StoreServer()
    {
        if (!server.start())
            qFatal("the stand-in server did not start");
        setServer(server.url().toString(), server.apiKey());
    }

    // An invited user with a password; returns the user id.
    QString addUser(const QString &email)
    {
        return server.addUser(email, QStringLiteral("secret-") + email);
    }
    // Signs in by password and waits for the load that follows.
    void signIn(const QString &email)
    {
        QCoro::waitFor(store->signIn(email, QStringLiteral("secret-") + email));
    }
    // A session the server accepts, expiring after `secondsLeft` by the store's clock.
    Account::Session serverSession(const QString &userId, qint64 secondsLeft = 3600)
    {
        return Account::Session{server.accessToken(userId), server.refreshToken(userId),
                                fakes.clock.now().addSecs(secondsLeft), QStringLiteral("user@example.com")};
    }
    int requests(const QByteArray &method, const QString &path) const
    {
        return int(server.log(StandIn::match(method, path)).size());
    }
    QByteArray unsentFile(const QString &userId) const
    {
        QFile f(Plenwick::AccountStore::unsentPath(userId));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
