/*
 * Builds the column's three cards once, then keeps them current from the model's signals. The task
 * path matches the list against the rows already shown; the application path sums the day's use
 * for each sample application and hands one list of minutes to both the bar and the rows. Bar and
 * rows find their application by position, so the order of sampleApps() ties them together. The
 * constructor creates the labels, layouts and rows before the first refresh, because the refresh
 * methods use them without checks.
 */
#include "app/classictoday/SideColumn.h"

#include "app/look/Card.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/NumericText.h"
#include "app/look/Palette.h"
#include "app/look/SymbolView.h"
#include "app/look/TintLabel.h"
#include "app/shared/AppRow.h"
#include "app/shared/SampleRings.h"
#include "app/shared/TaskRow.h"
#include "app/shared/ViewSupport.h"
#include "app/state/Model.h"
#include "app/state/SampleData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace Plenwick {

namespace {

constexpr int padding = 16;
// segmentWidths() takes these gaps off the width and paintEvent() steps over them, so both must
// use the same value or the last segment misses the end of the bar.
constexpr int barGap = 2;

QLabel *headline(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::headline());
    return label;
}

// The applications card: a card-shaped button, clickable over its whole rectangle.
class AppsCard : public QAbstractButton {
public:
    explicit AppsCard(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(QStringLiteral("Apps today"));
        castShadow(this, 18);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintCardFill(p, QRectF(rect()), 18);
        if (showsFocus(this)) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 1.5));
            p.setBrush(Qt::NoBrush);
            // The ring sits 1 px in, so its radius is the card's 18 less 1. Half of the 1.5 px pen
            // reaches 0.75 px outwards and so stays inside the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 17, 17);
        }
    }
};

// An application without a row for today gets 0, because value() then returns an empty list. The
// total is the day's own figure, not the sum of the returned list, so the two need not agree. The
// model must hold at least one day, as first() needs a list that isn't empty.
QList<double> todayMinutes(const Model &model, double *total)
{
    const QList<DayUsage> days = model.days();
    QList<double> minutes;
    const DayUsage &today = days.first();
    for (const TrackedApp &app : sampleApps()) {
        const QList<double> &row = today.hours.value(app.id);
        minutes.append(std::accumulate(row.cbegin(), row.cend(), 0.0));
    }
    *total = today.total();
    return minutes;
}

} // namespace

UsageBar::UsageBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UsageBar::setMinutes(const QList<double> &minutes)
{
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    update();
}

QList<double> UsageBar::segmentWidths(const QList<double> &minutes, double width)
{
    const double total = std::accumulate(minutes.cbegin(), minutes.cend(), 0.0);
    // Minutes {30, 90} in 122 px: one gap leaves 120, shared as 30 and 90. Minutes {0, 120} give 2
    // and 120, which with the gap make 124, 2 px more than the bar. An empty list counts no gaps
    // instead of -1.
    const double room = width - barGap * double(std::max<qsizetype>(minutes.size() - 1, 0));
    QList<double> widths;
    for (double m : minutes)
        widths.append(total > 0 ? std::max(2.0, room * m / total) : 2.0);
    return widths;
}

QSize UsageBar::sizeHint() const { return QSize(100, 10); }

void UsageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip rounds the ends of the bar and cuts off what the 2 px minimum pushes past the right
    // edge.
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setClipPath(capsule);
    const QList<double> widths = segmentWidths(m_minutes, width());
    double x = 0;
    // Colours go by position; the second bound keeps a longer list of minutes from reading past
    // the applications.
    for (qsizetype i = 0; i < widths.size() && i < sampleApps().size(); ++i) {
        const TrackedApp &app = sampleApps().at(i);
        p.fillRect(QRectF(x, 0, widths[i], height()), adaptiveColor(app.dark, app.light));
        x += widths[i] + barGap;
    }
}

