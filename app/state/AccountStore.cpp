#include "app/state/AccountStore.h"

#include "platform/Files.h"

#include <QDir>
#include <QNetworkAccessManager>

namespace Plenwick {

struct AccountStore::Private {
    explicit Private(const Platform::Services &services) : services(services) {}
    Platform::Services services;
    std::optional<QString> email;
    Account::AccountData data;
    bool loading = false;
    std::optional<QDateTime> loadedAt;
    std::optional<QString> error;
    std::optional<QString> notice;
    int unsent = 0;
    bool needsPassword = false;
    std::optional<Account::HabitTimer> timer;
    std::optional<Account::HabitTimer> review;
    std::function<void()> onChange = [] {};
};

namespace {
template <typename T, typename Signal>
void assign(AccountStore *store, T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    emit(store->*signal)();
}
} // namespace

AccountStore::AccountStore(const Platform::Services &services, Options, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(services))
{
}

AccountStore::~AccountStore() = default;

const std::optional<QString> &AccountStore::email() const { return d->email; }
const Account::AccountData &AccountStore::data() const { return d->data; }
bool AccountStore::loading() const { return d->loading; }
const std::optional<QDateTime> &AccountStore::loadedAt() const { return d->loadedAt; }
const std::optional<QString> &AccountStore::error() const { return d->error; }
void AccountStore::setError(const std::optional<QString> &error) { assign(this, d->error, error, &AccountStore::errorChanged); }
const std::optional<QString> &AccountStore::notice() const { return d->notice; }
void AccountStore::setNotice(const std::optional<QString> &notice) { assign(this, d->notice, notice, &AccountStore::noticeChanged); }
int AccountStore::unsent() const { return d->unsent; }
bool AccountStore::needsPassword() const { return d->needsPassword; }
void AccountStore::setNeedsPassword(bool value) { assign(this, d->needsPassword, value, &AccountStore::needsPasswordChanged); }
const std::optional<Account::HabitTimer> &AccountStore::timer() const { return d->timer; }
void AccountStore::setTimer(const std::optional<Account::HabitTimer> &timer) { assign(this, d->timer, timer, &AccountStore::timerChanged); }
const std::optional<Account::HabitTimer> &AccountStore::review() const { return d->review; }
void AccountStore::setReview(const std::optional<Account::HabitTimer> &review) { assign(this, d->review, review, &AccountStore::reviewChanged); }
void AccountStore::setOnChange(std::function<void()> onChange) { d->onChange = onChange ? std::move(onChange) : [] {}; }

bool AccountStore::isSignedIn() const { return false; }
std::optional<QString> AccountStore::userId() const { return std::nullopt; }
bool AccountStore::hasEngine() const { return false; }
void AccountStore::adopt(const Account::Session &) {}
QCoro::Task<void> AccountStore::restore() { co_return; }
void AccountStore::signOut() {}
QCoro::Task<void> AccountStore::signIn(QString, QString) { co_return; }
QCoro::Task<void> AccountStore::signInWithCode(QString, QString) { co_return; }
QCoro::Task<AccountStore::Sent> AccountStore::sendLink(bool, QString) { co_return Sent::no; }
QCoro::Task<bool> AccountStore::requestAccess(QString, QString, QString) { co_return false; }
QCoro::Task<bool> AccountStore::open(QString) { co_return false; }
QCoro::Task<void> AccountStore::setPassword(QString) { co_return; }
void AccountStore::signInWithGoogle() {}
void AccountStore::cancelGoogleSignIn() {}
bool AccountStore::googleSignInPending() const { return false; }
void AccountStore::handleUrl(const QUrl &) {}
QCoro::Task<void> AccountStore::load() { co_return; }
bool AccountStore::edit(const QString &, const QString &, Transform) { return false; }
void AccountStore::moveTask(const QUuid &, qint64) {}
void AccountStore::toggleDone(const QUuid &, const QString &) {}
void AccountStore::step(const Account::HabitRow &) {}
Sync::Data AccountStore::adding(double, const Account::HabitRow &, const QString &, const Sync::Data &) { return {}; }
void AccountStore::startTimer(const QUuid &) {}
void AccountStore::saveTimer(const std::optional<Account::HabitTimer> &) {}
void AccountStore::stopTimer() {}
void AccountStore::finishTimer(const Account::HabitTimer &, qint64) {}

QString AccountStore::unsentFileName(const QString &userId)
{
    QString reduced;
    for (const QChar c : userId) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == '-')
            reduced.append(c);
    }
    return QStringLiteral("unsent-") + reduced + QStringLiteral(".json");
}

QString AccountStore::unsentPath(const QString &userId)
{
    return Platform::AppSupport::file(QStringLiteral("Plenwick/") + unsentFileName(userId));
}

} // namespace Plenwick
