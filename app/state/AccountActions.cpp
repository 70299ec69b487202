// The account store's task and habit actions, and the habit timer.
#include "app/state/AccountStore.h"

#include "account/Drafts.h"
#include "account/Edits.h"
#include "app/state/AccountStorePrivate.h"
#include "sync/Catalogue.h"

namespace Plenwick {

using namespace StoreParts;

QString AccountStore::Private::timerKey() const
{
    return QStringLiteral("habitTimer-") + reducedUserId(currentUser().value_or(QString()));
}

// --- Task and habit actions -------------------------------------------------------------------

void AccountStore::moveTask(const QUuid &id, qint64 minutes)
{
    const auto it = std::find_if(d->data.tasks.cbegin(), d->data.tasks.cend(),
                                 [&](const Account::TaskRow &t) { return t.id == id; });
    if (it == d->data.tasks.cend() || it->recurrence || !it->start_time)
        return;
    // The row found above only decides whether the move is allowed; the new time is worked out
    // from the fields handed to the lambda. If start_time is not a string there, or shift gives no
    // result, the patch stays empty.
    edit(QStringLiteral("tasks"), Account::uuidText(id), [minutes](const Sync::Data &fields) {
        Sync::Data patch;
        const Sync::Value start = fields.value(QStringLiteral("start_time"));
        if (start.isString()) {
            if (const auto moved = Account::shift(start.toString(), minutes))
                patch.insert(QStringLiteral("start_time"), *moved);
        }
        return patch;
    });
}

void AccountStore::toggleDone(const QUuid &id, const QString &day)
{
    const QList<Account::DayTask> dayTasks = Account::tasks(day, d->data);
    const auto it = std::find_if(dayTasks.cbegin(), dayTasks.cend(),
                                 [&](const Account::DayTask &t) { return t.task.id == id; });
    if (it == dayTasks.cend())
        return;
    // The status is the one the task has on this day, so completed turns to not done and any other
    // status to done.
    const bool done = it->status != QLatin1String("completed");
    const Account::Change change = Account::tick(it->task, day, done, d->now());
    const Sync::Data patch = change.patch;
    edit(change.table, change.id, [patch](const Sync::Data &) { return patch; });
}

void AccountStore::step(const Account::HabitRow &habit)
{
    std::optional<double> amount = Account::step(habit);
    if (!amount)
        return;
    const QString today = d->today();
    const QString kind = habit.kind.value_or(QStringLiteral("check"));
    if (kind == QLatin1String("check")) {
        const QString key = Account::logKey(habit, today);
        const std::optional<double> value
            = d->data.habitValues.contains(key) ? std::optional<double>(d->data.habitValues.value(key)) : std::nullopt;
        // A check habit works as a switch: if today's logged value already counts as done, the
        // step is taken back. With a step of 1 and a logged 1, amount becomes -1 and adding writes
        // 1 - 1 = 0.
        if (Account::isDone(habit, value))
            amount = -*amount;
    }
    // Logging 0 here serves only to learn the row's table and id; its patch is dropped. The value
    // written comes from adding, which sums onto the fields passed to the edit.
    const Account::Change row = Account::log(habit, today, 0);
    const double by = *amount;
    edit(row.table, row.id, [by, habit, today](const Sync::Data &fields) { return adding(by, habit, today, fields); });
}

Sync::Data AccountStore::adding(double amount, const Account::HabitRow &habit, const QString &day,
                                const Sync::Data &fields)
{
    const Sync::Value value = fields.value(QStringLiteral("value"));
    const auto deleted = fields.constFind(Sync::SyncTable::deletedAt);
    // A deleted log counts as 0, as does a missing or non-numeric value. With 3 logged, adding 2
    // gives 5; if that row has deleted_at set, the result is 2.
    const bool live = deleted == fields.cend() || deleted->isNull();
    const double current = value.isNumber() && live ? value.toNumber() : 0.0;
    return Account::log(habit, day, current + amount).patch;
}

void AccountStore::startTimer(const QUuid &habit)
{
    if (d->timer)
        return;
    saveTimer(Account::HabitTimer(habit, d->today(), d->now()));
}

void AccountStore::saveTimer(const std::optional<Account::HabitTimer> &timer)
{
    setTimer(timer);
    const QString key = d->timerKey();
    if (timer) {
        const QByteArray bytes = timer->toJsonText();
        // A timer that yields no JSON text falls through to the removal below, so an older saved
        // timer cannot stay behind under this key.
        if (!bytes.isEmpty()) {
            d->services.defaults.setData(key, bytes);
            return;
        }
    }
    d->services.defaults.remove(key);
}

void AccountStore::stopTimer()
{
    if (!d->timer)
        return;
    const Account::HabitTimer running = *d->timer;
    const QDateTime now = d->now();
    // A timer that needs asking is not logged yet: it goes up for review while d->timer stays set,
    // so startTimer keeps refusing a new one.
    if (running.needsAsking(now, d->today())) {
        setReview(running);
        return;
    }
    finishTimer(running, running.minutes(now));
}

void AccountStore::finishTimer(const Account::HabitTimer &timer, qint64 minutes)
{
    if (minutes > 0) {
        // Before the first completed load the habits are not known yet: keep the timer rather
        // than drop minutes the user confirmed.
        if (!d->engine || !d->loadedAt)
            return;
        const auto it = std::find_if(d->data.habits.cbegin(), d->data.habits.cend(),
                                     [&](const Account::HabitRow &h) { return h.id == timer.habit; });
        if (it != d->data.habits.cend()) {
            const Account::HabitRow habit = *it;
            // The minutes go to the day startTimer stamped on the timer, which need not be today.
            const QString day = timer.date;
            const Account::Change row = Account::log(habit, day, 0);
            const double by = double(minutes);
            if (!edit(row.table, row.id,
                      [by, habit, day](const Sync::Data &fields) { return adding(by, habit, day, fields); }))
                return;
        }
    }
    // Zero minutes or a habit that is no longer in the data also end here, with nothing logged. A
    // refused edit returns earlier and leaves the timer in place.
    saveTimer(std::nullopt);
    setReview(std::nullopt);
}
} // namespace Plenwick