SideColumn::SideColumn(Model &model, Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    holdsNoShadows(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Tasks: the rows' highlight reaches past the card's content edge, so the card's own side
    // padding is smaller by that much and the header makes up for it.
    auto *tasks = new Card(this);
    auto *tasksColumn = new QVBoxLayout(tasks);
    tasksColumn->setContentsMargins(padding - TaskRow::outset, padding, padding - TaskRow::outset, padding);
    tasksColumn->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(TaskRow::outset, 0, TaskRow::outset, 4);
    header->addWidget(headline(QStringLiteral("Tasks"), tasks));
    header->addStretch(1);
    m_count = new NumericLabel([] { return Palette::secondary(); }, Qt::AlignRight, tasks);
    m_count->setFont(Fonts::equalDigits(Fonts::detail()));
    header->addWidget(m_count);
    tasksColumn->addLayout(header);
    // The rows have a layout of their own so that index 0 is the first task, with the header not
    // counted.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    // Once nested here, the rows' layout answers parentWidget() with the tasks card, which
    // refreshTasks() uses as the parent of new rows.
    tasksColumn->addLayout(m_rowsLayout);
    column->addWidget(tasks);

    // Habits.
    auto *habits = new Card(this);
    auto *habitsColumn = new QVBoxLayout(habits);
    habitsColumn->setContentsMargins(padding, padding, padding, padding);
    habitsColumn->setSpacing(14);
    habitsColumn->addWidget(headline(QStringLiteral("Habits"), habits));
    m_rings = new SampleRings(model, false, habits);
    habitsColumn->addWidget(m_rings);
    auto *hint = new TintLabel(QStringLiteral("Click a ring to add 2 pages or 250 ml."), [] { return Palette::secondary(); },
                               habits);
    hint->setFont(Fonts::callout());
    hint->setWordWrap(true);
    habitsColumn->addWidget(hint);
    column->addWidget(habits);

    // Applications: everything inside lets clicks through to the card.
    m_apps = new AppsCard(this);
    auto *appsColumn = new QVBoxLayout(m_apps);
    appsColumn->setContentsMargins(padding, padding, padding, padding);
    appsColumn->setSpacing(10);
    auto *appsHeader = new QHBoxLayout;
    auto *appsTitle = headline(QStringLiteral("Apps today"), m_apps);
    appsTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    appsHeader->addWidget(appsTitle);
    appsHeader->addStretch(1);
    m_total = new TintLabel([] { return Palette::secondary(); }, m_apps);
    m_total->setAttribute(Qt::WA_TransparentForMouseEvents);
    appsHeader->addWidget(m_total);
    appsHeader->addWidget(new SymbolView(QStringLiteral("chevron.right"), 12,
                                         [] { return withOpacity(Palette::secondary(), 0.6); }, m_apps));
    appsColumn->addLayout(appsHeader);
    m_bar = new UsageBar(m_apps);
    appsColumn->addWidget(m_bar);
    // The rows are made once, with 0 minutes, in the order in which refreshApps() later fills
    // them.
    for (const TrackedApp &app : sampleApps()) {
        auto *row = new AppRow(app, 0, 20, entries, m_apps);
        m_appRows.append(row);
        appsColumn->addWidget(row);
    }
    connect(m_apps, &QAbstractButton::clicked, this, [this] { m_model.setScreen(Screen::screenTime); });
    column->addWidget(m_apps);
    column->addStretch(1);

    connect(&model, &Model::tasksChanged, this, &SideColumn::refreshTasks);
    connect(&model, &Model::liveChanged, this, &SideColumn::refreshApps);
    connect(&model, &Model::sourcesChanged, this, &SideColumn::refreshApps);
    // The signals report later changes; these two calls show the state the model has now.
    refreshTasks();
    refreshApps();
}

void SideColumn::refreshTasks()
{
    const QList<TaskItem> &tasks = m_model.tasks();
    const auto done = std::count_if(tasks.cbegin(), tasks.cend(), [](const TaskItem &t) { return t.done; });
    // Keyed by the done count: up as tasks are ticked, down as they are reopened.
    const auto count = done < m_done ? NumericTransition::Count::down : NumericTransition::Count::up;
    // Stored after the comparison above, which needs the old count: 3 to 2 counts down, 3 to 4 up,
    // and an unchanged count also passes up.
    m_done = done;
    m_count->setText(QString::number(done) + QStringLiteral(" of ") + QString::number(tasks.size()), count);

    // Rows are kept by id so that a tick updates its row in place (hover survives).
    const auto [rows, gone] = matchById(
        m_rows, tasks, [](const TaskRow *row) { return row->task().id; },
        [this](const TaskItem &task) { return new TaskRow(m_model, task, m_rowsLayout->parentWidget()); },
        [](TaskRow *row, const TaskItem &task) { row->setTask(task); });
    dropLater(gone);
    // Taking each row out and putting it back at i brings the layout into the order of the tasks,
    // since the rows before i already stand in place. For a row made just now, removeWidget()
    // finds nothing to remove.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_rowsLayout->removeWidget(rows[i]);
        m_rowsLayout->insertWidget(int(i), rows[i]);
        // A child created under a parent that is already visible starts hidden.
        rows[i]->show();
    }
    m_rows = rows;
}

QString SideColumn::countText() const { return m_count->text(); }
QString SideColumn::appsTotalText() const { return m_total->text(); }

void SideColumn::refreshApps()
{
    double total = 0;
    const QList<double> minutes = todayMinutes(m_model, &total);
    m_total->setText(durationText(total));
    m_bar->setMinutes(minutes);
    for (qsizetype i = 0; i < m_appRows.size() && i < minutes.size(); ++i)
        m_appRows[i]->setMinutes(minutes[i]);
}

} // namespace Plenwick

