#pragma once

#include "app/state/AccountStore.h"
#include "account/AccountError.h"
#include "platform/Files.h"
#include "platform/fake/FakeServices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <memory>

// What a task that may throw ended with: its value, or the failure's description.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::optional<QString> failure;
};

template <typename T>
QCoro::Task<Outcome<T>> catching(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        T value = co_await task;
        outcome.value = std::move(value);
    } catch (const Account::Failure &f) {
        outcome.failure = f.description();
    }
    co_return outcome;
}

// Runs a task that may throw to its end in a nested event loop.
template <typename T>
Outcome<T> outcomeOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(catching(std::move(task)));
}

// An account store over fakes, with its files in a temporary support folder.
// restart() makes a new store on the same fakes and folder, as a new launch would.
struct StoreFixture {
    QTemporaryDir dir;
    Platform::FakeServices fakes;
    std::unique_ptr<Plenwick::AccountStore> store;
    int changes = 0; // calls of onChange
    Account::KeyHolder *sessionKeys = nullptr; // seals the session file where a hardware key is available

    explicit StoreFixture(const QString &serverUrl = QStringLiteral("http://127.0.0.1:9"))
    {
        Platform::AppSupport::setRoot(dir.path());
        setServer(serverUrl);
        restart();
    }
    ~StoreFixture()
    {
        store.reset();
        Platform::AppSupport::setRoot(QString());
    }

    void setServer(const QString &url, const QString &key = QStringLiteral("public-key"))
    {
        fakes.bundle.values.insert(QStringLiteral("SupabaseURL"), url);
        fakes.bundle.values.insert(QStringLiteral("SupabaseKey"), key);
    }
    void dropServer() { fakes.bundle.values.clear(); }

    void restart()
    {
        store.reset();
        Plenwick::AccountStore::Options options;
        options.calendar = QTimeZone::utc();
        options.sessionKeys = sessionKeys;
        store = std::make_unique<Plenwick::AccountStore>(fakes.services(), options);
        store->setOnChange([this] { ++changes; });
    }

    // An access token whose payload names the user (unsigned: the client never checks it).
    static QString token(const QString &user, const QString &salt = QString())
    {
        QJsonObject payload{{QStringLiteral("sub"), user}};
        if (!salt.isEmpty())
            payload.insert(QStringLiteral("n"), salt);
        const QByteArray body = QJsonDocument(payload).toJson(QJsonDocument::Compact)
                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return QStringLiteral("eyJhbGciOiJub25lIn0.") + QString::fromLatin1(body) + QStringLiteral(".sig");
    }
    Account::Session session(const QString &user, qint64 secondsLeft = 3600, const QString &salt = QString()) const
    {
        return Account::Session{token(user, salt), QStringLiteral("refresh-") + user + salt,
                                fakes.clock.now().addSecs(secondsLeft), user + QStringLiteral("@example.com")};
    }
    QByteArray savedSession() const
    {
        return fakes.keychain.items.value({Plenwick::AccountStore::keychainService,
                                           Plenwick::AccountStore::keychainAccount});
    }
};
