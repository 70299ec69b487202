#pragma once

#include "platform/Services.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class QAction;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;

namespace Plenwick {

class AccountStore;
class DayInspector;
class DayStrip;
class Model;
class NowBar;
class PlanList;
class PlanRow;
class ScreenHeader;
class SecondClock;
class TaskRow;
class TintLabel;
class Waiting;

// The Today screen: what to do now, the day planned beside the day as it went, today's plan with
// the tasks that have no set time, and a slot for today's cards; the inspector pane at the right
// shows the selected block. A one-second clock (the tracker's tick, see SecondClock) hands the
// current minute to every card.
class DayView : public QWidget {
    Q_OBJECT
public:
    DayView(Model &model, const Platform::Services &services, QWidget *parent = nullptr);
    ~DayView() override;

    // The selected block's id (it may name no block of the plan: then nothing is highlighted).
    const std::optional<QUuid> &selected() const { return m_selected; }
    void setSelected(const std::optional<QUuid> &selected);
    // The inspector pane is shown.
    bool details() const { return m_details; }
    void setDetails(bool details);
    // Selects a block and opens the inspector on it.
    void select(const QUuid &id);

    // The slot for today's cards, beside the tasks card (320 px wide) on a wide page and below it
    // on a narrow one. The view takes the widget; null empties the slot.
    void setCards(QWidget *cards);
    QWidget *cards() const { return m_cards; }

    // The clock's body: reads the model's clock and hands the minute on.
    void tick();
    double now() const { return m_now; }
    // The page area is wider than 860 px.
    bool isWide() const { return m_wide; }

    // Parts, for tests and the benchmark.
    ScreenHeader *header() const { return m_header; }
    NowBar *nowBar() const { return m_nowBar; }
    DayStrip *strip() const { return m_strip; }
    // The inspector pane, made on first use.
    DayInspector *inspector() const;
    QWidget *inspectorPane() const;
    QList<PlanRow *> planRows() const;
    QList<TaskRow *> unplacedRows() const { return m_unplaced; }
    QWidget *tasksCard() const { return m_tasksCard; }
    QString countText() const;
    bool showsEmptyText() const;
    bool showsNoSetTime() const;
    // The loading state shows instead of the page.
    bool isWaiting() const;
    QWidget *page() const;
    SecondClock *clock() const { return m_clock; }

signals:
    void selectedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool signedIn() const;
    void refreshHeader();
    void refreshMode();
    void refreshRows();
    void refreshCount();
    void setWide(bool wide);
    void makeInspector();

    Model &m_model;
    AccountStore &m_store;
    Platform::DesktopEntries &m_entries;
    std::optional<QUuid> m_selected;
    bool m_details = false;
    bool m_wide = false;
    double m_now = 0;
    bool m_paneSized = false;
    std::optional<QDate> m_titleDate; // the date in the title, signed in

    ScreenHeader *m_header;
    QAction *m_search;
    QAction *m_refresh;
    QAction *m_add;
    QAction *m_toggle;
    SecondClock *m_clock;

    QSplitter *m_split;
    QStackedWidget *m_stack;
    Waiting *m_waiting = nullptr; // made when first shown
    QScrollArea *m_scroll;
    NowBar *m_nowBar;
    DayStrip *m_strip;
    QBoxLayout *m_lower;
    QWidget *m_tasksCard;
    TintLabel *m_count;
    QWidget *m_empty;
    PlanList *m_planList;
    QWidget *m_noSetTime;
    QVBoxLayout *m_unplacedLayout;
    QList<TaskRow *> m_unplaced;
    QWidget *m_slot;
    QVBoxLayout *m_slotLayout;
    QWidget *m_cards = nullptr;
    DayInspector *m_inspector = nullptr; // made on first use
};

} // namespace Plenwick
