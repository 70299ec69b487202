/*
 * Builds two panes once, the details of a selected block and the overview of the day, and from
 * then on only switches between them and refills them. Selection comes in through setSelected()
 * and changes of the model through modelChanged(); both lead to refresh(), which looks the block
 * up again by id and sets visibility, texts and app rows. Changes that arrive while the pane is
 * deliberately hidden are only noted, and showEvent() catches up. The query methods at the end
 * read the widgets' own state, so they report what the last refresh() left there.
 */
#include "app/today/DayInspector.h"

#include "app/look/Controls.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/AppRow.h"
#include "app/shared/SampleRings.h"
#include "app/shared/ViewSupport.h"
#include "app/state/Model.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Plenwick {

namespace {

QLabel *headline(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setFont(Fonts::headline());
    return label;
}

// Its symbol follows the look.
QPushButton *pushButton(const QString &text, const QString &symbol, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFont(Fonts::body());
    b->setIconSize(QSize(14, 14));
    b->setIcon(Symbols::icon(symbol, &Palette::primary));
    return b;
}

// Installs the layout on the widget at once. No margins here, because the content column already
// supplies 16 px around both panes.
QVBoxLayout *stack(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    return layout;
}

} // namespace

DayInspector::DayInspector(Model &model, Platform::DesktopEntries &entries, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_entries(entries)
{
    setObjectName(QStringLiteral("dayInspector"));
    // The content takes the viewport's width, so long texts wrap; with the horizontal bar off
    // there is no sideways scrolling to reach anything wider.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);

    // Details of the selected block.
    m_details = new QWidget(content);
    auto *details = stack(m_details);
    auto *header = new QHBoxLayout;
    m_title = new CappedLabel(3, m_details);
    QFont title = Fonts::title3();
    title.setWeight(QFont::DemiBold);
    m_title->setFont(title);
    m_close = new QToolButton(m_details);
    m_close->setObjectName(QStringLiteral("inspectorClose"));
    m_close->setAutoRaise(true);
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setIconSize(QSize(14, 14));
    m_close->setIcon(Symbols::icon(QStringLiteral("xmark"), &Palette::primary));
    connect(m_close, &QToolButton::clicked, this, &DayInspector::closeRequested);
    // The title takes all the spare width, and the top alignment keeps the close button level with
    // its first line when it wraps.
    header->addWidget(m_title, 1);
    header->addWidget(m_close, 0, Qt::AlignTop);
    details->addLayout(header);
    m_time = new TintLabel(&Palette::secondary, m_details);
    // Equal digits: a moved block's time keeps its width, so it wraps (if at all) as before.
    m_time->setFont(Fonts::equalDigits(Fonts::detail()));
    m_time->setWordWrap(true);
    details->addWidget(m_time);
    details->addWidget(new Divider(m_details));
    // The buttons come before the list of apps, which changes as the block moves: they stay
    // under the pointer while the same block is shown, so a second press lands where the first did.
    m_moves = new QWidget(m_details);
    auto *moves = new QHBoxLayout(m_moves);
    moves->setContentsMargins(0, 0, 0, 0);
    m_earlier = pushButton(QStringLiteral("Earlier"), QStringLiteral("arrow.up"), m_moves);
    m_later = pushButton(QStringLiteral("Later"), QStringLiteral("arrow.down"), m_moves);
    moves->addWidget(m_earlier);
    moves->addWidget(m_later);
    moves->addStretch(1);
    details->addWidget(m_moves);
    // Made without a text: refresh() sets it from the block's state whenever a block is shown.
    m_done = pushButton(QString(), QStringLiteral("checkmark"), m_details);
    m_edit = pushButton(QStringLiteral("Edit Task"), QStringLiteral("pencil"), m_details);
    details->addWidget(m_done, 0, Qt::AlignLeft);
    details->addWidget(m_edit, 0, Qt::AlignLeft);
    details->addWidget(new Divider(m_details));
    m_sentence = new TintLabel(&Palette::secondary, m_details);
    m_sentence->setWordWrap(true);
    details->addWidget(m_sentence);
    m_detailApps = new QVBoxLayout;
    m_detailApps->setSpacing(14);
    details->addLayout(m_detailApps);
    // Wraps an action so that the block is looked up at each press, not when connected. A second
    // press therefore passes the block as the plan then holds it, and a press after the block has
    // left the plan does nothing. The action gets a copy, which stays valid while the model
    // changes its plan.
    const auto withBlock = [this](auto act) {
        return [this, act] {
            if (const auto block = shownBlock())
                act(*block);
        };
    };
    connect(m_earlier, &QPushButton::clicked, this, withBlock([this](const PlanBlock &b) { m_model.move(b, -15); }));
    connect(m_later, &QPushButton::clicked, this, withBlock([this](const PlanBlock &b) { m_model.move(b, 15); }));
    connect(m_done, &QPushButton::clicked, this, withBlock([this](const PlanBlock &b) { m_model.toggleDone(b); }));
    connect(m_edit, &QPushButton::clicked, this, withBlock([this](const PlanBlock &b) { m_model.editTask(b.id); }));
    column->addWidget(m_details);

    // Overview of the day.
    m_overview = new QWidget(content);
    auto *overview = stack(m_overview);
    m_habits = new QWidget(m_overview);
    auto *habits = stack(m_habits);
    habits->addWidget(headline(QStringLiteral("Habits"), m_habits));
    m_rings = new SampleRings(model, true, m_habits);
    habits->addWidget(m_rings);
    habits->addWidget(new Divider(m_habits));
    overview->addWidget(m_habits);
    overview->addWidget(headline(QStringLiteral("Apps today"), m_overview));
    m_overviewApps = new QVBoxLayout;
    m_overviewApps->setSpacing(14);
    overview->addLayout(m_overviewApps);
    overview->addWidget(new Divider(m_overview));
    auto *prompt = new TintLabel(QStringLiteral("Click any task to see where its time went."), &Palette::secondary, m_overview);
    prompt->setFont(Fonts::callout());
    prompt->setWordWrap(true);
    overview->addWidget(prompt);
    column->addWidget(m_overview);
    // Takes the leftover height, so whichever pane shows stays at the top.
    column->addStretch(1);
    // The scroll area takes ownership of the content, which was made without a parent. Qt wants
    // the content's layout in place before this call.
    setWidget(content);

    connect(&model, &Model::planChanged, this, &DayInspector::modelChanged);
    connect(&model, &Model::tasksChanged, this, &DayInspector::modelChanged);
    connect(&model, &Model::liveChanged, this, &DayInspector::modelChanged);
    connect(&model, &Model::sourcesChanged, this, &DayInspector::modelChanged);
    // Fills the panes for the first time; m_stale starts false, so showEvent() would not do it.
    refresh();
}

void DayInspector::modelChanged()
{
    // A widget that was never shown also counts as hidden, so the second test is needed: only
    // after an explicit show or hide does a hidden pane wait. Before that, and when merely a
    // parent is hidden, changes are applied at once.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        m_stale = true;
        return;
    }
    refresh();
}

