#pragma once

#include "account/Rows.h"
#include "app/state/LocalCalendar.h"
#include "app/state/Screen.h"
#include "app/state/ViewTypes.h"
#include "sync/SyncEngine.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace Platform {
class Clock;
struct Services;
} // namespace Platform

namespace Plenwick {

class AccountStore;
class Limits;
class Tracker;

// What the model uses of the account store. The application links the real store; tests link a
// stand-in so that both modes can be driven without a server.
class AccountLink {
public:
    virtual ~AccountLink() = default;
    // Present while an account is signed in.
    virtual std::optional<QString> email() const = 0;
    virtual const Account::AccountData &data() const = 0;
    virtual bool edit(const QString &table, const QString &id, Sync::SyncEngine::Transform transform) = 0;
    virtual void toggleDone(const QUuid &id, const QString &day) = 0;
    virtual void moveTask(const QUuid &id, qint64 minutes) = 0;
    // onChange: after every change of the account that the model copies; observed: whenever
    // email or data change. Both are called on context's thread while context exists.
    virtual void follow(QObject *context, std::function<void()> onChange, std::function<void()> observed) = 0;
};

// What the model is made with; everything left empty is the system's.
struct ModelEnvironment {
    Platform::Clock *clock = nullptr;
    std::optional<LocalCalendar> calendar;
    Tracker *tracker = nullptr; // null: the process-wide tracker, at first use
    Limits *limits = nullptr;   // null: the process-wide limits engine, at first use
    bool animate = true;        // the views animate their changes; off in tests
};

// The state every screen reads and changes: the screen shown, open sheets, today's plan and task
// list, recorded use, and the built-in sample data shown without an account. Main thread only.
//
// Assigning screen, adding, addingDate, searching, signingIn, water, read, live or lastTick a
// value equal to the current one notifies nobody (NaN is never equal); editing, plan, tasks,
// samplePlan and sampleTasks notify on every assignment, and every change in place notifies.
class Model : public QObject {
    Q_OBJECT
public:
    // The model of the application: it makes and owns the account store.
    explicit Model(const Platform::Services &services, ModelEnvironment environment = {}, QObject *parent = nullptr);
    // A model on a given link to the account; account() is then null.
    Model(std::unique_ptr<AccountLink> link, ModelEnvironment environment, QObject *parent = nullptr);
    ~Model() override;

    // Stored state.
    Screen screen() const { return m_screen; }
    void setScreen(Screen screen);
    bool adding() const { return m_adding; }
    void setAdding(bool adding);
    const std::optional<QString> &addingDate() const { return m_addingDate; }
    void setAddingDate(const std::optional<QString> &day);
    const std::optional<Account::TaskRow> &editing() const { return m_editing; }
    void setEditing(const std::optional<Account::TaskRow> &task);
    bool searching() const { return m_searching; }
    void setSearching(bool searching);
    bool signingIn() const { return m_signingIn; }
    void setSigningIn(bool signingIn);
    AccountStore *account() const { return m_store.get(); }
    double water() const { return m_water; }
    void setWater(double litres);
    double read() const { return m_read; }
    void setRead(double amount);
    const QDateTime &opened() const { return m_opened; }
    double live() const { return m_live; }
    void setLive(double minutes);
    const QDateTime &lastTick() const { return m_lastTick; }
    void setLastTick(const QDateTime &t);
    const QList<PlanBlock> &plan() const { return m_plan; }
    void setPlan(const QList<PlanBlock> &plan);
    void changePlan(const std::function<void(QList<PlanBlock> &)> &change);
    const QList<ActualBlock> &recorded() const { return m_recorded; }
    const QList<TaskItem> &tasks() const { return m_tasks; }
    void setTasks(const QList<TaskItem> &tasks);
    void changeTasks(const std::function<void(QList<TaskItem> &)> &change);
    const QList<DayUsage> &past() const { return m_past; }
    const QList<PlanBlock> &samplePlan() const { return m_samplePlan; }
    const QList<TaskItem> &sampleTasks() const { return m_sampleTasks; }

    // Derived values, computed afresh on every call.
    double nowMinute(const QDateTime &t) const;
    void tick(const QDateTime &now);
    std::optional<PlanBlock> block(double minute) const;
    std::optional<PlanBlock> nextBlock(double minute) const;
    bool isDone(const std::optional<PlanBlock> &block) const;
    // The first and last minute of the window to draw: whole hours.
    QPair<double, double> dayRange() const;
    // The same for recorded use and a minute already at hand (a view that ticks keeps both).
    QPair<double, double> dayRange(const QList<ActualBlock> &used, double now) const;
    QList<ActualBlock> actual() const;
    QList<ActualBlock> trackedActual() const;
    QList<DayUsage> days() const;
    QList<QPair<TrackedApp, double>> apps(const PlanBlock &during) const;

    // Actions.
    void addTask(const QString &title, const QString &project);
    void toggleDone(const PlanBlock &block);
    void toggleTask(const QUuid &id);
    void move(const PlanBlock &block, double minutes);
    bool canMove(const PlanBlock &block) const;
    void editTask(const QUuid &id);
    void syncFromAccount();

    const LocalCalendar &calendar() const { return m_calendar; }
    // The services the views take time, tracking and focus state from.
    Platform::Clock &clock() const { return m_clock; }
    Tracker &tracker() const;
    Limits &limits() const;

signals:
    void screenChanged();
    void addingChanged();
    void addingDateChanged();
    void editingChanged();
    void searchingChanged();
    void signingInChanged();
    void waterChanged();
    void readChanged();
    void liveChanged();
    void lastTickChanged();
    void planChanged();
    void tasksChanged();
    void samplePlanChanged();
    void sampleTasksChanged();
    // Something the derived values read outside the model changed: the account's email or data,
    // the tracker's snapshot or paused.
    void sourcesChanged();

private:
    void setUp();
    bool signedIn() const;
    QDateTime now() const;

    ModelEnvironment m_env;
    Platform::Clock &m_clock;
    LocalCalendar m_calendar;
    std::unique_ptr<AccountStore> m_store;
    std::unique_ptr<AccountLink> m_link;
    mutable bool m_followsTracker = false;

    Screen m_screen = Screen::today;
    bool m_adding = false;
    std::optional<QString> m_addingDate;
    std::optional<Account::TaskRow> m_editing;
    bool m_searching = false;
    bool m_signingIn = false;
    double m_water = 1.5;
    double m_read = 8;
    QDateTime m_opened;
    double m_live = 0;
    QDateTime m_lastTick;
    QList<PlanBlock> m_plan;
    QList<ActualBlock> m_recorded;
    QList<TaskItem> m_tasks;
    QList<DayUsage> m_past;
    QList<PlanBlock> m_samplePlan;
    QList<TaskItem> m_sampleTasks;
};

// The model's link to the real account store.
std::unique_ptr<AccountLink> linkTo(AccountStore &store);

} // namespace Plenwick
