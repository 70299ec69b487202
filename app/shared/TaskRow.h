#pragma once

#include "app/state/ViewTypes.h"

#include <QAbstractButton>

namespace Plenwick {

class Model;
class SymbolView;
class TintLabel;

// One of today's tasks: its tick, title and note. A click anywhere on the row ticks or unticks it;
// signed in, the context menu offers "Edit…". The hover highlight is the whole row, which its
// holder places 6 px beyond the content edges on both sides (outset). Accessible as a button that
// is marked selected while the task is done.
class TaskRow : public QAbstractButton {
    Q_OBJECT
public:
    TaskRow(Model &model, const TaskItem &task, QWidget *parent = nullptr);

    static constexpr int outset = 6;

    const TaskItem &task() const { return m_task; }
    // The same task with new fields (matched by id by the holder).
    void setTask(const TaskItem &task);
    bool isOver() const { return m_over; }

    // The items the context menu shows now.
    QStringList menuItems() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void refresh();

    Model &m_model;
    TaskItem m_task;
    bool m_over = false;
    SymbolView *m_tick;
    TintLabel *m_title;
    TintLabel *m_note;
};

} // namespace Plenwick
