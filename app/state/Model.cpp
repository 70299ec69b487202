/*
 * Supplies the views with today's plan, tasks and application use, from either of two sources.
 * Signed out, it works on sample lists that the user may change locally; signed in, actions go
 * through the account link, and the plan and task lists are rebuilt when the store reports a
 * change. Recorded use comes from the tracker's snapshot when signed in and from the sample
 * otherwise. Times of day are minutes since local midnight throughout, so 09:30 is 570. Values
 * that depend on use are computed afresh on each call, and a signal tells the views when to ask
 * again.
 */
#include "app/state/Model.h"

#include "account/Day.h"
#include "account/Drafts.h"
#include "account/Text.h"
#include "app/state/AccountStore.h"
#include "app/state/Limits.h"
#include "app/state/SampleData.h"
#include "app/state/Tracker.h"
#include "app/state/UsageSummaries.h"
#include "platform/Clock.h"
#include "platform/Services.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {

// Adapts the account store to the link interface, mostly by passing calls on. It borrows the
// store, which must outlive it because the destructor still calls into it.
class StoreLink final : public AccountLink {
public:
    explicit StoreLink(AccountStore &store) : m_store(store) {}
    // Drops the change callback, so the store does not keep a closure that belongs to a link
    // already gone.
    ~StoreLink() override { m_store.setOnChange({}); }

    std::optional<QString> email() const override { return m_store.email(); }
    const Account::AccountData &data() const override { return m_store.data(); }
    bool edit(const QString &table, const QString &id, Sync::SyncEngine::Transform transform) override
    {
        return m_store.edit(table, id, std::move(transform));
    }
    void toggleDone(const QUuid &id, const QString &day) override { m_store.toggleDone(id, day); }
    void moveTask(const QUuid &id, qint64 minutes) override { m_store.moveTask(id, minutes); }
    void follow(QObject *context, std::function<void()> onChange, std::function<void()> observed) override
    {
        m_store.setOnChange(std::move(onChange));
        // These connections end by themselves when the context object is destroyed.
        QObject::connect(&m_store, &AccountStore::emailChanged, context, observed);
        QObject::connect(&m_store, &AccountStore::dataChanged, context, observed);
    }

private:
    AccountStore &m_store;
};

// Minutes since midnight of a clock text such as 09:30 or 9:5; absent unless it holds exactly
// two numbers that make a real time of day.
std::optional<qint64> clockMinutes(const std::optional<QString> &text)
{
    // Pieces that do not read as whole numbers are skipped rather than spoiling the text: 9:5
    // gives 9 * 60 + 5 = 545, and 09:30:x still gives 570.
    QList<qint64> numbers;
    for (const QString &piece : text.value_or(QString()).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const auto n = Account::wholeNumber(piece))
            numbers.append(*n);
    }
    if (numbers.size() != 2)
        return std::nullopt;
    const qint64 h = numbers[0];
    const qint64 m = numbers[1];
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return std::nullopt;
    return h * 60 + m;
}

// Each word's first letter upper case, the rest lower case; words are parted by white space.
QString capitalised(const QString &text)
{
    // For example, "deep WORK" becomes "Deep Work". The white space itself is kept as it was.
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            result.append(c);
            wordStart = true;
        } else {
            result.append(wordStart ? c.toUpper() : c.toLower());
            wordStart = false;
        }
    }
    return result;
}

// Stores value and says whether it differed; a NaN always differs, since it equals nothing.
template <typename T>
bool assign(T &field, const T &value)
{
    const bool changed = !(field == value);
    field = value;
    return changed;
}

// Keeps fractions, so 90 seconds are 1.5, and is negative when the second moment is the earlier
// one.
double minutesBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 60000.0;
}

} // namespace

std::unique_ptr<AccountLink> linkTo(AccountStore &store)
{
    return std::make_unique<StoreLink>(store);
}

