/*
 * Builds a page of cards inside a splitter and keeps it in step with the model. Plan and task
 * changes rebuild the rows, matched by id so that known rows are kept, while sign-in and load
 * changes choose the toolbar actions and whether the page or a loading state shows. A clock beat
 * reads the minute once and passes it to the now bar, the strip and the plan rows. Clicks on the
 * strip or a plan row meet in select(), which sets the shared selection and then opens the side
 * pane. That pane and the loading state are created on demand, so their pointers may be null and
 * are checked before use.
 */
#include "app/today/DayView.h"

#include "app/look/Card.h"
#include "app/look/DateTexts.h"
#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/NeedsAccount.h"
#include "app/shared/SecondClock.h"
#include "app/shared/TaskRow.h"
#include "app/shared/ViewSupport.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"
#include "app/today/DayInspector.h"
#include "app/today/DayStrip.h"
#include "app/today/NowBar.h"
#include "app/today/PlanRow.h"
#include "platform/Clock.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>

namespace Plenwick {

namespace {

constexpr int wideAbove = 860;  // page widths above this put the cards beside the tasks
constexpr int cardsWidth = 320;
constexpr int columnWidth = 1240;
// Distance from the card's edge to its texts, not to its rows: the rows' own outset is taken off
// it where the margins are set.
constexpr int cardPadding = 20;
constexpr int stripGutter = 92;

} // namespace

// The model is kept by reference and its account is dereferenced here, so the account must exist
// and both must outlive the view. The refresh calls at the end touch nearly every widget, which is
// why they come after the whole page is built.
DayView::DayView(Model &model, const Platform::Services &services, QWidget *parent)
    : QWidget(parent), m_model(model), m_store(*model.account()), m_entries(services.desktopEntries)
{
    setObjectName(QStringLiteral("dayView"));

    m_header = new ScreenHeader(this);
    m_search = m_header->addAction(QStringLiteral("Search"), QStringLiteral("magnifyingglass"),
                                   QStringLiteral("Search and commands (Ctrl+K)"));
    m_refresh = m_header->addAction(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"),
                                    QStringLiteral("Load the latest from your account"));
    m_add = m_header->addAction(QStringLiteral("Add Task"), QStringLiteral("plus"), QStringLiteral("Add a task (Ctrl+N)"));
    m_toggle = m_header->addAction(QStringLiteral("Details"), QStringLiteral("sidebar.trailing"),
                                   QStringLiteral("Show or hide details"));
    connect(m_search, &QAction::triggered, this, [this] { m_model.setSearching(true); });
    connect(m_refresh, &QAction::triggered, this, [this] { m_store.load(); });
    connect(m_add, &QAction::triggered, this, [this] {
        m_model.setAddingDate(std::nullopt);
        m_model.setAdding(true);
    });
    connect(m_toggle, &QAction::triggered, this, [this] { setDetails(!m_details); });

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    outer->addWidget(m_split);

    // The page area: the loading state, or the scrolling column of cards.
    m_stack = new QStackedWidget(m_split);
    // The stack is watched rather than the view, because its width also changes when the side pane
    // opens or the splitter handle moves.
    m_stack->installEventFilter(this);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("dayPage"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is there at any content height keeps the page width steady while rows come and
    // go.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    auto *columnWidget = new QWidget(content);
    columnWidget->setObjectName(QStringLiteral("dayColumn"));
    // The column has the only stretch factor, so it takes the width up to its maximum and the two
    // spacers share what is left. In a viewport of 1440 px the column gets 1240 and each side 100.
    columnWidget->setMaximumWidth(columnWidth);
    centring->addStretch(0);
    centring->addWidget(columnWidget, 1);
    centring->addStretch(0);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    m_nowBar = new NowBar(model, columnWidget);
    column->addWidget(m_nowBar);
    m_strip = new DayStrip(model, stripGutter, columnWidget);
    connect(m_strip, &DayStrip::open, this, &DayView::select);
    column->addWidget(m_strip);

    auto *lower = new QWidget(columnWidget);
    m_lower = new QBoxLayout(QBoxLayout::TopToBottom, lower);
    m_lower->setContentsMargins(0, 0, 0, 0);
    m_lower->setSpacing(18);
    column->addWidget(lower);
    column->addStretch(1);

    // The tasks card. Plan rows tint 10 px past the content and task rows 6 px, so the card's own
    // side padding is the rows' and the texts make up the rest.
    auto *card = new Card(lower, 18);
    card->setObjectName(QStringLiteral("tasksCard"));
    m_tasksCard = card;
    auto *tasks = new QVBoxLayout(card);
    // With a row outset of 10 this is 20 - 10 = 10. Labels that are not rows add the outset again
    // as their own margin, so their texts also start 20 px from the card's edge.
    const int side = cardPadding - PlanRow::outset;
    tasks->setContentsMargins(side, cardPadding, side, cardPadding);
    tasks->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(PlanRow::outset, 0, PlanRow::outset, 6);
    auto *title = plainLabel(QStringLiteral("Today's tasks"), card);
    title->setFont(Fonts::sized(18, QFont::DemiBold));
    header->addWidget(title, 0, Qt::AlignBottom);
    header->addStretch(1);
    m_count = new TintLabel(&Palette::secondary, card);
    m_count->setFont(Fonts::equalDigits(Fonts::detail()));
    header->addWidget(m_count, 0, Qt::AlignBottom);
    tasks->addLayout(header);
    auto *empty = new TintLabel(QStringLiteral("Nothing planned today."), &Palette::secondary, card);
    empty->setContentsMargins(PlanRow::outset, 12, PlanRow::outset, 12);
    m_empty = empty;
    tasks->addWidget(m_empty);
    m_planList = new PlanList(card);
    tasks->addWidget(m_planList);
    auto *noSetTime = new TintLabel(QStringLiteral("No set time"), &Palette::secondary, card);
    noSetTime->setContentsMargins(PlanRow::outset, 14, PlanRow::outset, 4);
    m_noSetTime = noSetTime;
    tasks->addWidget(m_noSetTime);
    // With outsets of 10 for plan rows and 6 for task rows, the margins come to 10 + 6 - 6 = 10 on
    // the left and 10 - 6 = 4 on the right.
    m_unplacedLayout = new QVBoxLayout;
    // 6 px in at the leading side; each row's highlight reaches 6 px out on both.
    m_unplacedLayout->setContentsMargins(PlanRow::outset + 6 - TaskRow::outset, 0, PlanRow::outset - TaskRow::outset, 0);
    m_unplacedLayout->setSpacing(4);
    tasks->addLayout(m_unplacedLayout);
    // Top alignment keeps the card at its own height when it stands beside a taller slot; the
    // stretch of 1 gives it the width the slot leaves.
    m_lower->addWidget(card, 1, Qt::AlignTop);

    // The slot for today's cards.
    m_slot = new QWidget(lower);
    m_slot->setObjectName(QStringLiteral("cardsSlot"));
    m_slotLayout = new QVBoxLayout(m_slot);
    m_slotLayout->setContentsMargins(0, 0, 0, 0);
    m_lower->addWidget(m_slot, 0, Qt::AlignTop);
    m_scroll->setWidget(content);

    // The inspector pane is made when first shown (or asked for).
    m_split->addWidget(m_stack);
    m_split->setStretchFactor(0, 1);

    // Both signals lead to the full row refresh, because whether a task counts as having no set
    // time depends on the plan as well as on the tasks.
    connect(&model, &Model::planChanged, this, &DayView::refreshRows);
    connect(&model, &Model::tasksChanged, this, &DayView::refreshRows);
    connect(&m_store, &AccountStore::emailChanged, this, &DayView::refreshMode);
    connect(&m_store, &AccountStore::loadedAtChanged, this, &DayView::refreshMode);

    m_clock = new SecondClock(model.tracker(), this);
    connect(m_clock, &SecondClock::beat, this, &DayView::tick);

    // Starts narrow, matching the initial m_wide; the event filter acts on later changes only.
    setWide(false);
    refreshMode();
    // The minute is read before the rows are made, since refreshRows() hands m_now to new rows.
    tick();
    refreshRows();
}

DayView::~DayView() = default;

bool DayView::signedIn() const { return isSignedIn(m_model); }

// The minute is read once per beat, so the cards agree on it even when a beat falls on the edge of
// a block. The header is asked too, because a beat is what notices that midnight has passed.
void DayView::tick()
{
    m_now = m_model.nowMinute(m_model.clock().now());
    m_nowBar->setNow(m_now);
    m_strip->setNow(m_now);
    for (PlanRow *row : m_planList->rows())
        row->setNow(m_now);
    refreshHeader();
}

void DayView::refreshHeader()
{
    if (signedIn()) {
        const QDate today = m_model.calendar().date(m_model.clock().now());
        // The title is the date: made again when the day turns (or the sign-in changes).
        if (m_titleDate == today)
            return;
        m_titleDate = today;
        m_header->setTitle(DateTexts::weekdayDayMonth(m_model.calendar().locale(), today));
        m_header->setSubtitle(QStringLiteral("Your account"));
    } else {
        // Forgetting the date makes the next signed-in refresh write the title, even on the same
        // day.
        m_titleDate.reset();
        m_header->setTitle(QStringLiteral("Monday, 21 December"));
        m_header->setSubtitle(QStringLiteral("Sample data"));
    }
}

void DayView::refreshMode()
{
    const bool in = signedIn();
    // Without this, refreshHeader() would return early whenever the date is unchanged.
    m_titleDate.reset();
    QList<QAction *> actions{m_search};
    if (in)
        actions << m_refresh;
    actions << m_add << m_toggle;
    // The header's actions are replaced only when the set differs, as when Refresh comes or goes
    // with the sign-in.
    if (actions != m_header->actions())
        m_header->setActions(actions);
    refreshHeader();
    // Someone signed in waits until a first load time exists; signed out, the page shows at once
    // with its sample title.
    const bool waiting = in && !m_store.loadedAt();
    // The loading state is made the first time it shows.
    if (waiting && !m_waiting) {
        m_waiting = new Waiting(m_model, m_stack);
        // Inserting at 0 moves the page to index 1, so the current page is chosen by widget below,
        // never by index.
        m_stack->insertWidget(0, m_waiting);
    }
    m_stack->setCurrentWidget(waiting ? static_cast<QWidget *>(m_waiting) : m_scroll);
}

void DayView::refreshRows()
{
    QList<PlanBlock> sorted = m_model.plan();
    // Sorts a copy, leaving the model's order alone. Being stable, it keeps blocks with the same
    // start in plan order, so their rows do not swap between refreshes.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PlanBlock &a, const PlanBlock &b) { return a.start < b.start; });
    const auto plan = matchById(
        m_planList->rows(), sorted, [](const PlanRow *row) { return row->block().id; },
        [this](const PlanBlock &block) {
            auto *row = new PlanRow(m_model, block, m_planList);
            // Connected where the row is made, not where it is updated, so a kept row does not
            // gain another connection at each refresh.
            connect(row, &PlanRow::open, this, [this, row] { select(row->block().id); });
            return row;
        },
        [](PlanRow *row, const PlanBlock &block) { row->setBlock(block); });
    // New rows know neither the minute nor the selection, so both are given again to the whole
    // list.
    for (PlanRow *row : plan.rows) {
        row->setNow(m_now);
        row->setSelected(m_selected && row->block().id == *m_selected);
    }
    m_planList->setRows(plan.rows);
    dropLater(plan.gone);

    // Tasks with neither a block of their id nor one of their title have no set time.
    QList<TaskItem> unplaced;
    for (const TaskItem &task : m_model.tasks()) {
        // A title match is enough: a block titled "Lunch" places any task titled "Lunch", whatever
        // its id.
        const bool placed = std::any_of(m_model.plan().cbegin(), m_model.plan().cend(), [&](const PlanBlock &b) {
            return b.id == task.id || b.title == task.title;
        });
        if (!placed)
            unplaced.append(task);
    }
    const auto rows = matchById(
        m_unplaced, unplaced, [](const TaskRow *row) { return row->task().id; },
        [this](const TaskItem &task) { return new TaskRow(m_model, task, m_tasksCard); },
        [](TaskRow *row, const TaskItem &task) { row->setTask(task); });
    dropLater(rows.gone);
    // Taking each row out and putting it back at its index sorts the layout from the top. Going
    // from A, B to B, A, the first step lifts B to 0 and the second finds A already at 1.
    for (qsizetype i = 0; i < rows.rows.size(); ++i) {
        m_unplacedLayout->removeWidget(rows.rows[i]);
        m_unplacedLayout->insertWidget(int(i), rows.rows[i]);
        rows.rows[i]->show();
    }
    m_unplaced = rows.rows;
    m_noSetTime->setVisible(!m_unplaced.isEmpty());
    // Needs both lists empty: a day with tasks but no blocks shows them under "No set time"
    // instead.
    m_empty->setVisible(m_model.tasks().isEmpty() && m_model.plan().isEmpty());
    refreshCount();
}

// Counts the model's whole task list, placed or not, so the total can be larger than the rows
// under "No set time". Plan blocks without a task are not counted.
void DayView::refreshCount()
{
    const QList<TaskItem> &tasks = m_model.tasks();
    const auto done = std::count_if(tasks.cbegin(), tasks.cend(), [](const TaskItem &t) { return t.done; });
    m_count->setText(QString::number(done) + QStringLiteral(" of ") + QString::number(tasks.size()) + QStringLiteral(" done"));
    m_count->setVisible(!tasks.isEmpty());
}

// The one place where the selection changes, which keeps rows, strip and pane on the same id. A
// pane not made yet is skipped and gets the selection from makeInspector(). The signal comes last,
// so listeners find the parts already updated.
void DayView::setSelected(const std::optional<QUuid> &selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    for (PlanRow *row : m_planList->rows())
        row->setSelected(selected && row->block().id == *selected);
    m_strip->setSelected(selected);
    if (m_inspector)
        m_inspector->setSelected(selected);
    emit selectedChanged();
}

// Closing details that are already closed returns before inspector() is called, so it does not
// create the pane.
void DayView::setDetails(bool details)
{
    if (details == m_details)
        return;
    m_details = details;
    inspector()->setVisible(details);
    if (details && !m_paneSized) {
        // The pane opens at 280 px the first time; later the user's width is kept.
        m_paneSized = true;
        const int total = m_split->width();
        // In a splitter 1200 px wide with a 1 px handle, the page gets 1200 - 280 - 1 = 919. The
        // lower bound of 0 covers a splitter narrower than pane and handle together.
        m_split->setSizes({std::max(0, total - 280 - m_split->handleWidth()), 280});
    }
}

void DayView::select(const QUuid &id)
{
    // Selecting first means a pane created by the next call already starts on this block.
    setSelected(id);
    setDetails(true);
}

// The view owns the widget: the previous one is deleted at once, and its layout drops it by
// itself. Giving the same widget again must return early, or it would be deleted and then used.
// Callers must not keep a pointer to a replaced widget.
void DayView::setCards(QWidget *cards)
{
    if (cards == m_cards)
        return;
    delete m_cards;
    m_cards = cards;
    if (cards) {
        m_slotLayout->addWidget(cards);
        cards->show();
    }
}

void DayView::setWide(bool wide)
{
    m_wide = wide;
    m_lower->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_slot->setFixedWidth(cardsWidth);
    } else {
        // A fixed width sets both the minimum and the maximum, so both have to be lifted or the
        // slot would stay 320 px wide below the tasks.
        m_slot->setMinimumWidth(0);
        m_slot->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

bool DayView::eventFilter(QObject *watched, QEvent *event)
{
    // Wide or not is decided again at every size of the page area.
    if (watched == m_stack && event->type() == QEvent::Resize) {
        // Exactly 860 is still narrow and 861 is wide. Opening a 280 px pane in a view 1100 px
        // wide leaves 819, so the cards move below the tasks.
        const bool wide = m_stack->width() > wideAbove;
        if (wide != m_wide)
            setWide(wide);
    }
    return QWidget::eventFilter(watched, event);
}

DayInspector *DayView::inspector() const
{
    // Made on first use: hidden until the details are shown, which most starts never do.
    if (!m_inspector)
        const_cast<DayView *>(this)->makeInspector();
    return m_inspector;
}

void DayView::makeInspector()
{
    m_inspector = new DayInspector(m_model, m_entries, m_split);
    m_inspector->setMinimumWidth(250);
    m_inspector->setMaximumWidth(340);
    // Hidden before it joins the splitter, so that creating the pane through a getter does not
    // make it appear; setDetails() shows it.
    m_inspector->hide();
    m_inspector->setSelected(m_selected);
    // A close request clears the selection but leaves m_details and the pane's visibility as they
    // are.
    connect(m_inspector, &DayInspector::closeRequested, this, [this] { setSelected(std::nullopt); });
    m_split->addWidget(m_inspector);
    // The pane is index 1 because the stack was added first. With a factor of 0 here and 1 there,
    // resizing the window goes to the page and the pane keeps its width.
    m_split->setStretchFactor(1, 0);
}

// Merely asking for the pane creates it, still hidden.
QWidget *DayView::inspectorPane() const { return inspector(); }
QList<PlanRow *> DayView::planRows() const { return m_planList->rows(); }
// isHidden() reports what was set on the label itself, so this and the getters below also answer
// for a view that is not on screen.
QString DayView::countText() const { return m_count->isHidden() ? QString() : m_count->text(); }
bool DayView::showsEmptyText() const { return !m_empty->isHidden(); }
bool DayView::showsNoSetTime() const { return !m_noSetTime->isHidden(); }
// Before the first wait m_waiting is null while the stack has a current page, so this is false.
bool DayView::isWaiting() const { return m_stack->currentWidget() == m_waiting; }
QWidget *DayView::page() const { return m_scroll; }

} // namespace Plenwick
