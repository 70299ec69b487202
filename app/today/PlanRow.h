#pragma once

#include "app/state/ViewTypes.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

namespace Plenwick {

class CappedLabel;
class Model;
class ScreenMoves;
class SymbolView;
class TintLabel;

// The context menu of one planned block, built when it opens: tick or untick its task, edit it
// (signed in), move it by 15 minutes (when it can move), and, with sample data, remove it.
class BlockMenu : public QMenu {
    Q_OBJECT
public:
    BlockMenu(Model &model, const PlanBlock &block, QWidget *parent = nullptr);

    // The items in order; a divider is an empty text.
    QStringList itemTexts() const;
    QAction *item(const QString &text) const;
};

// One line of the day's plan: tick, title and time, and a one-word status. A click selects the
// block (open()), a right click opens its BlockMenu. The tint (selected, current, hovered) is
// painted by the PlanList, 10 px past the row on both sides; presses there go to the list.
class PlanRow : public QWidget {
    Q_OBJECT
public:
    PlanRow(Model &model, const PlanBlock &block, QWidget *parent = nullptr);

    static constexpr int outset = 10;

    const PlanBlock &block() const { return m_block; }
    void setBlock(const PlanBlock &block);
    double now() const { return m_now; }
    void setNow(double now);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The pointer is over the row: set by its enter and leave, and by the list from where the
    // pointer is when rows moved under it.
    bool isOver() const { return m_over; }
    void setOver(bool over);

    bool isDone() const;
    bool isCurrent() const;
    bool isMissed() const;
    // "Done", "Now", "Not ticked", "Later" or nothing.
    QString statusText() const;
    QString titleText() const;
    QString timeText() const;
    // Opacity of the accent tint: 0.16 selected, else 0.1 current, else 0.06 hovered, else 0.
    double tint() const;
    // The tick control; null for a break.
    QAbstractButton *tick() const { return m_tick; }

    // The menu, built now from the model's state, shown at a global position.
    BlockMenu *popUpMenu(const QPoint &globalPos);
    // What a click and the "Show details" action do.
    void showDetails() { emit open(); }

signals:
    void open();
    void tintChanged();
    // The pointer came onto the row.
    void entered();
    // The row's menu closed; the pointer may now be over another row.
    void menuClosed();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuildLead();
    void refresh();

    Model &m_model;
    PlanBlock m_block;
    double m_now = 0;
    bool m_selected = false;
    bool m_over = false;
    bool m_pressed = false;
    QWidget *m_lead;
    QAbstractButton *m_tick = nullptr;
    SymbolView *m_cup = nullptr;
    CappedLabel *m_title;
    TintLabel *m_time;
    TintLabel *m_status;
    // What the row shows now; a change repaints the tint.
    QString m_shownStatus;
    double m_shownTint = -1;
};

// The plan's rows in order, 4 px apart, each as wide as the list less the tint's outsets. It
// paints the rows' tints beneath them; a row that changes place glides there on the shared spring.
// At most one row is hovered: the one under the pointer, also after rows or the page moved
// beneath a pointer that stood still.
class PlanList : public QWidget {
    Q_OBJECT
public:
    explicit PlanList(QWidget *parent = nullptr);

    // The rows in their new order (the list takes them as children).
    void setRows(const QList<PlanRow *> &rows);
    const QList<PlanRow *> &rows() const { return m_rows; }
    // Where a row stands once any glide has ended.
    int targetY(const PlanRow *row) const;
    // Hovers the row under the pointer, and no other.
    void syncHover();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int rowHeight(const PlanRow *row, int width) const;
    void place(bool glide);

    QList<PlanRow *> m_rows;
    ScreenMoves *m_moves;
    QHash<PlanRow *, int> m_targets;
    QHash<PlanRow *, QPointer<QVariantAnimation>> m_glides;
};

} // namespace Plenwick
