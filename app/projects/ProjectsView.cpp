/*
 * Shows the account's projects as a column of clickable rows with the chosen project's details
 * beside it. Every dataChanged signal from the store and every pick goes through rebuild(), which
 * replaces the rows and then has fillDetail() lay out the one shown. Which project that is gets
 * worked out anew from the last pick and the current data, so a pick that no longer exists gives
 * way to the first project. With no projects the whole split is hidden and a placeholder stands
 * in. Pointers to rows and item lines hold only until the next rebuild.
 */
#include "app/projects/ProjectsView.h"

#include "app/look/Card.h"
#include "app/look/ContentUnavailable.h"
#include "app/look/DateTexts.h"
#include "app/look/Fonts.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <mutex>

namespace Plenwick {

namespace {

// Both are widths in pixels: the list column is fixed at the first, while the second is only an
// upper limit, so the detail shrinks with the window.
constexpr int listWidth = 280;
constexpr int detailWidth = 860;

// The shown project's row speaks as the selected one.
class ProjectRowAccessible : public QAccessibleWidget {
public:
    explicit ProjectRowAccessible(ProjectListRow *row) : QAccessibleWidget(row, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        // The cast holds because projectsFactory() makes this interface only after qobject_cast
        // has found a ProjectListRow.
        const auto *row = static_cast<const ProjectListRow *>(widget());
        // The row never sets its own button text, so name and count come from its getters; other
        // kinds of text fall through to the base class.
        if (t == QAccessible::Name)
            return row->name();
        if (t == QAccessible::Description)
            return row->countText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        // Starting from the base state keeps flags such as focus and disabled. isShown() is fixed
        // when the row is made, so a change of selection reaches assistive tools through new rows.
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = static_cast<const ProjectListRow *>(widget())->isShown();
        return s;
    }
    // Press is the one action offered, and doAction() ignores other names.
    QStringList actionNames() const override { return QStringList{pressAction()}; }
    void doAction(const QString &name) override
    {
        // click() emits clicked, so a press from a screen reader takes the same path to pick() as
        // the mouse.
        if (name == pressAction())
            static_cast<ProjectListRow *>(widget())->click();
    }
};

// Qt may ask a factory about other objects too. The real type decides here, and a null result
// leaves the object to the other factories.
QAccessibleInterface *projectsFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<ProjectListRow *>(object))
        return new ProjectRowAccessible(row);
    return nullptr;
}

// Parts have no test of their own: whatever is not exactly "milestone" counts as a part, both in
// the list's counts and in the detail.
bool isMilestone(const Account::ProjectItemRow &item) { return item.kind == QLatin1String("milestone"); }
bool isDone(const Account::ProjectItemRow &item) { return item.status == QLatin1String("done"); }
// A missing status and "not_confirmed" mean the same to the reader. Where this returns false the
// optional holds a value, which callers rely on when they dereference it.
bool hasNoStatus(const std::optional<QString> &status) { return !status || *status == QLatin1String("not_confirmed"); }

QString partsDoneText(qint64 done, qint64 total)
{
    return QStringLiteral("%1 of %2 parts done").arg(done).arg(total);
}

// Hands out a function instead of a colour, so the palette is read at each call and not once when
// the widget is built.
std::function<QColor()> secondary() { return [] { return Palette::secondary(); }; }

