/*
 * Shows the account's habits as a table of the last seven days, with a summary of today above it.
 * HabitsView::rebuild() throws the whole content away and makes it again from the store's data, at
 * the start and on each dataChanged; a HabitTableRow works out its status, day marks and streak
 * once, in its constructor, and is replaced rather than updated. While a row's button is busy the
 * rebuild is only noted in m_pending, and the button's idle signal sets it off later. The view and
 * its rows dereference model.account() unchecked, so an account must exist before either is built.
 */
#include "app/habits/HabitsView.h"

#include "account/Day.h"
#include "app/look/Card.h"
#include "app/look/ContentUnavailable.h"
#include "app/look/DateTexts.h"
#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/SymbolView.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/AccountWidgets.h"
#include "app/shared/HabitText.h"
#include "app/shared/ViewSupport.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <mutex>

namespace Plenwick {

namespace {

// The width of a day label in the table head. The cells below take theirs from
// HabitDayCell::sizeHint(), so the two must agree for labels and marks to line up.
constexpr int cellWidth = 50;
// Shared by the "In a row" heading and the streak label of each row, which keeps that column, and
// the day columns to its left, aligned.
constexpr int streakWidth = 90;
constexpr int columnWidth = 1000;

// A row speaks as one element: name, status and streak.
class HabitRowAccessible : public QAccessibleWidget {
public:
    explicit HabitRowAccessible(HabitTableRow *row) : QAccessibleWidget(row, QAccessible::Grouping) {}
    // The name is put together from the row at the time it is asked for. Other kinds of text, such
    // as the description, are left to the base class.
    QString text(QAccessible::Text t) const override
    {
        const auto *row = static_cast<const HabitTableRow *>(widget());
        if (t == QAccessible::Name)
            return row->name() + QStringLiteral(", ") + row->statusText() + QStringLiteral(", streak ")
                   + QString::number(row->streak());
        return QAccessibleWidget::text(t);
    }
};

// Qt offers every object that needs an accessible interface to the installed factories; null for
// anything but a table row lets Qt go on to its other ways of making one.
QAccessibleInterface *habitsFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<HabitTableRow *>(object))
        return new HabitRowAccessible(row);
    return nullptr;
}

// A small filled dot in the secondary colour at an opacity.
class Dot : public QWidget {
public:
    Dot(int size, double opacity, QWidget *parent) : QWidget(parent), m_opacity(opacity)
    {
        setFixedSize(size, size);
        // The dot stands beside a word that says the same, so a screen reader has nothing to gain
        // from it.
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Palette::secondary(), m_opacity));
        p.drawEllipse(QRectF(rect()));
    }

private:
    double m_opacity;
};

// The scroll area's content: the column at most 1000 wide, centred in the width it is given.
class CentredColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // What exceeds 1000 is split between the two sides: a width of 1240 gives margins of 120,
        // and at 1000 or less they are 0. layout() is used unchecked, so the layout has to be set
        // before the first resize.
        const int side = std::max(0, (width() - columnWidth) / 2);
        layout()->setContentsMargins(side, 0, side, 0);
        QWidget::resizeEvent(event);
    }
};

TintLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    return new TintLabel(text, [] { return Palette::secondary(); }, parent);
}

} // namespace

// --- HabitDayCell -----------------------------------------------------------------------------

HabitDayCell::HabitDayCell(Mark mark, const QString &tip, QWidget *parent) : QWidget(parent), m_mark(mark)
{
    setObjectName(QStringLiteral("habitDay"));
    setFixedSize(sizeHint());
    setToolTip(tip);
}

void HabitDayCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    switch (m_mark) {
    case Mark::done: {
        const QRectF disc(c.x() - 13, c.y() - 13, 26, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accent());
        p.drawEllipse(disc);
        Symbols::paint(p, QRectF(c.x() - 6, c.y() - 6, 12, 12), QStringLiteral("checkmark"), Palette::onAccent());
        break;
    }
    case Mark::due:
        // Drawn inside its 26 by 26 bounds.
        p.setPen(QPen(withOpacity(Palette::secondary(), 0.45), 1.5));
        p.setBrush(Qt::NoBrush);
        // The 1.5 wide pen straddles the outline, so the circle is inset by half of that, 0.75, on
        // each side: 24.5 plus 1.5 makes 26, the same outer size as the done disc.
        p.drawEllipse(QRectF(c.x() - 13 + 0.75, c.y() - 13 + 0.75, 24.5, 24.5));
        break;
    case Mark::off:
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Palette::secondary(), 0.3));
        p.drawEllipse(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        break;
    }
}

// --- HabitTableRow ----------------------------------------------------------------------------

HabitTableRow::HabitTableRow(Model &model, const Account::HabitRow &habit, const QStringList &days,
                             const AmountMaker &amount, QWidget *parent)
    : QWidget(parent), m_habit(habit)
{
    static std::once_flag installed;
    // One factory serves every row in the process, so only the first row built installs it.
    std::call_once(installed, [] { QAccessible::installFactory(habitsFactory); });
    setObjectName(QStringLiteral("habitRow"));

    const Account::AccountData &data = model.account()->data();
    const QLocale &locale = model.calendar().locale();
    // Relies on the order rebuild() gives the list: oldest first and today last. The list must not
    // be empty.
    const QString today = days.last();
    const std::optional<double> value = habitValue(data, habit, today);
    // Kept apart from the visible line, which may show the "missed" sentence in its place.
    m_status = habitStatusText(habit, value, today, locale);
    const Account::Streak streak = Account::streak(habit, data.habitValues, today);
    m_streak = streak.current;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(0);
    m_button = new HabitButton(model, habit, value, 44, amount, this);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addSpacing(14);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = plainLabel(habit.name, this);
    name->setFont(Fonts::sized(16, QFont::DemiBold));
    name->setWordWrap(true);
    texts->addWidget(name);
    // The reminder needs a running streak, a miss at the last turn and a habit not yet done today;
    // once today is done, the plain status shows again.
    const bool missed = streak.current > 0 && streak.missedLast && !Account::isDone(habit, value);
    m_line = secondaryLabel(missed ? QStringLiteral("Missed last time. Don't miss twice.") : m_status, this);
    m_line->setObjectName(QStringLiteral("habitLine"));
    m_line->setWordWrap(true);
    texts->addWidget(m_line);
    row->addLayout(texts, 1);

    for (const QString &day : days) {
        const std::optional<double> v = habitValue(data, habit, day);
        HabitDayCell::Mark mark = HabitDayCell::Mark::off;
        QString state = QStringLiteral("day off");
        // Done is tested before the schedule, so a habit done on a day it was not scheduled for
        // still shows the check mark. Only a day neither done nor scheduled stays "day off".
        if (Account::isDone(habit, v)) {
            mark = HabitDayCell::Mark::done;
            state = QStringLiteral("done");
        } else if (Account::isScheduled(habit, day)) {
            mark = HabitDayCell::Mark::due;
            state = QStringLiteral("not done");
        }
        auto *cell = new HabitDayCell(mark, DateTexts::weekdayDayMonth(locale, dateOf(model, day)) + QStringLiteral(": ") + state, this);
        m_cells.append(cell);
        row->addWidget(cell, 0, Qt::AlignVCenter);
    }

    const bool any = m_streak > 0;
    // Both branches are wrapped in std::function so that the conditional has a single type. A
    // streak of 0 is shown in the secondary colour.
    m_streakLabel = new TintLabel(streakText(), any ? std::function<QColor()>([] { return Palette::primary(); })
                                                    : std::function<QColor()>([] { return Palette::secondary(); }),
                                  this);
    m_streakLabel->setObjectName(QStringLiteral("habitStreak"));
    m_streakLabel->setFont(Fonts::equalDigits(Fonts::headline()));
    m_streakLabel->setFixedWidth(streakWidth);
    m_streakLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_streakLabel, 0, Qt::AlignVCenter);
}