void DayInspector::showEvent(QShowEvent *event)
{
    if (m_stale)
        refresh();
    QScrollArea::showEvent(event);
}

// Unlike modelChanged() this refreshes even while hidden, so the query methods answer for the new
// selection straight away.
void DayInspector::setSelected(const std::optional<QUuid> &selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    refresh();
}

// Returns a copy. A selected id that is not in the plan gives nothing but stays in m_selected, so
// the details return if a block with that id does.
std::optional<PlanBlock> DayInspector::shownBlock() const
{
    if (!m_selected)
        return std::nullopt;
    for (const PlanBlock &b : m_model.plan()) {
        if (b.id == *m_selected)
            return b;
    }
    return std::nullopt;
}

// The rows must match what the layout holds, in order. Going from A 10, B 5 to A 12, B 5 updates
// two rows in place; B 13, A 12 rebuilds both, since the order differs. The icon size matters only
// for new rows.
void DayInspector::fillApps(QVBoxLayout *layout, QList<AppRow *> &rows, const QList<QPair<TrackedApp, double>> &apps,
                            int iconSize)
{
    // The same applications in the same order keep their rows; only the minutes change.
    bool same = rows.size() == apps.size();
    // The sizes are compared first, so apps[i] is in range; the loop ends at the first difference.
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = rows[i]->app() == apps[i].first;
    if (same) {
        for (qsizetype i = 0; i < rows.size(); ++i)
            rows[i]->setMinutes(apps[i].second);
        return;
    }
    // Deleting a widget also takes it out of its layout. The list must be cleared next, as its
    // pointers are now dangling.
    qDeleteAll(rows);
    rows.clear();
    for (const auto &[app, minutes] : apps) {
        // For a nested layout parentWidget() is the widget of the outermost one, so the layout
        // must already have been added to its pane.
        auto *row = new AppRow(app, minutes, iconSize, m_entries, layout->parentWidget());
        layout->addWidget(row);
        rows.append(row);
    }
}

