#pragma once

#include "account/Rows.h"
#include "app/shared/HabitButton.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace Plenwick {

class AccountStore;
class ContentUnavailable;
class Model;
class TintLabel;

// One painted day of a habit's week: a filled check when done, a ring when due, a dot on a day off.
class HabitDayCell : public QWidget {
    Q_OBJECT
public:
    enum class Mark { done, due, off };
    Q_ENUM(Mark)
    HabitDayCell(Mark mark, const QString &tip, QWidget *parent = nullptr);
    Mark mark() const { return m_mark; }
    QSize sizeHint() const override { return {50, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mark m_mark;
};

// One habit's row: its button, name and status, its last seven days and its streak. One
// element for accessibility.
class HabitTableRow : public QWidget {
    Q_OBJECT
public:
    HabitTableRow(Model &model, const Account::HabitRow &habit, const QStringList &days, const AmountMaker &amount,
                  QWidget *parent = nullptr);

    QString name() const { return m_habit.name; }
    QString statusText() const { return m_status; }
    // What the line under the name shows: the status or the missed-last-time line.
    QString lineText() const;
    QString streakText() const;
    qint64 streak() const { return m_streak; }
    QList<HabitDayCell *> cells() const { return m_cells; }
    HabitButton *button() const { return m_button; }

private:
    Account::HabitRow m_habit;
    QString m_status;
    qint64 m_streak = 0;
    TintLabel *m_line;
    TintLabel *m_streakLabel;
    QList<HabitDayCell *> m_cells;
    HabitButton *m_button;
};

// The habits screen: how many of today's habits are done and which are left, a legend, the table
// of every habit with its last seven days and streak, and a footnote. Logging happens through
// the habit buttons; the view only reads.
class HabitsView : public QWidget {
    Q_OBJECT
public:
    explicit HabitsView(Model &model, AmountMaker amount = {}, QWidget *parent = nullptr);

    QString summaryText() const;
    QString leftText() const;
    // The seven day labels, oldest first.
    QStringList dayLabels() const;
    QList<HabitTableRow *> rows() const { return m_rows; }
    // Lines between the rows of the table.
    int dividers() const { return m_dividers; }
    ContentUnavailable *empty() const { return m_empty; }

private:
    void rebuild();
    bool anyBusy() const;

    Model &m_model;
    AccountStore &m_store;
    AmountMaker m_amount;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_layout;
    ContentUnavailable *m_empty = nullptr;
    TintLabel *m_summary = nullptr;
    TintLabel *m_left = nullptr;
    QList<TintLabel *> m_dayLabels;
    QList<HabitTableRow *> m_rows;
    int m_dividers = 0;
    bool m_pending = false;
};

} // namespace Plenwick
