#pragma once

#include "account/HabitTimer.h"
#include "account/Rows.h"
#include "account/Session.h"
#include "platform/ApplicationId.h"
#include "platform/Services.h"
#include "sync/SyncEngine.h"
#include "sync/Value.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Account {
class KeyHolder;
}

namespace Plenwick {

struct AccountStoreOptions {
    // HTTP for the backend; null: the store makes its own.
    QNetworkAccessManager *http = nullptr;
    // The zone that decides which day "today" is; invalid: the system's time zone.
    QTimeZone calendar;
    // Seals the saved session where the machine has a hardware key store; null: the hardware one.
    Account::KeyHolder *sessionKeys = nullptr;
};

// The application's one view of the signed-in account: the session, the account's data as the
// views show it, the sign-in flows, loading and syncing with rows not yet sent kept on disk,
// and the habit timer. Main thread only.
//
// Observed fields notify through their signal; assigning a value equal to the current one
// notifies nobody, except `data`, which notifies on every assignment.
class AccountStore : public QObject {
    Q_OBJECT
public:
    // The result of sending a sign-in link.
    enum class Sent { yes, notInvited, no };
    Q_ENUM(Sent)

    using Options = AccountStoreOptions;
    using Transform = Sync::SyncEngine::Transform;

    // Service of the keychain item that holds the session, and its account.
    static inline const QString keychainService = QString::fromLatin1(Platform::applicationId);
    static inline const QString keychainAccount = QStringLiteral("session");

    explicit AccountStore(const Platform::Services &services, Options options = {}, QObject *parent = nullptr);
    ~AccountStore() override;

    // Observed fields.
    const std::optional<QString> &email() const;
    const Account::AccountData &data() const;
    bool loading() const;
    const std::optional<QDateTime> &loadedAt() const;
    const std::optional<QString> &error() const;
    void setError(const std::optional<QString> &error);
    const std::optional<QString> &notice() const;
    void setNotice(const std::optional<QString> &notice);
    int unsent() const;
    // Said where the account is shown while the keyring has not kept the current sign-in, so the
    // next start is signed out: "Signed in for this session only: the keyring could not keep your
    // sign-in."
    const std::optional<QString> &sessionNotice() const;
    bool needsPassword() const;
    void setNeedsPassword(bool needsPassword);
    const std::optional<Account::HabitTimer> &timer() const;
    void setTimer(const std::optional<Account::HabitTimer> &timer);
    const std::optional<Account::HabitTimer> &review() const;
    void setReview(const std::optional<Account::HabitTimer> &review);

    // Called after every change the model copies from data, email or the session.
    void setOnChange(std::function<void()> onChange);

    // Whether a session is current, and whose.
    bool isSignedIn() const;
    std::optional<QString> userId() const;
    // Whether the signed-in user's sync engine has been made (by the first load).
    bool hasEngine() const;

    // The session: make one current and save it; find the saved one at launch (and start a
    // load); sign out.
    void adopt(const Account::Session &session);
    QCoro::Task<void> restore();
    // A session whose access token has at least 60 seconds left, refreshing it when needed; one
    // refresh at a time, shared by every caller. Throws Account::Failure ("You're signed out." when
    // there is no session or no server settings, or the session changed while it was refreshed).
    QCoro::Task<Account::Session> freshSession();
    void signOut();

    // Sign-in flows. None of them fails: the outcome is in error, notice, needsPassword and
    // the result.
    QCoro::Task<void> signIn(QString email, QString password);
    QCoro::Task<void> signInWithCode(QString email, QString code);
    QCoro::Task<Sent> sendLink(bool resetPassword, QString email);
    QCoro::Task<bool> requestAccess(QString email, QString name, QString note);
    // False when the text is not a sign-in link or the build has no server settings.
    QCoro::Task<bool> open(QString link);
    QCoro::Task<void> setPassword(QString password);
    // Opens Google sign-in in the browser; the callback URL comes back through handleUrl().
    void signInWithGoogle();
    // The user stopped waiting for the browser: ends a pending Google sign-in as cancelled.
    void cancelGoogleSignIn();
    bool googleSignInPending() const;
    // A callback URL that reached the application: the pending Google sign-in takes it,
    // otherwise it is opened as an email link. The store receives the URLs of the services'
    // URL inbox itself; nothing else needs to pass them on.
    void handleUrl(const QUrl &url);

    // Fetches the read-only tables and runs one sync round. Returns at once when there are no
    // server settings, nobody is signed in, or a load or sign-in request runs.
    QCoro::Task<void> load();
    // Applies a change of a synced row at once and sends it. False (and nothing happens) before
    // the first completed load.
    bool edit(const QString &table, const QString &id, Transform transform);

    // Task and habit actions; each does nothing when its task or habit is not found.
    void moveTask(const QUuid &id, qint64 minutes);
    void toggleDone(const QUuid &id, const QString &day);
    void step(const Account::HabitRow &habit);
    // The patch that adds amount to the habit's log of the day, given the row's current fields.
    static Sync::Data adding(double amount, const Account::HabitRow &habit, const QString &day,
                             const Sync::Data &fields);
    void startTimer(const QUuid &habit);
    void saveTimer(const std::optional<Account::HabitTimer> &timer);
    void stopTimer();
    void finishTimer(const Account::HabitTimer &timer, qint64 minutes);

    // "Plenwick/unsent-<user id reduced to hex digits and hyphens>.json" in the support folder.
    static QString unsentFileName(const QString &userId);
    static QString unsentPath(const QString &userId);

signals:
    void emailChanged();
    void dataChanged();
    void loadingChanged();
    void loadedAtChanged();
    void errorChanged();
    void noticeChanged();
    void unsentChanged();
    void sessionNoticeChanged();
    void needsPasswordChanged();
    void timerChanged();
    void reviewChanged();
    // A callback URL given to handleUrl() was a sign-in link of this application and was acted
    // on (whatever the outcome: see needsPassword and error).
    void linkOpened();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Plenwick