QString HabitTableRow::lineText() const { return m_line->text(); }

QString HabitTableRow::streakText() const
{
    // Only 1 takes the singular: "0 days", "1 day", "12 days".
    return QString::number(m_streak) + (m_streak == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

// --- HabitsView -------------------------------------------------------------------------------

HabitsView::HabitsView(Model &model, AmountMaker amount, QWidget *parent)
    : QWidget(parent), m_model(model), m_store(*model.account()), m_amount(std::move(amount))
{
    setObjectName(QStringLiteral("habits"));
    auto *header = new ScreenHeader(this);
    header->setTitle(QStringLiteral("Habits"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width, and that width is what CentredColumn divides into
    // margins.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new CentredColumn;
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(holder);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(20);
    holderRow->addWidget(m_column);
    m_scroll->setWidget(holder);
    // Has to follow setWidget(), which turns the widget's background filling on.
    holder->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    m_empty = new ContentUnavailable(QStringLiteral("checkmark.circle"), QStringLiteral("No habits yet"),
                                     QStringLiteral("Add them on your phone or laptop."), this);
    outer->addWidget(m_empty);

    connect(&m_store, &AccountStore::dataChanged, this, &HabitsView::rebuild);
    // Comes last because rebuild() uses the scroll area, its column layout and the empty notice
    // made above.
    rebuild();
}

bool HabitsView::anyBusy() const
{
    // Reads the buttons through m_rows, so that list may only hold rows that still exist;
    // rebuild() empties it together with the layout.
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const HabitTableRow *r) { return r->button()->busy(); });
}

void HabitsView::rebuild()
{
    // An open menu or amount entry stays; the rows are made again once it has closed.
    if (anyBusy()) {
        m_pending = true;
        return;
    }
    m_pending = false;
    // The lists and label pointers below refer to widgets in this layout, so they are reset along
    // with it, and before the early return for an account without habits. summaryText() and
    // leftText() then give an empty string instead of following an old pointer.
    clearLayout(m_layout);
    m_rows.clear();
    m_dayLabels.clear();
    m_dividers = 0;
    m_summary = nullptr;
    m_left = nullptr;

    const Account::AccountData &data = m_store.data();
    const bool none = data.habits.isEmpty();
    m_scroll->setVisible(!none);
    m_empty->setVisible(none);
    if (none)
        return;

    const QLocale &locale = m_model.calendar().locale();
    const QString today = todayOf(m_model);
    QStringList days;
    // Runs from six days ago (i = 0) to today (i = 6); if today is the 20th, the list holds the
    // 14th to the 20th. The table head and the rows both take the last entry as today.
    for (int i = 0; i < 7; ++i)
        days << Account::Day::add(today, i - 6);

    qint64 due = 0;
    qint64 done = 0;
    QStringList left;
    for (const Account::HabitRow &habit : data.habits) {
        // Habits not scheduled today are left out of both counts, even if done. With five habits,
        // one of them off today and three of the others done, the summary reads "3 of 4 done
        // today".
        if (!Account::isScheduled(habit, today))
            continue;
        ++due;
        if (Account::isDone(habit, habitValue(data, habit, today)))
            ++done;
        else
            left << habit.name;
    }

    // Summary.
    auto *summary = new QVBoxLayout;
    summary->setSpacing(2);
    m_summary = new TintLabel(QStringLiteral("%1 of %2 done today").arg(done).arg(due), [] { return Palette::primary(); }, m_column);
    m_summary->setObjectName(QStringLiteral("habitsSummary"));
    m_summary->setFont(Fonts::equalDigits(Fonts::sized(30, QFont::Bold)));
    summary->addWidget(m_summary);
    // When the counts are equal, no habit was added to the list, so the other sentence would have
    // nothing to name. This includes a day with nothing scheduled, where both are 0.
    m_left = secondaryLabel(done == due ? QStringLiteral("Everything is done.")
                                        : QStringLiteral("Still to do: ") + locale.createSeparatedList(left) + QStringLiteral("."),
                            m_column);
    m_left->setObjectName(QStringLiteral("habitsLeft"));
    m_left->setFont(Fonts::sized(15));
    m_left->setWordWrap(true);
    summary->addWidget(m_left);
    m_layout->addLayout(summary);

    // Legend.
    auto *legend = new QHBoxLayout;
    legend->setSpacing(22);
    const auto item = [&](QWidget *mark, const QString &word) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(6);
        pair->addWidget(mark, 0, Qt::AlignVCenter);
        pair->addWidget(secondaryLabel(word, m_column), 0, Qt::AlignVCenter);
        legend->addLayout(pair);
    };
    item(new SymbolView(QStringLiteral("checkmark.circle.fill"), 14, [] { return Palette::accent(); }, m_column), QStringLiteral("Done"));
    item(new SymbolView(QStringLiteral("circle"), 14, [] { return Palette::secondary(); }, m_column), QStringLiteral("Not done"));
    item(new Dot(7, 0.5, m_column), QStringLiteral("Day off"));
    legend->addStretch(1);
    m_layout->addLayout(legend);

    // The table.
    auto *table = new Card(m_column, 18);
    table->setObjectName(QStringLiteral("habitTable"));
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(20, 20, 20, 20);
    rows->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 6);
    head->setSpacing(0);
    // Pushes the labels to the right edge, as the stretching text column does with the cells in a
    // row. The columns line up because head and rows both have no spacing and no side margins, and
    // both end in the same streak width.
    head->addStretch(1);
    for (int i = 0; i < days.size(); ++i) {
        const bool isToday = i == days.size() - 1;
        auto *label = new TintLabel(isToday ? QStringLiteral("Today") : DateTexts::shortWeekday(locale, dateOf(m_model, days[i])),
                                    isToday ? std::function<QColor()>([] { return Palette::accent(); })
                                            : std::function<QColor()>([] { return Palette::secondary(); }),
                                    table);
        if (isToday) {
            QFont bold = label->font();
            bold.setWeight(QFont::DemiBold);
            label->setFont(bold);
        }
        label->setFixedWidth(cellWidth);
        label->setAlignment(Qt::AlignCenter);
        m_dayLabels.append(label);
        head->addWidget(label);
    }
    auto *inARow = secondaryLabel(QStringLiteral("In a row"), table);
    inARow->setFixedWidth(streakWidth);
    inARow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(inARow);
    rows->addLayout(head);
    for (int i = 0; i < data.habits.size(); ++i) {
        // Lines go between rows only, so four habits get three dividers.
        if (i > 0) {
            rows->addWidget(new Hairline(Qt::Horizontal, table));
            ++m_dividers;
        }
        auto *row = new HabitTableRow(m_model, data.habits[i], days, m_amount, table);
        connect(row->button(), &HabitButton::idle, this, [this] {
            // Queued, because the signal comes from a button that rebuild() is about to clear away
            // with its row; the button can return from emitting first. If another row is still
            // busy by then, rebuild() notes the wait again and that row's idle signal takes over.
            if (m_pending)
                QMetaObject::invokeMethod(this, &HabitsView::rebuild, Qt::QueuedConnection);
        });
        m_rows.append(row);
        rows->addWidget(row);
    }
    m_layout->addWidget(table);

    auto *footnote = secondaryLabel(QStringLiteral("Missing one day is fine. Missing two in a row starts the count again."), m_column);
    footnote->setWordWrap(true);
    m_layout->addWidget(footnote);
    // Takes up the spare height, so a short table stays at the top of the view.
    m_layout->addStretch(1);
}

// The label is null while there are no habits, and the text is then empty.
QString HabitsView::summaryText() const { return m_summary ? m_summary->text() : QString(); }
QString HabitsView::leftText() const { return m_left ? m_left->text() : QString(); }

QStringList HabitsView::dayLabels() const
{
    QStringList out;
    for (const TintLabel *label : m_dayLabels)
        out << label->text();
    return out;
}

} // namespace Plenwick