TintLabel *textLabel(const QString &text, QFont font, std::function<QColor()> color, QWidget *parent)
{
    auto *label = new TintLabel(text, std::move(color), parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString readableStatus(const QString &status)
{
    QString text = status;
    // Works on a copy and raises only the first letter; the others keep their case, so "on_hold"
    // gives "On hold" but "IN_REVIEW" gives "IN REVIEW".
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    // An empty text has no first character to index.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// --- ProjectListRow ---------------------------------------------------------------------------

ProjectListRow::ProjectListRow(const Account::ProjectRow &project, qint64 done, qint64 total, bool shown, QWidget *parent)
    : QAbstractButton(parent)
    , m_id(project.id)
    , m_name(project.name)
    , m_shown(shown)
    , m_tint(shown ? 1 : 0)
    , m_count(total > 0 ? partsDoneText(done, total) : QStringLiteral("No parts listed yet"))
    , m_bar(total > 0)
{
    // The factory serves the whole process, so the first row installs it and the rows of later
    // rebuilds skip the step.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(projectsFactory); });

    setObjectName(QStringLiteral("projectRow"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // QAbstractButton brings no size hint of its own; this layout of labels gives the row its
    // height. The labels also draw the text, which leaves only tint and focus ring to
    // paintEvent().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(5);
    auto *name = new QLabel(project.name, this);
    // QLabel guesses at rich text by default, and a project name containing markup must appear as
    // it was typed.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setFont(Fonts::sized(16, QFont::DemiBold));
    column->addWidget(name);
    column->addWidget(textLabel(m_count, font(), secondary(), this));
    // With no parts there is no fraction to draw, so the label says so and the bar is left out.
    if (m_bar)
        column->addWidget(new ProgressCapsule(5, done, total, this));
}

// A row is built with its tint at 0 or 1, and only pick() moves it through the values between. A
// rebuild caused by new data therefore shows the tint at once, without a glide.
void ProjectListRow::setTint(double amount)
{
    m_tint = amount;
    update();
}

void ProjectListRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_tint > 0) {
        p.setPen(Qt::NoPen);
        // The clamp keeps the opacity at 0.14 or less should an animation step go past 1.
        p.setBrush(withOpacity(Palette::accent(), 0.14 * std::clamp(m_tint, 0.0, 1.0)));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    if (showsFocus(this)) {
        p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        // The inset of 0.75 is half the pen's width of 1.5, so the whole stroke lies inside the
        // row and is not clipped at its edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    }
}

// --- ProjectItemLine --------------------------------------------------------------------------

ProjectItemLine::ProjectItemLine(const Account::ProjectItemRow &item, const QString &trailing, QWidget *parent)
    : QWidget(parent), m_title(item.title), m_trailing(trailing), m_done(isDone(item))
{
    setObjectName(QStringLiteral("projectItem"));
    // Done is tested first, so a finished milestone shows the check mark and not the flag.
    m_symbol = m_done ? QStringLiteral("checkmark.circle.fill") : isMilestone(item) ? QStringLiteral("flag") : QStringLiteral("circle");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 9, 0, 9);
    row->setSpacing(12);
    // The colour functions live on in child widgets, so they capture this copy by value and need
    // no access to the line itself.
    const bool done = m_done;
    row->addWidget(new SymbolView(m_symbol, 18, [done] { return done ? Palette::accent() : Palette::secondary(); }, this));
    QFont titleFont = font();
    titleFont.setStrikeOut(done);
    auto *title = textLabel(item.title, titleFont, [done] { return done ? Palette::secondary() : Palette::primary(); }, this);
    title->setObjectName(QStringLiteral("itemTitle"));
    // The stretch gives the title all the spare width, which puts the trailing text at the far
    // edge.
    row->addWidget(title, 1);
    auto *end = new TintLabel(trailing, secondary(), this);
    end->setObjectName(QStringLiteral("itemTrailing"));
    row->addWidget(end);
}

// --- ProjectsView -----------------------------------------------------------------------------

ProjectsView::ProjectsView(Model &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_store(*model.account())
{
    // m_store was bound by dereferencing model.account(), so the model must already have an
    // account when this view is made, and the store must outlive the view.
    setObjectName(QStringLiteral("projects"));
    auto *header = new ScreenHeader(this);
    header->setTitle(QStringLiteral("Projects"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_split = new QWidget(this);
    auto *split = new QHBoxLayout(m_split);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    const auto scroller = [this](QWidget *content) {
        auto *area = new QScrollArea(m_split);
        area->setFrameShape(QFrame::NoFrame);
        // The content follows the viewport's width, so long labels wrap. With the horizontal bar
        // switched off, wider content would be cut off.
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->viewport()->setAutoFillBackground(false);
        area->setWidget(content);
        // This has to come after setWidget(), which turns the content's background filling on.
        content->setAutoFillBackground(false);
        return area;
    };

    auto *list = new QWidget;
    // QScrollArea wants the content's layout in place before setWidget(), so it is built before
    // scroller() is called. The area then takes ownership of the widget, which is why it has no
    // parent here.
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(4);
    m_listScroll = scroller(list);
    m_listScroll->setFixedWidth(listWidth);
    split->addWidget(m_listScroll);

    // The detail is at most 860 wide, at the leading edge of the space beside the list.
    auto *holder = new QWidget;
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    m_detail = new QWidget(holder);
    m_detail->setObjectName(QStringLiteral("projectDetail"));
    m_detail->setMaximumWidth(detailWidth);
    m_detailLayout = new QVBoxLayout(m_detail);
    m_detailLayout->setContentsMargins(28, 28, 28, 28);
    m_detailLayout->setSpacing(24);
    // The detail has the only stretch factor and grows until its maximum; the empty stretch after
    // it takes the rest. In 1000 pixels the detail gets 860 and 140 stay blank.
    holderRow->addWidget(m_detail, 1, Qt::AlignTop);
    holderRow->addStretch(0);
    m_detailScroll = scroller(holder);
    split->addWidget(m_detailScroll, 1);
    outer->addWidget(m_split);

    connect(&m_store, &AccountStore::dataChanged, this, &ProjectsView::rebuild);
    // The first fill comes last because it needs the split and both layouts built above.
    rebuild();
}

void ProjectsView::pick(const QUuid &project)
{
    // The id is stored before rebuild(), because the reference may belong to the clicked row's
    // connection and that row is about to be replaced. Nothing below reads it again.
    m_picked = project;
    rebuild();
    for (ProjectListRow *row : m_rows) {
        if (row->isShown()) {
            // rebuild() made this row with its full tint, so it is set back to 0 before the glide
            // starts.
            row->setTint(0);
            Motion::animate(row, 0.0, 1.0, Spring{0.2, 0.85}, [row](double t) { row->setTint(t); });
        }
    }
}

// Looks the pick up in the current data at each call. With C picked and only A and B left, A is
// shown; m_picked stays, so C is shown again if it returns. The result is empty only when there
// are no projects.
std::optional<QUuid> ProjectsView::shownProject() const
{
    const QList<Account::ProjectRow> &projects = m_store.data().projects;
    if (projects.isEmpty())
        return std::nullopt;
    if (m_picked) {
        for (const Account::ProjectRow &p : projects) {
            if (p.id == *m_picked)
                return p.id;
        }
    }
    return projects.first().id;
}

void ProjectsView::rebuild()
{
    const Account::AccountData &data = m_store.data();
    clearLayout(m_list);
    // The list must be emptied together with the layout, since its pointers refer to the rows just
    // cleared.
    m_rows.clear();
    if (data.projects.isEmpty()) {
        clearLayout(m_detailLayout);
        m_parts.clear();
        m_milestones.clear();
        // Forgetting the project makes the next fillDetail() start at the top, even if the same
        // project comes back.
        m_detailShows.reset();
        m_split->hide();
        // The placeholder is made on first need and reused while further changes leave the list
        // empty.
        if (!m_empty) {
            m_empty = new ContentUnavailable(QStringLiteral("folder"), QStringLiteral("No projects yet"),
                                             QStringLiteral("Add them on your phone or laptop."), this);
            layout()->addWidget(m_empty);
        }
        m_empty->show();
        return;
    }
    if (m_empty) {
        layout()->removeWidget(m_empty);
        // Deletion waits for the event loop, so the placeholder leaves the layout first and the
        // pointer is cleared for the next empty list.
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    m_split->show();

    // The first project with the shown id is the one shown, also should an id come twice.
    const QUuid shown = *shownProject();
    // This will point into the store's own list, so the data must not change before fillDetail()
    // has used it.
    const Account::ProjectRow *shownRow = nullptr;
    for (const Account::ProjectRow &project : data.projects) {
        qint64 done = 0;
        qint64 total = 0;
        // Milestones stay out of both counts: one done part, one open part and a done milestone
        // give "1 of 2 parts done".
        for (const Account::ProjectItemRow &item : data.items) {
            if (item.project_id == project.id && !isMilestone(item)) {
                ++total;
                done += isDone(item) ? 1 : 0;
            }
        }
        const bool isShown = !shownRow && project.id == shown;
        if (isShown)
            shownRow = &project;
        auto *row = new ProjectListRow(project, done, total, isShown, m_listScroll->widget());
        // The click handler outlives this loop, so it keeps a copy of the id and no reference into
        // the store's data.
        const QUuid id = project.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { pick(id); });
        m_rows.append(row);
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
    // The pointer is set by now: shownProject() took its id from this same list, so one row has
    // matched.
    fillDetail(*shownRow);
}

void ProjectsView::fillDetail(const Account::ProjectRow &project)
{
    clearLayout(m_detailLayout);
    m_parts.clear();
    m_milestones.clear();
    // New data for the same project keeps the reader's scroll position; another project starts at
    // the top. An empty m_detailShows differs from every id.
    if (m_detailShows != project.id)
        m_detailScroll->verticalScrollBar()->setValue(0);
    m_detailShows = project.id;

    const Account::AccountData &data = m_store.data();
    const QLocale &locale = m_model.calendar().locale();
    QList<Account::ProjectItemRow> parts;
    QList<Account::ProjectItemRow> milestones;
    // Splits the project's items into copies, in the store's order. The counts below use the parts
    // alone and so agree with the row in the list.
    for (const Account::ProjectItemRow &item : data.items) {
        if (item.project_id != project.id)
            continue;
        (isMilestone(item) ? milestones : parts).append(item);
    }
    const qint64 total = parts.size();
    const qint64 done = std::count_if(parts.cbegin(), parts.cend(), isDone);

    // Name, status and objective.
    auto *head = new QVBoxLayout;
    // The layout has no parent until m_detailLayout adopts it below, so each label is given
    // m_detail as its parent directly.
    head->setSpacing(6);
    auto *name = new QLabel(project.name, m_detail);
    name->setObjectName(QStringLiteral("projectName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setFont(Fonts::sized(30, QFont::Bold));
    head->addWidget(name);
    const QString status = hasNoStatus(project.status) ? QStringLiteral("You haven't set a status for this project yet.")
                                                       : readableStatus(*project.status);
    auto *statusLabel = textLabel(status, Fonts::sized(15), secondary(), m_detail);
    statusLabel->setObjectName(QStringLiteral("projectStatus"));
    head->addWidget(statusLabel);
    // Missing and empty are treated alike, so an empty objective leaves no gap under the status.
    if (project.objective && !project.objective->isEmpty()) {
        head->addSpacing(4);
        auto *objective = textLabel(*project.objective, font(), [] { return Palette::primary(); }, m_detail);
        objective->setObjectName(QStringLiteral("objective"));
        head->addWidget(objective);
    }
    m_detailLayout->addLayout(head);

    // Progress.
    if (total > 0) {
        auto *card = new Card(m_detail, 18);
        card->setObjectName(QStringLiteral("progressCard"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(8);
        auto *count = new QLabel(partsDoneText(done, total), card);
        count->setFont(Fonts::equalDigits(Fonts::sized(18, QFont::DemiBold)));
        column->addWidget(count);
        column->addWidget(new ProgressCapsule(10, done, total, card));
        column->addWidget(textLabel(QStringLiteral("Each part you mark done moves this bar."), font(), secondary(), card));
        m_detailLayout->addWidget(card);
    }

    // Facts.
    QList<std::pair<QString, QString>> facts;
    if (project.next_action && !project.next_action->isEmpty())
        facts.append({QStringLiteral("Next action"), *project.next_action});
    if (project.blockers && !project.blockers->isEmpty())
        facts.append({QStringLiteral("Blocked by"), *project.blockers});
    if (project.deadline)
        facts.append({QStringLiteral("Deadline"), DateTexts::dayMonthYear(locale, dateOf(m_model, *project.deadline))});
    // Skipping the row when there are no facts avoids an empty entry with the layout's spacing
    // around it.
    if (!facts.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(40);
        for (const auto &[label, value] : facts) {
            auto *fact = new QVBoxLayout;
            fact->setSpacing(3);
            fact->addWidget(new TintLabel(label, secondary(), m_detail));
            auto *text = new QLabel(value, m_detail);
            text->setObjectName(QStringLiteral("fact:") + label);
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            text->setFont(Fonts::sized(15));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setCursor(Qt::IBeamCursor);
            // A short value keeps to one line; a long one wraps at a readable width.
            text->setMinimumWidth(std::min(text->fontMetrics().horizontalAdvance(value) + 2, 280));
            fact->addWidget(text);
            row->addLayout(fact, 0);
            // The alignment can be set only once the row contains the fact. Aligned at the top,
            // the labels stay level when one value wraps to more lines than another.
            row->setAlignment(fact, Qt::AlignTop);
        }
        row->addStretch(1);
        m_detailLayout->addLayout(row);
    }

    // Parts and milestones.
    const auto section = [&](const QString &title, const QList<Account::ProjectItemRow> &items, QList<ProjectItemLine *> &lines) {
        // Builds one card and records its lines in the list passed in, which parts() or
        // milestones() then returns. Both lists were emptied at the start of fillDetail().
        auto *card = new Card(m_detail, 18);
        card->setObjectName(title);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(0);
        auto *heading = new QLabel(title, card);
        heading->setFont(Fonts::sized(18, QFont::DemiBold));
        column->addWidget(heading);
        column->addSpacing(8);
        for (int i = 0; i < items.size(); ++i) {
            const Account::ProjectItemRow &item = items[i];
            // A due date wins over the status, so a done item with a date shows the date and only
            // its symbol and struck-out title tell that it is done. Without a date, "done" gives
            // "Done", a missing status gives "No status yet" and "in_progress" gives "In
            // progress".
            QString trailing;
            if (item.due_date)
                trailing = DateTexts::shortDayMonth(locale, dateOf(m_model, *item.due_date));
            else if (isDone(item))
                trailing = QStringLiteral("Done");
            else if (hasNoStatus(item.status))
                trailing = QStringLiteral("No status yet");
            else
                trailing = readableStatus(*item.status);
            auto *line = new ProjectItemLine(item, trailing, card);
            lines.append(line);
            column->addWidget(line);
            // Lines go between items only: three items get two.
            if (i + 1 < items.size())
                column->addWidget(new Hairline(Qt::Horizontal, card));
        }
        m_detailLayout->addWidget(card);
    };
    if (total > 0) {
        section(QStringLiteral("Parts of this project"), parts, m_parts);
    } else {
        auto *invite = textLabel(QStringLiteral("List the parts of this project on your phone or laptop, and its progress shows here."),
                                 font(), secondary(), m_detail);
        invite->setObjectName(QStringLiteral("partsInvite"));
        m_detailLayout->addWidget(invite);
    }
    if (!milestones.isEmpty())
        section(QStringLiteral("Milestones"), milestones, m_milestones);
    m_detailLayout->addStretch(1);
}

} // namespace Plenwick
