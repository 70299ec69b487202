/*
 * Lays out seven consecutive days side by side and fills them from the account's data. PlannerView
 * works out the first day from today plus whole weeks, then passes each column its day and tasks
 * through setDay(), which builds the header, cards and add button anew. Nothing here changes a
 * task directly: a tick calls the store, while edits and new tasks are requested from the model.
 * The store's dataChanged signal leads back to rebuild(), so a card holds a copy of its task and
 * never refreshes itself. The account must exist when the view is made.
 */
#include "app/planner/PlannerView.h"

#include "app/look/DateTexts.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/SymbolView.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/AccountWidgets.h"
#include "app/shared/ViewSupport.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <mutex>

namespace Plenwick {

namespace {

// The menu entry carries the ellipsis; the accessible action does not. editAction is both the name
// offered and the name doAction() compares with, so the two stay in step.
const QString editText = QStringLiteral("Edit\u2026");
const QString editAction = QStringLiteral("Edit");

// A card speaks as one element: its title, "Done" or "Not done", and the action "Edit".
class PlannerCardAccessible : public QAccessibleWidget {
public:
    explicit PlannerCardAccessible(PlannerCard *card) : QAccessibleWidget(card, QAccessible::Grouping) {}
    // The title and state come from the card at the time of asking; other kinds of text, such as
    // the description, fall through to the base class.
    QString text(QAccessible::Text t) const override
    {
        const auto *card = static_cast<const PlannerCard *>(widget());
        if (t == QAccessible::Name)
            return card->title();
        if (t == QAccessible::Value)
            return card->done() ? QStringLiteral("Done") : QStringLiteral("Not done");
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {editAction}; }
    void doAction(const QString &name) override
    {
        if (name == editAction)
            static_cast<PlannerCard *>(widget())->edit();
    }
};

// Qt asks the installed factories about objects of many classes. Null for anything but a card
// leaves the choice to the other factories and Qt's own defaults.
QAccessibleInterface *plannerFactory(const QString &, QObject *object)
{
    if (auto *card = qobject_cast<PlannerCard *>(object))
        return new PlannerCardAccessible(card);
    return nullptr;
}

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// --- PlannerCard ------------------------------------------------------------------------------

PlannerCard::PlannerCard(Model &model, const Account::DayTask &task, const QString &day, QWidget *parent)
    : Card(parent, 18), m_model(model), m_task(task), m_day(day)
{
    // The first card installs the factory, once for the process, so it is in place before that
    // card's interface can be asked for.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(plannerFactory); });

    setObjectName(QStringLiteral("plannerCard"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The tooltip carries the whole title, which the label below may cut after three lines.
    setToolTip(plainTip(task.task.title));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    m_time = new TintLabel(timeText(), [] { return Palette::secondary(); }, this);
    m_time->setFont(Fonts::equalDigits(Fonts::callout()));
    top->addWidget(m_time);
    top->addSpacing(4);
    top->addStretch(1);
    if (repeats()) {
        // The symbol lets the pointer through; the box around it carries the help.
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("repeats"));
        box->setToolTip(QStringLiteral("Repeats"));
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(new SymbolView(QStringLiteral("repeat"), 12, [] { return Palette::secondary(); }, box));
        top->addWidget(box);
    }
    // Read once: the tick's symbol, colour and spoken name and the title's strike-out all follow
    // from it. A later change of state shows when the column is filled with new cards.
    const bool isDone = done();
    auto *tick = new SymbolButton(isDone ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 17,
                                  isDone ? std::function<QColor()>([] { return Palette::accent(); })
                                         : std::function<QColor()>([] { return Palette::secondary(); }),
                                  this);
    tick->setObjectName(QStringLiteral("tick"));
    tick->setAccessibleName((isDone ? QStringLiteral("Reopen ") : QStringLiteral("Complete ")) + task.task.title);
    const QUuid id = task.id();
    // The account is looked up at the click, not kept from construction, because it may be gone by
    // then; the click then does nothing. The day goes along with the id because a repeating task
    // can stand on several days.
    connect(tick, &QAbstractButton::clicked, this, [this, id] {
        if (m_model.account())
            m_model.account()->toggleDone(id, m_day);
    });
    m_tick = tick;
    top->addWidget(tick);
    column->addLayout(top);

    auto *title = new CappedLabel(3, this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = font();
    titleFont.setWeight(QFont::Medium);
    titleFont.setStrikeOut(isDone);
    title->setFont(titleFont);
    title->setText(task.task.title);
    title->setColor(isDone ? std::function<QColor()>([] { return Palette::secondary(); })
                           : std::function<QColor()>([] { return Palette::primary(); }));
    column->addWidget(title);

    // Without a duration no label is made and m_length stays null.
    if (task.task.duration_min) {
        m_length = new TintLabel(lengthText(), [] { return Palette::secondary(); }, this);
        m_length->setFont(Fonts::callout());
        column->addWidget(m_length);
    }
}

QString PlannerCard::timeText() const { return m_task.task.start_time.value_or(QStringLiteral("Any time")); }

QString PlannerCard::lengthText() const
{
    return m_task.task.duration_min ? durationText(double(*m_task.task.duration_min)) : QString();
}

QMenu *PlannerCard::makeMenu()
{
    auto *menu = new QMenu(this);
    connect(menu->addAction(editText), &QAction::triggered, this, &PlannerCard::edit);
    return menu;
}

void PlannerCard::edit() { m_model.editTask(m_task.id()); }

// Only a left press arms the card. If the right button goes down while the left is held, m_pressed
// turns false, and releasing the left button no longer opens the editor.
void PlannerCard::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// A click needs both halves on the card: a left press here and a left release inside its bounds,
// so dragging off the card before letting go cancels it. The flag is cleared before edit(), and no
// member is touched after that call.
void PlannerCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        edit();
}

// The card takes focus by Tab, so these keys give the keyboard the same way into the editor as a
// click. Other keys go on to the base class.
void PlannerCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        edit();
        return;
    }
    Card::keyPressEvent(event);
}

// popup() returns at once, so the menu has to outlive this call; WA_DeleteOnClose frees it when it
// closes instead of leaving one behind per right click until the card goes.
void PlannerCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- PlannerColumn ----------------------------------------------------------------------------

PlannerColumn::PlannerColumn(Model &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("plannerColumn"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so cards narrow with the column instead of running
    // out sideways. Hiding the bars does not stop scrolling by wheel, and the vertical bar still
    // holds the position that setDay() resets.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(8);
    m_scroll->setWidget(m_content);
    // setWidget() turns the fill on; the column's tint shows through instead.
    m_content->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
}

// Everything in the column is made again, so label, card and button pointers taken from the
// accessors before this call must not be used after it.
void PlannerColumn::setDay(const QString &day, bool isToday, const QList<Account::DayTask> &tasks)
{
    // Compared before m_day is overwritten. On the first fill m_day is still empty, so a real day
    // counts as new.
    const bool sameDay = day == m_day;
    m_day = day;
    m_today = isToday;
    clearLayout(m_layout);
    // The list is emptied along with the layout, so cards() does not hand out cards of the
    // previous fill.
    m_cards.clear();
    update();

    const QDate date = dateOf(m_model, day);
    const QLocale &locale = m_model.calendar().locale();
    const auto accentOr = [isToday](std::function<QColor()> other) {
        return isToday ? std::function<QColor()>([] { return Palette::accent(); }) : other;
    };

    auto *header = new QVBoxLayout;
    header->setContentsMargins(0, 0, 0, 8);
    header->setSpacing(2);
    m_weekday = new TintLabel(DateTexts::shortWeekday(locale, date), accentOr([] { return Palette::secondary(); }), m_content);
    m_weekday->setObjectName(QStringLiteral("weekday"));
    header->addWidget(m_weekday);
    m_number = new TintLabel(locale.toString(date, QStringLiteral("d")), accentOr([] { return Palette::primary(); }),
                             m_content);
    m_number->setObjectName(QStringLiteral("number"));
    m_number->setFont(Fonts::equalDigits(semibold(Fonts::title())));
    header->addWidget(m_number);
    // A task without a duration counts as 30 minutes, and done tasks count too. Tasks of 45
    // minutes, no duration and 60 minutes give 45 + 30 + 60 = 135. The text "Free" depends on
    // there being no tasks, not on a sum of zero.
    qint64 minutes = 0;
    for (const Account::DayTask &t : tasks)
        minutes += t.task.duration_min.value_or(30);
    m_planned = new TintLabel(tasks.isEmpty() ? QStringLiteral("Free") : durationText(double(minutes)) + QStringLiteral(" planned"),
                              [] { return Palette::secondary(); }, m_content);
    m_planned->setObjectName(QStringLiteral("planned"));
    m_planned->setFont(Fonts::callout());
    header->addWidget(m_planned);
    m_layout->addLayout(header);

    for (const Account::DayTask &t : tasks) {
        auto *card = new PlannerCard(m_model, t, day, m_content);
        m_cards.append(card);
        m_layout->addWidget(card);
    }

    auto *add = new PlainSymbolButton(QStringLiteral("plus"), QStringLiteral("Add"), m_content);
    add->setObjectName(QStringLiteral("addOnDay"));
    add->setAccessibleName(QStringLiteral("Add a task on ") + DateTexts::weekdayDay(locale, date));
    // The date is set first, so it is already in the model when adding is switched on.
    connect(add, &QAbstractButton::clicked, this, [this, day] {
        m_model.setAddingDate(day);
        m_model.setAdding(true);
    });
    m_add = add;
    m_layout->addWidget(add, 0, Qt::AlignLeft);
    m_layout->addStretch(1);

    // A refill of the same day, say after a tick, leaves the scroll position alone; another day
    // starts at the top.
    if (!sameDay)
        m_scroll->verticalScrollBar()->setValue(0);
}

// The tint shows behind the cards because the scroll area, its viewport and its content do not
// fill their backgrounds.
void PlannerColumn::paintEvent(QPaintEvent *)
{
    if (!m_today)
        return;
    QPainter p(this);
    p.fillRect(rect(), withOpacity(Palette::accent(), 0.06));
}

// --- PlannerView ------------------------------------------------------------------------------

PlannerView::PlannerView(Model &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_store(*model.account())
{
    setObjectName(QStringLiteral("planner"));
    m_header = new ScreenHeader(this);
    m_header->setTitle(QStringLiteral("Planner"));
    m_addTask = m_header->addAction(QStringLiteral("Add Task"), QStringLiteral("plus"), QStringLiteral("Add a task (Ctrl+N)"));
    m_earlier = m_header->addAction(QStringLiteral("Earlier Week"), QStringLiteral("chevron.left"));
    m_todayAction = m_header->addAction(QStringLiteral("Today"), QString());
    m_later = m_header->addAction(QStringLiteral("Later Week"), QStringLiteral("chevron.right"));
    // Clears any day left in the model by a column's add button, so this action starts without
    // one.
    connect(m_addTask, &QAction::triggered, this, [this] {
        m_model.setAddingDate(std::nullopt);
        m_model.setAdding(true);
    });
    connect(m_earlier, &QAction::triggered, this, [this] { setOffset(m_offset - 1); });
    connect(m_todayAction, &QAction::triggered, this, [this] { setOffset(0); });
    connect(m_later, &QAction::triggered, this, [this] { setOffset(m_offset + 1); });

    // The row is in no layout of the view: place() sets its geometry by hand, which lets it slide
    // sideways.
    m_row = new QWidget(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Seven columns with six hairlines between them. Only columns go into m_columns, so index i is
    // the day i days after the first. They are kept for the view's life and refilled.
    for (int i = 0; i < 7; ++i) {
        if (i > 0)
            row->addWidget(new Hairline(Qt::Vertical, m_row));
        auto *column = new PlannerColumn(model, m_row);
        m_columns.append(column);
        row->addWidget(column, 1);
    }

    connect(&m_store, &AccountStore::dataChanged, this, &PlannerView::rebuild);
    rebuild();
}

// An unchanged offset neither rebuilds nor animates. The slide depends on the direction alone:
// going from week 3 to 0 gives step -1, so the row starts at -36 and glides to 0, just as from
// week 1.
void PlannerView::setOffset(int offset)
{
    if (offset == m_offset)
        return;
    const int step = offset > m_offset ? 1 : -1;
    m_offset = offset;
    rebuild();
    // The new week glides in from the side it lies on.
    Motion::animate(this, 36.0 * step, 0.0, Spring{0.5, 0.85}, [this](double x) {
        m_slide = x;
        place();
    });
}

// Today is read afresh at each call, so a rebuild after midnight moves the week along. With today
// the 8th and offset 1, the first day is the 15th and the last, six days on, the 21st; offset -1
// gives the 1st to the 7th. The offset is widened before multiplying, so the product cannot
// overflow an int.
void PlannerView::rebuild()
{
    m_todayText = todayOf(m_model);
    const QString first = Account::Day::add(m_todayText, 7 * qint64(m_offset));
    const Account::AccountData &data = m_store.data();
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString day = Account::Day::add(first, i);
        m_columns[i]->setDay(day, day == m_todayText, Account::tasks(day, data));
    }
    const QLocale &locale = m_model.calendar().locale();
    m_header->setSubtitle(DateTexts::dayMonth(locale, dateOf(m_model, first)) + QStringLiteral(" to ")
                          + DateTexts::dayMonth(locale, dateOf(m_model, Account::Day::add(first, 6))));
    m_todayAction->setEnabled(m_offset != 0);
}

// Uses the current m_slide, so a resize during the glide keeps the row's shift.
void PlannerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void PlannerView::place() { m_row->setGeometry(rect().translated(qRound(m_slide), 0)); }

} // namespace Plenwick
