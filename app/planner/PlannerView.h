#pragma once

#include "account/Day.h"
#include "app/look/Card.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class QAction;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace Plenwick {

class AccountStore;
class CappedLabel;
class Model;
class ScreenHeader;
class TintLabel;

// One task on one day of the week planner: its time, repeat mark and tick, its title and length.
// A click on the card (not on its tick) opens the task in the editor.
class PlannerCard : public Card {
    Q_OBJECT
public:
    PlannerCard(Model &model, const Account::DayTask &task, const QString &day, QWidget *parent = nullptr);

    QUuid taskId() const { return m_task.id(); }
    QString title() const { return m_task.task.title; }
    bool done() const { return m_task.done(); }
    QString day() const { return m_day; }
    QString timeText() const;
    // The length line, or empty when the task has no length.
    QString lengthText() const;
    bool repeats() const { return m_task.task.recurrence.has_value(); }
    QAbstractButton *tick() const { return m_tick; }
    // The card's menu ("Edit…"), made anew each time; the caller owns it.
    QMenu *makeMenu();
    void edit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Model &m_model;
    Account::DayTask m_task;
    QString m_day;
    TintLabel *m_time;
    TintLabel *m_length = nullptr;
    QAbstractButton *m_tick;
    bool m_pressed = false;
};

// One day of the planner: the header (weekday, day number, planned time), the day's task cards
// and the button that adds a task on that day. Today's column is tinted.
class PlannerColumn : public QWidget {
    Q_OBJECT
public:
    PlannerColumn(Model &model, QWidget *parent = nullptr);

    // Shows `day` with its tasks; the scroll position stays while the day does.
    void setDay(const QString &day, bool isToday, const QList<Account::DayTask> &tasks);

    QString day() const { return m_day; }
    bool isToday() const { return m_today; }
    TintLabel *weekday() const { return m_weekday; }
    TintLabel *number() const { return m_number; }
    TintLabel *planned() const { return m_planned; }
    QList<PlannerCard *> cards() const { return m_cards; }
    QAbstractButton *addButton() const { return m_add; }
    QScrollArea *scroller() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Model &m_model;
    QString m_day;
    bool m_today = false;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_layout;
    TintLabel *m_weekday = nullptr;
    TintLabel *m_number = nullptr;
    TintLabel *m_planned = nullptr;
    QList<PlannerCard *> m_cards;
    QAbstractButton *m_add = nullptr;
};

// The week planner: seven days from today (or whole weeks before or after), each day's tasks as
// cards. It only reads the account's data; ticks go to the store, edits and new tasks to the
// task editor through the model.
class PlannerView : public QWidget {
    Q_OBJECT
public:
    explicit PlannerView(Model &model, QWidget *parent = nullptr);

    int offset() const { return m_offset; }
    void setOffset(int offset);
    QString today() const { return m_todayText; }
    QList<PlannerColumn *> columns() const { return m_columns; }
    ScreenHeader *header() const { return m_header; }
    QAction *addTaskAction() const { return m_addTask; }
    QAction *earlierAction() const { return m_earlier; }
    QAction *todayAction() const { return m_todayAction; }
    QAction *laterAction() const { return m_later; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void place();

    Model &m_model;
    AccountStore &m_store;
    int m_offset = 0;
    QString m_todayText;
    double m_slide = 0;
    ScreenHeader *m_header;
    QAction *m_addTask;
    QAction *m_earlier;
    QAction *m_todayAction;
    QAction *m_later;
    QWidget *m_row;
    QList<PlannerColumn *> m_columns;
};

} // namespace Plenwick