void DayInspector::refresh()
{
    // Cleared on every path, so a selection made while hidden also spares the next show a second
    // refresh.
    m_stale = false;
    const std::optional<PlanBlock> block = shownBlock();
    const bool signedIn = isSignedIn(m_model);
    m_details->setVisible(block.has_value());
    m_overview->setVisible(!block);
    if (!block) {
        m_habits->setVisible(!signedIn);
        // A block made up here from 0 to 1440, that is 24 x 60 minutes, puts the whole day through
        // the same query as a single block.
        fillApps(m_overviewApps, m_overviewRows,
                 m_model.apps(PlanBlock{QUuid(), QString(), 0, 1440, QString(), false}), 22);
        return;
    }
    m_title->setText(block->title);
    QString time = clockText(block->start) + QStringLiteral(" to ") + clockText(block->end);
    if (!block->project.isEmpty())
        time += QStringLiteral(" \u00B7 ") + block->project;
    m_time->setText(time);
    const auto apps = m_model.apps(*block);
    if (apps.isEmpty()) {
        // A block that starts exactly now counts as started: at minute 600, one from 615 reads
        // "Not started yet." and one from 600 the other sentence.
        const bool later = block->start > m_model.nowMinute(m_model.clock().now());
        m_sentence->setText(later ? QStringLiteral("Not started yet.") : QStringLiteral("You were away from your computer."));
    } else {
        m_sentence->clear();
    }
    // Hidden, not just emptied, so that the label and its spacing leave no gap above the rows.
    m_sentence->setVisible(apps.isEmpty());
    fillApps(m_detailApps, m_detailRows, apps, 24);
    m_moves->setVisible(m_model.canMove(*block));
    m_done->setVisible(!block->isBreak);
    // The label names what a press will do, since the press toggles the state.
    m_done->setText(m_model.isDone(block) ? QStringLiteral("Reopen") : QStringLiteral("Mark Done"));
    m_edit->setVisible(signedIn);
}

// isHidden() reads the flag set by refresh(), so the answer holds even while the inspector itself
// is not on screen; isVisible() would be false then.
bool DayInspector::showsOverview() const { return m_details->isHidden(); }
// With the overview showing, this and timeText() still return the last block's text, because
// refresh() leaves the details untouched.
QString DayInspector::titleText() const { return m_title->text(); }
QString DayInspector::timeText() const { return m_time->text(); }
QString DayInspector::sentence() const { return m_sentence->isHidden() ? QString() : m_sentence->text(); }
// The pointers last only until a refresh rebuilds the rows.
QList<AppRow *> DayInspector::appRows() const { return showsOverview() ? m_overviewRows : m_detailRows; }
// Both tests are needed: m_habits keeps its own flag while the overview around it is hidden.
bool DayInspector::showsRings() const { return showsOverview() && !m_habits->isHidden(); }

QStringList DayInspector::buttonTexts() const
{
    QStringList texts;
    if (showsOverview())
        return texts;
    // The two buttons are shown and hidden together through their container, so its flag stands
    // for both.
    if (!m_moves->isHidden())
        texts << m_earlier->text() << m_later->text();
    for (const QPushButton *b : {m_done, m_edit}) {
        if (!b->isHidden())
            texts << b->text();
    }
    return texts;
}

// Matches the current text exactly: m_done answers to "Mark Done" or "Reopen", whichever refresh()
// set last. Null when nothing matches or the overview shows.
QPushButton *DayInspector::button(const QString &text) const
{
    for (QPushButton *b : {m_earlier, m_later, m_done, m_edit}) {
        if (b->text() == text && !b->isHidden() && !showsOverview())
            return b;
    }
    return nullptr;
}

} // namespace Plenwick
