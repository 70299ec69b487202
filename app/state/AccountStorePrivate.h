#pragma once

// The account store's insides, shared by the files that make it up: AccountStore.cpp (the session,
// saved and refreshed), AccountSignIn.cpp (the sign-in flows), AccountSync.cpp (loading, syncing,
// edits and the unsent file) and AccountActions.cpp (the task and habit actions). Nothing else
// includes this header.

#include "account/AccountError.h"
#include "account/Day.h"
#include "account/SessionFile.h"
#include "account/Supabase.h"
#include "app/state/AccountStore.h"
#include "platform/Clock.h"
#include "sync/Rows.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <exception>

namespace Plenwick {

namespace StoreParts {

inline const QString signedOut = QStringLiteral("You're signed out.");

// The user id as it may appear in a file name or a settings key: hexadecimal digits and hyphens.
// Server user ids are UUIDs, which this leaves unchanged.
inline QString reducedUserId(const QString &userId)
{
    QString reduced;
    for (const QChar c : userId) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == '-')
            reduced.append(c);
    }
    return reduced;
}

// The sentence a failure shows: an Account::Failure's description, else the exception's text.
inline QString describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Account::Failure &f) {
        return f.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Something went wrong.");
}

// What an awaited call that may throw ended with: its value, or the failure.
template <typename T>
struct Attempt {
    std::optional<T> value;
    std::exception_ptr failure;
};

template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> call)
{
    Attempt<T> outcome;
    try {
        T value = co_await call;
        outcome.value = std::move(value);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

inline QCoro::Task<Attempt<bool>> attempt(QCoro::Task<void> call)
{
    Attempt<bool> outcome;
    try {
        co_await call;
        outcome.value = true;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

class Refresh;

} // namespace StoreParts

struct AccountStore::Private {
    Private(AccountStore *q, const Platform::Services &services, const Options &options)
        : q(q), services(services), calendar(options.calendar.isValid() ? options.calendar
                                                                          : Platform::localTimeZone()),
          sessionKeys(options.sessionKeys ? options.sessionKeys : Account::KeyHolder::hardware()),
          http(options.http)
    {
        if (!http) {
            ownHttp = std::make_unique<QNetworkAccessManager>();
            http = ownHttp.get();
        }
    }

    AccountStore *q;
    Platform::Services services;
    QTimeZone calendar;
    Account::KeyHolder *sessionKeys;
    QNetworkAccessManager *http;
    std::unique_ptr<QNetworkAccessManager> ownHttp;

    // Observed.
    std::optional<QString> email;
    Account::AccountData data;
    bool loading = false;
    std::optional<QDateTime> loadedAt;
    std::optional<QString> error;
    std::optional<QString> notice;
    int unsent = 0;
    std::optional<QString> sessionNotice;
    bool needsPassword = false;
    std::optional<Account::HabitTimer> timer;
    std::optional<Account::HabitTimer> review;

    // Not observed.
    std::shared_ptr<Sync::SyncEngine> engine;
    std::shared_ptr<StoreParts::Refresh> refreshing;
    std::optional<Account::Session> session;
    // A token the server refuses while its expiry is still ahead (a server clock ahead of ours, a
    // revoked token) gets one refresh per load or edit round; a refusal after that, or a refresh
    // the server refuses, ends the session for syncing until the user signs in again.
    bool renewedThisRound = false;
    bool sessionEndedThisRound = false;
    void startRound()
    {
        renewedThisRound = false;
        sessionEndedThisRound = false;
    }
    std::optional<QString> googleVerifier; // set while a Google sign-in is pending
    quint64 googleGeneration = 0;
    std::function<void()> onChange = [] {};

    // Keychain writes and deletes run one after another, in the order they were asked for.
    struct KeychainJob {
        bool remove = false;
        QByteArray bytes;
    };
    QList<KeychainJob> keychainJobs;
    bool keychainRunning = false;
    bool keychainFailureLogged = false;

    template <typename T>
    void assign(T &field, const T &value, void (AccountStore::*signal)())
    {
        if (field == value)
            return;
        field = value;
        emit(q->*signal)();
    }
    void setEmail(const std::optional<QString> &v) { assign(email, v, &AccountStore::emailChanged); }
    void setLoading(bool v) { assign(loading, v, &AccountStore::loadingChanged); }
    void setLoadedAt(const std::optional<QDateTime> &v) { assign(loadedAt, v, &AccountStore::loadedAtChanged); }
    void setUnsent(int v) { assign(unsent, v, &AccountStore::unsentChanged); }
    void setSessionNotice(const std::optional<QString> &v)
    {
        assign(sessionNotice, v, &AccountStore::sessionNoticeChanged);
    }
    void setData(const Account::AccountData &v)
    {
        data = v;
        emit q->dataChanged();
    }
    void changed() { onChange(); }

    QDateTime now() const { return services.clock.now(); }
    QString today() const { return Account::Day::today(now(), calendar); }
    std::optional<QString> currentUser() const { return session ? session->userId() : std::nullopt; }

    std::optional<Account::Supabase> supabase() const;

    // The saved session and its refresh (AccountStore.cpp).
    Account::SessionFile sessionFile() const;
    void saveSession(const QByteArray &bytes);
    void deleteSession();
    static QCoro::Task<void> runKeychain(QPointer<AccountStore> self);
    void dropUser();
    static QCoro::Task<Account::Session> refreshOf(QPointer<AccountStore> self, Account::Supabase server,
                                                   Account::Session current);
    static QCoro::Task<void> runRefresh(QPointer<AccountStore> self, Account::Supabase server,
                                        std::shared_ptr<StoreParts::Refresh> refresh);

    // The engine, unsent rows and publishing (AccountSync.cpp).
    struct Saved {
        Sync::RowStore rows;
        std::optional<QString> clock;
    };
    Saved readUnsent(const QString &userId);
    void writeUnsent(const Sync::RowStore &rows, const QString &clock, const QString &userId);
    void saveUnsent(const std::shared_ptr<Sync::SyncEngine> &of, bool anySession = false);
    static QCoro::Task<QString> tokenFor(QPointer<AccountStore> self, QString userId);
    static QCoro::Task<QString> renewFor(QPointer<AccountStore> self, QString userId, QString refused);
    std::optional<QString> roundError(const Sync::SyncReport &report, const std::optional<QString> &otherwise) const;
    std::shared_ptr<Sync::SyncEngine> engineFor(const Account::Session &fresh, const Account::Supabase &server);
    void fold(const std::shared_ptr<Sync::SyncEngine> &from, Account::AccountData &into) const;
    void publish(const std::shared_ptr<Sync::SyncEngine> &from);
    static QCoro::Task<void> runEdit(QPointer<AccountStore> self, std::shared_ptr<Sync::SyncEngine> engine,
                                     QString table, QString id, Transform transform);

    // Sign-in (AccountSignIn.cpp).
    enum class Grant { password, code, exchange };
    static QCoro::Task<void> signInSequence(QPointer<AccountStore> self, Grant grant, QString a, QString b);
    void googleFinished(quint64 generation, const std::optional<QUrl> &callback, Platform::WebAuthError failure);

    // The habit timer's key in the defaults (AccountActions.cpp).
    QString timerKey() const;
};

} // namespace Plenwick
