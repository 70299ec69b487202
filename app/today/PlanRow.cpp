/*
 * Shows the day's plan as a column of rows that follow the model and the clock. A row holds a copy
 * of its block; a new block, minute, selection, hover or task state is funnelled into refresh(),
 * which works out texts and tint afresh. User actions go to the Model, and the row changes once
 * tasksChanged comes back or its holder sets another block. A changed tint is signalled to the
 * list, which paints it beneath the row. The list keeps bare row pointers, so a row has to leave
 * through setRows() before it is deleted.
 */
#include "app/today/PlanRow.h"

#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/Pointer.h"
#include "app/look/SymbolView.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/ViewSupport.h"
#include "app/state/Model.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <mutex>

namespace Plenwick {

namespace {

// Both the name offered in actionNames() and the key tested in doAction(), so the two cannot drift
// apart.
const QString showDetailsAction = QStringLiteral("Show details");
const Spring glideSpring{0.5, 0.85};
constexpr int rowSpacing = 4;

// The tick of a planned block's task: an empty circle, or a filled check in the accent.
class PlanTick : public QAbstractButton {
public:
    explicit PlanTick(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(24, 24);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Called from the row's refresh() only. A click does not flip the circle by itself; it shows
    // the new state once the model has reported it.
    void setDone(bool done)
    {
        if (done == m_done)
            return;
        m_done = done;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(p, QRectF(2, 2, 20, 20), m_done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                       m_done ? Palette::accent() : Palette::secondary());
        if (showsFocus(this)) {
            // The ring lies in the margin around the symbol: inset by 1 with a 1.5 px pen it
            // covers 0.25 to 1.75 px from the edge, and the symbol begins at 2.
            p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    bool m_done = false;
};

// A plan row speaks as a list item that can show its details.
class PlanRowAccessible : public QAccessibleWidget {
public:
    explicit PlanRowAccessible(PlanRow *row) : QAccessibleWidget(row, QAccessible::ListItem) {}
    // The cast holds because the constructor accepts nothing but a PlanRow.
    PlanRow *row() const { return static_cast<PlanRow *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return row()->titleText();
        if (t == QAccessible::Description) {
            const QString status = row()->statusText();
            // A break that is not running has no status, so the comma is added only when a word
            // follows it.
            return status.isEmpty() ? row()->timeText() : row()->timeText() + QStringLiteral(", ") + status;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = row()->isSelected();
        return s;
    }
    QStringList actionNames() const override { return QStringList{showDetailsAction} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &name) override
    {
        if (name == showDetailsAction)
            row()->showDetails();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Qt offers the factory objects of every class. Null means "not mine" and leaves the object to
// other factories or to Qt's default.
QAccessibleInterface *planRowFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<PlanRow *>(object))
        return new PlanRowAccessible(row);
    return nullptr;
}

} // namespace

// Block menu.

BlockMenu::BlockMenu(Model &model, const PlanBlock &block, QWidget *parent) : QMenu(parent)
{
    // The actions capture this pointer and their own copy of the block or its id. The menu thus
    // keeps acting on the block it was opened for, even if the row is given another one meanwhile;
    // the model has to outlive the menu.
    Model *m = &model;
    if (!block.isBreak) {
        const QString text = model.isDone(block) ? QStringLiteral("Reopen") : QStringLiteral("Mark Done");
        connect(addAction(text), &QAction::triggered, this, [m, block] { m->toggleDone(block); });
    }
    const bool signedIn = isSignedIn(model);
    if (signedIn)
        connect(addAction(QStringLiteral("Edit\u2026")), &QAction::triggered, this, [m, id = block.id] { m->editTask(id); });
    if (model.canMove(block)) {
        connect(addAction(QStringLiteral("Move 15 Minutes Earlier")), &QAction::triggered, this,
                [m, block] { m->move(block, -15); });
        connect(addAction(QStringLiteral("Move 15 Minutes Later")), &QAction::triggered, this,
                [m, block] { m->move(block, 15); });
    }
    if (!signedIn) {
        addSeparator();
        QAction *remove = addAction(QStringLiteral("Remove from Plan"));
        remove->setIcon(Symbols::icon(QStringLiteral("trash"), Palette::danger()));
        connect(remove, &QAction::triggered, this, [m, id = block.id] {
            // The plan is searched by id when the item is chosen, not by a position noted when the
            // menu was built, so a plan reordered in between still loses the right block.
            m->changePlan([id](QList<PlanBlock> &plan) {
                plan.removeIf([id](const PlanBlock &b) { return b.id == id; });
            });
        });
    }
}

QStringList BlockMenu::itemTexts() const
{
    QStringList texts;
    for (const QAction *a : actions())
        texts << (a->isSeparator() ? QString() : a->text());
    return texts;
}

QAction *BlockMenu::item(const QString &text) const
{
    for (QAction *a : actions()) {
        // Dividers are skipped, so asking for an empty text does not return one, although
        // itemTexts() lists them as empty.
        if (!a->isSeparator() && a->text() == text)
            return a;
    }
    return nullptr;
}

// Plan row.

PlanRow::PlanRow(Model &model, const PlanBlock &block, QWidget *parent) : QWidget(parent), m_model(model), m_block(block)
{
    // Accessibility factories belong to the whole process, so the first row made installs this one
    // for all later rows.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(planRowFactory); });

    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    // Only the space above and below is the row's own. The same outset at the sides is left by the
    // list, which places rows at x = outset.
    row->setContentsMargins(0, outset, 0, outset);
    row->setSpacing(14);
    m_lead = new QWidget(this);
    m_lead->setFixedWidth(24);
    auto *lead = new QHBoxLayout(m_lead);
    lead->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_lead, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new CappedLabel(2, this);
    m_time = new TintLabel([] { return Palette::secondary(); }, this);
    m_time->setFont(Fonts::equalDigits(Fonts::detail()));
    texts->addWidget(m_title);
    texts->addWidget(m_time);
    row->addLayout(texts, 1);
    m_status = new TintLabel(&Palette::secondary, this);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    // Presses on the texts fall through to the row and count as clicks on it. The tick is left
    // out, so it takes its own presses and ticking does not open the block.
    for (QWidget *w : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_time), static_cast<QWidget *>(m_status)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Whether a block is done is asked of the model and not stored in the row, so a change there
    // has to trigger a refresh.
    connect(&model, &Model::tasksChanged, this, &PlanRow::refresh);
    // The lead comes first because refresh() sets the state and accessible name of the tick made
    // here.
    rebuildLead();
    refresh();
}

void PlanRow::rebuildLead()
{
    auto *lead = static_cast<QHBoxLayout *>(m_lead->layout());
    // Qt takes a deleted widget out of its layout, so no separate removal is needed. Both pointers
    // are cleared because only one is set again, and refresh() tests m_tick to tell whether there
    // is a tick.
    delete m_tick;
    delete m_cup;
    m_tick = nullptr;
    m_cup = nullptr;
    if (m_block.isBreak) {
        m_cup = new SymbolView(QStringLiteral("cup.and.saucer"), 18, [] { return Palette::secondary(); }, m_lead);
        lead->addWidget(m_cup, 0, Qt::AlignCenter);
    } else {
        m_tick = new PlanTick(m_lead);
        // The block is read at the moment of the click, so setBlock() can swap it without a new
        // connection.
        connect(m_tick, &QAbstractButton::clicked, this, [this] { m_model.toggleDone(m_block); });
        lead->addWidget(m_tick, 0, Qt::AlignCenter);
    }
}

void PlanRow::setBlock(const PlanBlock &block)
{
    if (block == m_block)
        return;
    // Compared before m_block is overwritten. The lead is remade only when a break turns into a
    // task or back; otherwise the tick survives and keeps its keyboard focus.
    const bool lead = block.isBreak != m_block.isBreak;
    m_block = block;
    if (lead)
        rebuildLead();
    refresh();
}

void PlanRow::setNow(double now)
{
    if (now == m_now)
        return;
    // The clock is compared by its effect. For an unticked block from 540 to 600, going from 570
    // to 571 changes nothing, while going from 599 to 600 ends "Now", begins "Not ticked" and
    // refreshes.
    const bool before = isCurrent();
    const bool missedBefore = isMissed();
    m_now = now;
    if (isCurrent() != before || isMissed() != missedBefore)
        refresh();
}

void PlanRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    refresh();
}

bool PlanRow::isDone() const { return m_model.isDone(m_block); }
// The end is exclusive: at minute 600 a block from 540 to 600 is over and one starting at 600 is
// current, so blocks that touch are not both current.
bool PlanRow::isCurrent() const { return m_block.start <= m_now && m_now < m_block.end; }
bool PlanRow::isMissed() const { return !m_block.isBreak && !isDone() && m_now >= m_block.end; }

QString PlanRow::statusText() const
{
    // The order decides. A task ticked while its block runs reads "Done", not "Now", though tint()
    // still treats it as current. A break outside its time falls through to the empty text.
    if (isDone())
        return QStringLiteral("Done");
    if (isCurrent())
        return QStringLiteral("Now");
    if (isMissed())
        return QStringLiteral("Not ticked");
    if (!m_block.isBreak)
        return QStringLiteral("Later");
    return {};
}

QString PlanRow::titleText() const { return m_block.title; }

QString PlanRow::timeText() const
{
    QString text = clockText(m_block.start) + QStringLiteral(" to ") + clockText(m_block.end);
    if (!m_block.project.isEmpty())
        text += QStringLiteral(", ") + m_block.project;
    return text;
}

double PlanRow::tint() const
{
    // The first match wins and the values are not added up: a selected row that is also current
    // and hovered stays at 0.16.
    if (m_selected)
        return 0.16;
    if (isCurrent())
        return 0.1;
    if (m_over)
        return 0.06;
    return 0;
}

void PlanRow::refresh()
{
    const bool done = isDone();
    if (m_tick) {
        static_cast<PlanTick *>(m_tick)->setDone(done);
        m_tick->setAccessibleName((done ? QStringLiteral("Reopen ") : QStringLiteral("Complete ")) + m_block.title);
    }
    QFont title = Fonts::sized(15, QFont::Medium);
    title.setStrikeOut(done);
    // Fonts and texts are set only when they differ, as setting them can start a new layout of the
    // row and, through it, of the list.
    if (m_title->font() != title)
        m_title->setFont(title);
    if (done || m_block.isBreak)
        m_title->setColor(std::function<QColor()>(&Palette::secondary));
    else
        m_title->setColor(std::function<QColor()>(&Palette::primary));
    if (m_title->text() != m_block.title)
        m_title->setText(m_block.title);
    const QString time = timeText();
    if (m_time->text() != time)
        m_time->setText(time);

    const QString status = statusText();
    // m_shownStatus starts empty, so a new row without a status skips this block.
    if (status != m_shownStatus) {
        m_shownStatus = status;
        m_status->setText(status);
        m_status->setVisible(!status.isEmpty());
        QFont font = Fonts::detail();
        if (status == QLatin1String("Now"))
            font.setWeight(QFont::DemiBold);
        m_status->setFont(font);
        // "Now" and "Not ticked" share the last colour; the heavier font sets "Now" apart.
        if (status == QLatin1String("Done"))
            m_status->setColor(&Palette::accent);
        else if (status == QLatin1String("Later"))
            m_status->setColor(&Palette::secondary);
        else
            m_status->setColor(&Palette::danger);
    }
    const double t = tint();
    // The shown tint starts at -1, which tint() does not return, so the first refresh always
    // passes. In the constructor nobody listens yet; the list paints the row's first tint when
    // setRows() calls update().
    if (t != m_shownTint) {
        m_shownTint = t;
        emit tintChanged();
    }
}

BlockMenu *PlanRow::popUpMenu(const QPoint &globalPos)
{
    // Not exec(): the row may be rebuilt while the menu is open.
    auto *menu = new BlockMenu(m_model, m_block, this);
    // The menu deletes itself on closing and, as the row's child, also goes if the row is deleted
    // first. The pointer returned is good only until then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // While a menu is open the row may miss the pointer leaving, so the list looks up the hovered
    // row again afterwards.
    connect(menu, &QMenu::aboutToHide, this, &PlanRow::menuClosed);
    menu->popup(globalPos);
    return menu;
}

void PlanRow::setOver(bool over)
{
    if (over == m_over)
        return;
    m_over = over;
    refresh();
}

void PlanRow::enterEvent(QEnterEvent *event)
{
    // The row is marked before entered() goes out; the list answers that signal by clearing the
    // other rows.
    setOver(true);
    emit entered();
    QWidget::enterEvent(event);
}

void PlanRow::leaveEvent(QEvent *event)
{
    setOver(false);
    QWidget::leaveEvent(event);
}

void PlanRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click counts only if its press began on this row, so a drag that started elsewhere and
    // ends here opens nothing.
    m_pressed = true;
    event->accept();
}

void PlanRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before the flag is cleared. Dragging off the row before letting go cancels the click,
    // and so does releasing another button while the left one is held.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit open();
}

void PlanRow::contextMenuEvent(QContextMenuEvent *event)
{
    popUpMenu(event->globalPos());
    event->accept();
}

// Plan list.

PlanList::PlanList(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A scroll or a new layout moves the rows under a pointer that stands still.
    m_moves = new ScreenMoves(this, [this] { syncHover(); });
}

void PlanList::syncHover()
{
    const QWidget *under = widgetUnderPointer();
    // A pointer over a child such as the tick counts as over its row. With no widget under the
    // pointer every row is cleared.
    for (PlanRow *row : std::as_const(m_rows))
        row->setOver(under && (under == row || row->isAncestorOf(under)));
}

int PlanList::rowHeight(const PlanRow *row, int width) const
{
    // The row is measured at the width it will get: a list 400 px wide gives 380. The clamp covers
    // a list narrower than both outsets, as before its first layout.
    const int w = std::max(0, width - 2 * PlanRow::outset);
    return row->hasHeightForWidth() ? row->heightForWidth(w) : row->sizeHint().height();
}

int PlanList::heightForWidth(int width) const
{
    int h = 0;
    for (const PlanRow *row : m_rows)
        h += rowHeight(row, width);
    // Gaps lie between rows only: three rows of 40 px make 120 + 2 * 4 = 128. This has to agree
    // with the steps in place(), or the last row would be cut off or leave a gap.
    if (!m_rows.isEmpty())
        h += rowSpacing * int(m_rows.size() - 1);
    return h;
}

QSize PlanList::sizeHint() const
{
    int w = 0;
    for (const PlanRow *row : m_rows)
        w = std::max(w, row->sizeHint().width() + 2 * PlanRow::outset);
    // Before the list has a width, the height is worked out for the widest row's own hint.
    return QSize(w, heightForWidth(width() > 0 ? width() : w));
}

QSize PlanList::minimumSizeHint() const { return QSize(0, m_rows.isEmpty() ? 0 : heightForWidth(width())); }

void PlanList::setRows(const QList<PlanRow *> &rows)
{
    for (PlanRow *row : rows) {
        if (row->parentWidget() != this)
            row->setParent(this);
        // Qt::UniqueConnection cannot recognise a lambda, so this test keeps a row that stays in
        // the list from being connected again. For the other two signals the flag also covers a
        // row that left and came back.
        if (!m_rows.contains(row)) {
            connect(row, &PlanRow::tintChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
            // The row entered is the only one hovered, whatever the others last heard.
            connect(row, &PlanRow::entered, this, [this, row] {
                for (PlanRow *other : std::as_const(m_rows))
                    if (other != row)
                        other->setOver(false);
            });
            connect(row, &PlanRow::menuClosed, m_moves, &ScreenMoves::schedule, Qt::UniqueConnection);
        }
    }
    // Rows that left are forgotten (their holder deletes them).
    for (PlanRow *row : std::as_const(m_rows)) {
        // The hashes are keyed by address. A stale entry could make a new row allocated at the
        // same address look known, and it would glide in from nowhere.
        if (!rows.contains(row)) {
            m_targets.remove(row);
            m_glides.remove(row);
        }
    }
    // Replaced only now, because both loops above compare against the old rows.
    m_rows = rows;
    updateGeometry();
    place(true);
    // Shown after placing, since setParent() hides a widget and a new row should first appear
    // where it belongs.
    for (PlanRow *row : std::as_const(m_rows))
        row->show();
    update();
}

int PlanList::targetY(const PlanRow *row) const { return m_targets.value(const_cast<PlanRow *>(row), -1); }

void PlanList::place(bool glide)
{
    const int w = std::max(0, width() - 2 * PlanRow::outset);
    int y = 0;
    for (PlanRow *row : std::as_const(m_rows)) {
        const int h = rowHeight(row, width());
        // Asked before the insert below, which makes every row known.
        const bool known = m_targets.contains(row);
        m_targets.insert(row, y);
        row->resize(w, h);
        QPointer<QVariantAnimation> &running = m_glides[row];
        // New rows and rows in a hidden list jump straight to their place. The glide starts at the
        // y now shown, so one interrupted halfway carries on from there: with rows of 40 px,
        // swapping the first two sends the upper from 0 to 44.
        if (glide && known && isVisible() && row->y() != y) {
            // A row that changes place glides from where it is shown to the new one.
            if (running)
                running->stop();
            running = Motion::animate(row, row->y(), y, glideSpring, [this, row](double at) {
                row->move(PlanRow::outset, qRound(at));
                m_moves->schedule();
                // The tints are painted by the list from the rows' geometry, so they must be
                // redrawn at each step to travel along.
                update();
            });
        } else {
            // A glide left running would pull the row away again from the place set here.
            if (running)
                running->stop();
            row->move(PlanRow::outset, y);
        }
        y += h + rowSpacing;
    }
    m_moves->schedule();
}

void PlanList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rows follow a resize at once; a glide under way ends in its final place.
    place(false);
}

bool PlanList::event(QEvent *event)
{
    // A row's size hint changed (its title wraps anew).
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place(false);
    }
    return QWidget::event(event);
}

void PlanList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const PlanRow *row : m_rows) {
        const double opacity = row->tint();
        if (opacity <= 0)
            continue;
        // Widens the row back to the full list: in a list of 400 px the row spans 10 to 390 and
        // its tint 0 to 400.
        const QRectF r = QRectF(row->geometry()).adjusted(-PlanRow::outset, 0, PlanRow::outset, 0);
        p.setBrush(withOpacity(Palette::accent(), opacity));
        p.drawRoundedRect(r, 12, 12);
    }
}

} // namespace Plenwick
