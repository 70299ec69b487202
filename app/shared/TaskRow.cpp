/*
 * Shows one task as a clickable row and presents it to assistive tools as a selectable button. A
 * click sends just the task's id to the model; the row looks the same until its holder passes the
 * changed task to setTask(), which redraws it through refresh() and announces a change of the done
 * flag. The accessible object keeps no copy of the task but reads the row's current one at each
 * query.
 */
#include "app/shared/TaskRow.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/SymbolView.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/ViewSupport.h"
#include "app/state/Model.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <mutex>

namespace Plenwick {

namespace {

const QString editText = QStringLiteral("Edit\u2026");

// A task row speaks as a button, marked selected while its task is done.
class TaskRowAccessible : public QAccessibleWidget {
public:
    explicit TaskRowAccessible(TaskRow *row) : QAccessibleWidget(row, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        // The cast holds because the factory below creates this object for a TaskRow only.
        const auto *row = static_cast<const TaskRow *>(widget());
        if (t == QAccessible::Name)
            return row->task().title;
        if (t == QAccessible::Description)
            return row->task().note;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = static_cast<const TaskRow *>(widget())->task().done;
        return s;
    }
    // Press comes first, ahead of the actions Qt offers for the widget. doAction() turns it into
    // click(), so it takes the same path to the model as the mouse.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<TaskRow *>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *taskRowFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<TaskRow *>(object))
        return new TaskRowAccessible(row);
    // Null lets Qt go on to its other factories for objects that are not task rows.
    return nullptr;
}

} // namespace

TaskRow::TaskRow(Model &model, const TaskItem &task, QWidget *parent)
    : QAbstractButton(parent), m_model(model), m_task(task)
{
    // The factory serves the whole process, so the first row installs it for all later ones.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(taskRowFactory); });

    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(outset, 5, outset, 5);
    row->setSpacing(10);
    m_tick = new SymbolView(QString(), 18, {}, this);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new TintLabel({}, this);
    m_title->setWordWrap(true);
    m_note = new TintLabel([] { return Palette::secondary(); }, this);
    m_note->setFont(Fonts::callout());
    m_note->setWordWrap(true);
    // Mouse events over the texts fall through to the row, so a click on a word still presses the
    // button.
    for (QWidget *w : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_note)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    texts->addWidget(m_note);
    row->addWidget(m_tick, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    connect(this, &QAbstractButton::clicked, this, [this] { m_model.toggleTask(m_task.id); });
    refresh();
}

void TaskRow::setTask(const TaskItem &task)
{
    if (task == m_task)
        return;
    // Must be compared before m_task is overwritten, or a flip could not be seen.
    const bool flipped = task.done != m_task.done;
    m_task = task;
    refresh();
    if (flipped) {
        // Comes after refresh(), so the new symbol is the one that bounces.
        m_tick->bounce();
        QAccessible::State changed;
        // The event names which flags changed, not their new values, so selected is set here even
        // when the task is unticked. The new value comes from state(), which reads the m_task
        // stored above.
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void TaskRow::refresh()
{
    const bool done = m_task.done;
    m_tick->setSymbol(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    // The two lambdas have different types, so each is wrapped in std::function to give the
    // conditional one common type.
    m_tick->setColor(done ? std::function<QColor()>([] { return Palette::accent(); })
                          : std::function<QColor()>([] { return Palette::secondary(); }));
    m_title->setText(m_task.title);
    QFont title = Fonts::detail();
    title.setStrikeOut(done);
    m_title->setFont(title);
    m_title->setColor(done ? std::function<QColor()>([] { return Palette::secondary(); })
                           : std::function<QColor()>([] { return Palette::primary(); }));
    m_note->setText(m_task.note);
    // An empty note is hidden so that it takes no line or spacing in the layout.
    m_note->setVisible(!m_task.note.isEmpty());
    update();
}

QStringList TaskRow::menuItems() const
{
    if (!isSignedIn(m_model))
        return {};
    return {editText};
}

void TaskRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_over) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Palette::hairline(), 0.7));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    if (showsFocus(this)) {
        p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        // Drawn 1 px in, the 1.5 px pen covers 0.25 to 1.75 px from the edge and is not clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void TaskRow::enterEvent(QEnterEvent *event)
{
    m_over = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TaskRow::leaveEvent(QEvent *event)
{
    m_over = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TaskRow::contextMenuEvent(QContextMenuEvent *event)
{
    // With sample data the menu has nothing to offer, so none opens.
    if (menuItems().isEmpty()) {
        // Accepting keeps the event from passing on to the parent widget.
        event->accept();
        return;
    }
    // Not exec(): the row may be rebuilt while the menu is open.
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu deletes itself on closing; as a child of the row it
    // also goes if the row is destroyed first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because setTask() may replace m_task while the menu is open.
    const QUuid id = m_task.id;
    connect(menu->addAction(editText), &QAction::triggered, this, [this, id] { m_model.editTask(id); });
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace Plenwick