// Makes and owns its account store. The store gets the time zone of the model's calendar, so both
// agree on which day it is.
Model::Model(const Platform::Services &services, ModelEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(environment)
    , m_clock(environment.clock ? *environment.clock : services.clock)
    , m_calendar(environment.calendar.value_or(LocalCalendar::current()))
{
    AccountStoreOptions options;
    options.calendar = m_calendar.zone();
    m_store = std::make_unique<AccountStore>(services, options);
    m_link = linkTo(*m_store);
    setUp();
}

// Runs on a link made by the caller, with no store of its own; the clock falls back to the
// system's because no services are given.
Model::Model(std::unique_ptr<AccountLink> link, ModelEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(environment)
    , m_clock(environment.clock ? *environment.clock : Platform::Clock::system())
    , m_calendar(environment.calendar.value_or(LocalCalendar::current()))
    , m_link(std::move(link))
{
    setUp();
}

Model::~Model()
{
    // The link lets go of the store's callbacks before the store goes.
    m_link.reset();
    m_store.reset();
}

void Model::setUp()
{
    m_opened = now();
    m_lastTick = now();
    m_plan = makeSamplePlan();
    m_tasks = makeSampleTasks();
    m_recorded = makeSampleRecorded();
    m_past = makeSampleDays(m_calendar);
    // These copies stay untouched so that signing out can bring the samples back. The lists are
    // implicitly shared, so they cost little until one side changes.
    m_samplePlan = m_plan;
    m_sampleTasks = m_tasks;

    // The store outlives no model, but a change reported while the model goes is ignored.
    QPointer<Model> self(this);
    // The first callback rebuilds the plan and tasks from the account; the second only tells the
    // views that something they read has changed.
    m_link->follow(
        this,
        [self] {
            if (self)
                self->syncFromAccount();
        },
        [self] {
            if (self)
                Q_EMIT self->sourcesChanged();
        });
    // Called for its side effect of connecting the signals. Without a given tracker this is left
    // to the first use, so merely building a model does not create the shared one.
    if (m_env.tracker)
        tracker();
}

bool Model::signedIn() const
{
    return m_link->email().has_value();
}

QDateTime Model::now() const
{
    return m_clock.now();
}

Tracker &Model::tracker() const
{
    Tracker &t = m_env.tracker ? *m_env.tracker : Tracker::shared();
    // The signals are connected on the first call only; connecting on each call would repeat
    // sourcesChanged once per earlier call. The cast is needed because a const getter does the
    // connecting and a receiver must not be const.
    if (!m_followsTracker) {
        m_followsTracker = true;
        auto *self = const_cast<Model *>(this);
        connect(&t, &Tracker::snapshotChanged, self, &Model::sourcesChanged);
        connect(&t, &Tracker::pausedChanged, self, &Model::sourcesChanged);
    }
    return t;
}

Limits &Model::limits() const
{
    return m_env.limits ? *m_env.limits : Limits::shared();
}

// Stored state.

void Model::setScreen(Screen screen)
{
    if (assign(m_screen, screen))
        Q_EMIT screenChanged();
}

void Model::setAdding(bool adding)
{
    if (assign(m_adding, adding))
        Q_EMIT addingChanged();
}

void Model::setAddingDate(const std::optional<QString> &day)
{
    if (assign(m_addingDate, day))
        Q_EMIT addingDateChanged();
}

void Model::setEditing(const std::optional<Account::TaskRow> &task)
{
    // Notifies without comparing, so setting the same task again still reaches the listeners.
    m_editing = task;
    Q_EMIT editingChanged();
}

void Model::setSearching(bool searching)
{
    if (assign(m_searching, searching))
        Q_EMIT searchingChanged();
}

void Model::setSigningIn(bool signingIn)
{
    if (assign(m_signingIn, signingIn))
        Q_EMIT signingInChanged();
}

void Model::setWater(double litres)
{
    if (assign(m_water, litres))
        Q_EMIT waterChanged();
}

void Model::setRead(double amount)
{
    if (assign(m_read, amount))
        Q_EMIT readChanged();
}

void Model::setLive(double minutes)
{
    if (assign(m_live, minutes))
        Q_EMIT liveChanged();
}

void Model::setLastTick(const QDateTime &t)
{
    if (assign(m_lastTick, t))
        Q_EMIT lastTickChanged();
}

void Model::setPlan(const QList<PlanBlock> &plan)
{
    m_plan = plan;
    Q_EMIT planChanged();
}

void Model::changePlan(const std::function<void(QList<PlanBlock> &)> &change)
{
    // The callback edits the stored list in place, and the signal follows once it returns, whether
    // or not anything changed.
    change(m_plan);
    Q_EMIT planChanged();
}

void Model::setTasks(const QList<TaskItem> &tasks)
{
    m_tasks = tasks;
    Q_EMIT tasksChanged();
}

void Model::changeTasks(const std::function<void(QList<TaskItem> &)> &change)
{
    change(m_tasks);
    Q_EMIT tasksChanged();
}

// Derived values.

double Model::nowMinute(const QDateTime &t) const
{
    if (signedIn())
        return minutesBetween(m_calendar.startOfDay(t), t);
    // The sample day opens at minute 860 (14:20) and moves on with real time: half an hour after
    // opening it is 890. It stops at 1079, one minute before 18:00.
    return std::min(860 + minutesBetween(m_opened, t), 1079.0);
}

void Model::tick(const QDateTime &now)
{
    // While paused, the last tick still moves on. Otherwise the first tick after resuming would
    // add the whole pause to the live minutes.
    if (tracker().paused()) {
        setLastTick(now);
        return;
    }
    m_live += minutesBetween(m_lastTick, now);
    Q_EMIT liveChanged();
    setLastTick(now);
}

std::optional<PlanBlock> Model::block(double minute) const
{
    for (const PlanBlock &b : m_plan) {
        // The start belongs to the block and the end does not, so at minute 600 a block ending at
        // 600 has already given way to one starting there. Where blocks overlap, the first in the
        // list wins.
        if (b.start <= minute && minute < b.end)
            return b;
    }
    return std::nullopt;
}

std::optional<PlanBlock> Model::nextBlock(double minute) const
{
    // The plan need not be sorted, so the whole list is searched for the smallest start after the
    // given minute. Of equal starts the first is kept.
    const PlanBlock *next = nullptr;
    for (const PlanBlock &b : m_plan) {
        if (b.start > minute && (!next || b.start < next->start))
            next = &b;
    }
    if (!next)
        return std::nullopt;
    return *next;
}

bool Model::isDone(const std::optional<PlanBlock> &block) const
{
    if (!block)
        return false;
    // In an account a block and its task carry the same id, as both are built from one task row.
    // In the sample, toggling a block finds or adds its task by title, so an equal title counts
    // too.
    const bool sample = !signedIn();
    return std::any_of(m_tasks.cbegin(), m_tasks.cend(), [&](const TaskItem &t) {
        return t.done && (t.id == block->id || (sample && t.title == block->title));
    });
}

QPair<double, double> Model::dayRange() const
{
    return dayRange(actual(), nowMinute(now()));
}

QPair<double, double> Model::dayRange(const QList<ActualBlock> &used, double now) const
{
    // The range covers at least 09:00 to 18:00 and grows to take in the current minute, the plan
    // and the recorded use. It is then widened to whole hours: a block starting at 500 moves the
    // low end to 480, and a current minute of 1100 moves the high end to 1140.
    double low = std::min(540.0, now);
    for (const PlanBlock &b : m_plan)
        low = std::min(low, b.start);
    for (const ActualBlock &b : used)
        low = std::min(low, b.start);
    double high = std::max(1080.0, now);
    for (const PlanBlock &b : m_plan)
        high = std::max(high, b.end);
    for (const ActualBlock &b : used)
        high = std::max(high, b.end);
    return {std::floor(low / 60) * 60, std::ceil(high / 60) * 60};
}

QList<ActualBlock> Model::actual() const
{
    if (signedIn())
        return trackedActual();
    QList<ActualBlock> result = m_recorded;
    if (result.isEmpty())
        return result;
    // The last sample block is the one still running. It is rebuilt to end at 860 plus the live
    // minutes, at most 1080, so 15 live minutes give 875. It keeps its id, so it remains the same
    // block between calls.
    const QUuid lastId = result.takeLast().id;
    result.append({lastId, 840, std::min(860 + m_live, 1080.0), sampleApps().at(0)});
    return result;
}

QList<ActualBlock> Model::trackedActual() const
{
    const Tracking::UsageStore &snapshot = tracker().snapshot();
    const QDateTime current = now();
    const QDateTime dayStart = m_calendar.startOfDay(current);
    const Tracking::Instant start = Tracking::Instant::fromDateTime(dayStart);
    // The summary supplies the application details for each bundle. Spans whose application is not
    // in it are left out below.
    const Usage usage(snapshot.apps, snapshot.days, current, m_calendar);
    QHash<QString, TrackedApp> byBundle;
    for (const TrackedApp &app : usage.apps)
        byBundle.insert(app.bundle, app);

    QList<ActualBlock> result;
    for (const Tracking::Span &span : snapshot.spans.value_or(QList<Tracking::Span>())) {
        const auto app = byBundle.constFind(span.app);
        // Only spans that reach into today count; one that ended at or before the start of the day
        // is skipped.
        if (!(span.end > start) || app == byBundle.constEnd())
            continue;
        // A span that began before midnight is cut to start at 0.
        const double from = std::max(0.0, (span.start - start) / 60);
        const double to = (span.end - start) / 60;
        // Short gaps are closed: a block ending at 600 and a span of the same application from
        // 601.5 become one block. Only the latest block is compared, so a different application in
        // between keeps them apart. This relies on the spans being in time order.
        if (!result.isEmpty() && result.last().app == *app && from - result.last().end < 2) {
            ActualBlock &last = result.last();
            last = {last.id, last.start, to, last.app};
            continue;
        }
        // Ids of tracked blocks are new on every call, so they cannot be used to recognise a block
        // from an earlier result.
        result.append({QUuid::createUuid(), from, to, *app});
    }
    return result;
}

QList<DayUsage> Model::days() const
{
    const qsizetype rows = sampleApps().size();
    // Today takes its date from the first sample day but its hours from the actual blocks, with
    // one row per sample application and one column per hour.
    DayUsage today{0, m_past.isEmpty() ? QDateTime() : m_past.first().date,
                   QList<QList<double>>(rows, QList<double>(24, 0.0))};
    for (const ActualBlock &b : actual()) {
        // Recorded applications beyond the sample's five have no row here.
        if (!b.app || b.app->id < 0 || b.app->id >= rows)
            continue;
        QList<double> &row = today.hours[b.app->id];
        for (int h = 0; h < 24; ++h) {
            // Splits a block over the hours it touches: 530 to 620 adds 10 minutes to hour 8, 60
            // to hour 9 and 20 to hour 10. Other hours give zero or less and are passed over.
            const double overlap = std::min(60.0 * h + 60, b.end) - std::max(b.start, 60.0 * h);
            if (overlap > 0)
                row[h] += overlap;
        }
    }
    QList<DayUsage> result{today};
    // Starts at 1 because the first sample day has been replaced by the computed one.
    for (qsizetype i = 1; i < m_past.size(); ++i)
        result.append(m_past[i]);
    return result;
}

QList<QPair<TrackedApp, double>> Model::apps(const PlanBlock &during) const
{
    QList<QPair<TrackedApp, double>> totals;
    for (const ActualBlock &b : actual()) {
        if (!b.app)
            continue;
        // Only the part inside the plan block counts: for a plan block from 540 to 600, use from
        // 590 to 615 adds 10 minutes.
        const double overlap = std::min(during.end, b.end) - std::max(b.start, during.start);
        if (overlap <= 0)
            continue;
        auto found = std::find_if(totals.begin(), totals.end(), [&](const auto &p) { return p.first == *b.app; });
        if (found == totals.end())
            totals.append({*b.app, overlap});
        else
            found->second += overlap;
    }
    // Equal totals keep the order in which the applications were first used.
    std::stable_sort(totals.begin(), totals.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return totals;
}

// Actions.

void Model::addTask(const QString &title, const QString &project)
{
    // A title of nothing but blanks adds no task in either mode.
    const QString text = Account::trimBlanks(title);
    if (text.isEmpty())
        return;
    if (signedIn()) {
        // One moment serves both the draft's day and the change, so they cannot fall on different
        // sides of midnight.
        const QDateTime moment = now();
        Account::TaskDraft draft(Account::Day::today(moment, m_calendar.zone()));
        draft.title = text;
        // A draft that fails its own check is dropped without a message.
        if (draft.problem())
            return;
        const Account::Change change = Account::newTask(draft, moment);
        const Sync::Data patch = change.patch;
        // The transform holds its own copy of the patch, so it does not depend on this call's
        // locals. The list shown is not touched here; it follows when the store reports the
        // change.
        m_link->edit(change.table, change.id, [patch](const Sync::Data &) { return patch; });
        return;
    }
    changeTasks([&](QList<TaskItem> &tasks) { tasks.append({QUuid::createUuid(), text, project, false}); });
}

void Model::toggleDone(const PlanBlock &block)
{
    if (signedIn()) {
        m_link->toggleDone(block.id, Account::Day::today(now(), m_calendar.zone()));
        return;
    }
    changeTasks([&](QList<TaskItem> &tasks) {
        for (TaskItem &t : tasks) {
            if (t.title == block.title) {
                t.done = !t.done;
                // Leaves only the callback after the first task with this title; tasksChanged is
                // still sent.
                return;
            }
        }
        // A sample block without a task of its title gets one that is already done, since the user
        // has just ticked it.
        tasks.append({QUuid::createUuid(), block.title, block.project, true});
    });
}

void Model::toggleTask(const QUuid &id)
{
    if (signedIn()) {
        m_link->toggleDone(id, Account::Day::today(now(), m_calendar.zone()));
        return;
    }
    const auto found = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const TaskItem &t) { return t.id == id; });
    if (found == m_tasks.cend())
        return;
    // An index is kept rather than the iterator: the list may share its data with the saved
    // sample, and changing it then makes a copy that the iterator would not point into.
    const qsizetype index = found - m_tasks.cbegin();
    changeTasks([index](QList<TaskItem> &tasks) { tasks[index].done = !tasks[index].done; });
}

void Model::move(const PlanBlock &block, double minutes)
{
    // Minutes that are not a finite number move nothing.
    if (!std::isfinite(minutes))
        return;
    if (signedIn()) {
        // Whole minutes are cut towards zero, so -7.9 moves by -7. The bound keeps the value
        // inside the range of qint64, beyond which the conversion is undefined.
        const double whole = std::trunc(minutes);
        if (std::fabs(whole) >= 9.2e18)
            return;
        m_link->moveTask(block.id, qint64(whole));
        return;
    }
    // The block lands at once, so every reader sees exact bounds; the views that draw the plan
    // animate from where they showed it.
    const auto found = std::find_if(m_plan.cbegin(), m_plan.cend(), [&](const PlanBlock &b) { return b.id == block.id; });
    if (found == m_plan.cend())
        return;
    // Keeps the block between 06:00 (360) and 23:00 (1380) without changing its length: a block
    // from 1320 to 1350 asked to move by 60 moves by 30. If it is too long for both bounds, the
    // start bound wins.
    const double delta = std::max(360 - found->start, std::min(minutes, 1380 - found->end));
    const qsizetype index = found - m_plan.cbegin();
    changePlan([&](QList<PlanBlock> &plan) { plan[index].start += delta; });
    changePlan([&](QList<PlanBlock> &plan) { plan[index].end += delta; });
}

bool Model::canMove(const PlanBlock &block) const
{
    if (!signedIn())
        return true;
    // In an account only a task that does not recur can be moved; a block with no matching task
    // row cannot.
    const auto &tasks = m_link->data().tasks;
    return std::any_of(tasks.cbegin(), tasks.cend(),
                       [&](const Account::TaskRow &t) { return t.id == block.id && !t.recurrence; });
}

void Model::editTask(const QUuid &id)
{
    const auto &tasks = m_link->data().tasks;
    const auto found = std::find_if(tasks.cbegin(), tasks.cend(), [&](const Account::TaskRow &t) { return t.id == id; });
    // An unknown id clears the task being edited, so an earlier one does not stay open in its
    // place.
    setEditing(found == tasks.cend() ? std::nullopt : std::optional<Account::TaskRow>(*found));
}

void Model::syncFromAccount()
{
    // Signing out brings back the samples as they were at the start, without any changes made to
    // them since.
    if (!signedIn()) {
        setPlan(m_samplePlan);
        setTasks(m_sampleTasks);
        return;
    }
    // Works on a copy, so listeners that run when the settings change below cannot alter the rows
    // being read.
    const Account::AccountData data = m_link->data();
    // Bedtime is taken over only when both ends are known; otherwise the limits keep the times
    // they have.
    if (data.sleep && data.wake) {
        limits().changeSettings([&](Tracking::LimitSettings &s) { s.sleep = *data.sleep; });
        limits().changeSettings([&](Tracking::LimitSettings &s) { s.wake = *data.wake; });
    }
    QHash<QUuid, QString> names;
    for (const Account::ProjectRow &p : data.projects)
        names.insert(p.id, p.name);
    const QList<Account::DayTask> dayTasks = Account::tasks(Account::Day::today(now(), m_calendar.zone()), data);

    QList<PlanBlock> plan;
    QList<TaskItem> items;
    for (const Account::DayTask &day : dayTasks) {
        const Account::TaskRow &task = day.task;
        const QString project = task.project_id ? names.value(*task.project_id) : QString();
        // No block for a start that is not a time of day or a length that is not positive.
        const auto start = clockMinutes(task.start_time);
        // A task without a length is drawn as 30 minutes.
        const qint64 length = task.duration_min.value_or(30);
        if (start && length > 0) {
            // The block is cut at midnight: a start of 1410 with a length of 60 ends at 1440.
            // Comparing with the minutes left before adding also keeps a huge length from
            // overflowing.
            const qint64 end = length >= 1440 - *start ? 1440 : *start + length;
            plan.append({task.id, task.title, double(*start), double(end), project, false});
        }
        // The note is the project's name if that project is known, otherwise the category,
        // otherwise empty.
        QString note;
        if (task.project_id && names.contains(*task.project_id))
            note = names.value(*task.project_id);
        else if (task.category)
            note = capitalised(*task.category);
        // A task without a usable time still appears in the list, just not in the plan.
        items.append({task.id, task.title, note, day.status == QLatin1String("completed")});
    }
    // Both lists are complete before either is published, so no listener sees one half filled.
    setPlan(plan);
    setTasks(items);
}

} // namespace Plenwick
