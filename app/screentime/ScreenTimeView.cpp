/*
 * Builds the Screen Time page once, in the constructor, and afterwards refreshes it in place. A
 * user action copies the current choice, alters the copy and hands it to change(), which stores it
 * and calls rebuild(). A new tracker snapshot, the midnight timer and showing the widget lead to
 * rebuild() as well. There the clock, the per-day figures and the choice are turned into one
 * constant state, and the header, the notes, both charts and the cards are filled from it, so they
 * agree with each other.
 */
#include "app/screentime/ScreenTimeView.h"

#include "app/look/Card.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/SymbolLine.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/screentime/AppCards.h"
#include "app/screentime/HourChart.h"
#include "app/screentime/PatternMap.h"
#include "app/screentime/WeekChart.h"
#include "app/state/Tracker.h"
#include "platform/Clock.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Plenwick {

namespace {

// A card holding one part with the given padding.
Card *cardAround(QWidget *content, QWidget *parent, QMargins padding = {16, 16, 16, 16})
{
    // Adding the content to the layout makes the card its parent, so callers may pass a widget
    // that has no parent yet, as the constructor does for the apps, most-used and pattern parts.
    auto *card = new Card(parent, 18);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(padding);
    layout->addWidget(content);
    return card;
}

} // namespace

ScreenTimeView::ScreenTimeView(Tracker &tracker, Platform::Clock &clock, LocalCalendar calendar,
                               Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_tracker(tracker), m_clock(clock), m_calendar(std::move(calendar))
{
    // The tracker and the clock are held as references and must outlive this view; the calendar is
    // the view's own. The child widgets need no deleting here, since each gets a Qt parent at once
    // or when it is put into a card or the scroll area.
    setObjectName(QStringLiteral("screenTime"));
    m_header = new ScreenHeader(this);
    m_header->setTitle(QStringLiteral("Screen Time"));
    m_previous = m_header->addAction(QStringLiteral("Previous Day"), QStringLiteral("chevron.left"));
    m_next = m_header->addAction(QStringLiteral("Next Day"), QStringLiteral("chevron.right"));
    m_day = m_header->addAction(QStringLiteral("Day"), QString(), QStringLiteral("Range"));
    m_weekAction = m_header->addAction(QStringLiteral("Week"), QString(), QStringLiteral("Range"));
    auto *range = new QActionGroup(this);
    // An action group is exclusive unless told otherwise, so checking Day unchecks Week and the
    // other way round.
    for (QAction *a : {m_day, m_weekAction}) {
        a->setCheckable(true);
        range->addAction(a);
    }
    m_day->setChecked(true);
    connect(m_previous, &QAction::triggered, this, &ScreenTimeView::previousDay);
    connect(m_next, &QAction::triggered, this, &ScreenTimeView::nextDay);
    // These listen to triggered, which setChecked() does not emit. rebuild() can therefore set the
    // two checks from m_choice without calling setWeek() again.
    connect(m_day, &QAction::triggered, this, [this] { setWeek(false); });
    connect(m_weekAction, &QAction::triggered, this, [this] { setWeek(true); });

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    // setWidget() turns the content's background on; the backdrop shows through instead.
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    // Header: the total and the sentence, and "Show All Apps" while an application is picked.
    auto *headerRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_total = new QLabel(content);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setFont(Fonts::equalDigits(Fonts::sized(46, QFont::Bold)));
    m_sentence = new TintLabel([] { return Palette::secondary(); }, content);
    m_sentence->setObjectName(QStringLiteral("sentence"));
    m_sentence->setFont(Fonts::title3());
    m_sentence->setWordWrap(true);
    texts->addWidget(m_total);
    texts->addWidget(m_sentence);
    headerRow->addLayout(texts, 1);
    m_showAll = new QPushButton(QStringLiteral("Show All Apps"), content);
    connect(m_showAll, &QPushButton::clicked, this, &ScreenTimeView::showAllApps);
    headerRow->addWidget(m_showAll, 0, Qt::AlignBottom);
    column->addLayout(headerRow);

    // Where this desktop's windows cannot all be counted, the desktop says so here, once.
    m_countingNote = new SymbolLine(content);
    m_countingNote->setObjectName(QStringLiteral("countingNote"));
    m_countingNote->hide();
    column->addWidget(m_countingNote);

    m_startNote = new QWidget(content);
    auto *note = new QHBoxLayout(m_startNote);
    note->setContentsMargins(0, 0, 0, 0);
    auto *hourglass = new QLabel(m_startNote);
    hourglass->setPixmap(Symbols::pixmap(QStringLiteral("hourglass"), 16, Palette::secondary(), devicePixelRatioF()));
    note->addWidget(hourglass);
    note->addWidget(new TintLabel(
        QStringLiteral("Counting has just started. Use your computer as normal and check back in a few minutes."),
        [] { return Palette::secondary(); }, m_startNote), 1);
    column->addWidget(m_startNote);

    m_charts = new QStackedWidget(content);
    // One height for both charts, so switching between day and week does not shift the cards
    // below.
    m_charts->setFixedHeight(250);
    m_hourChart = new HourChart(entries, m_charts);
    // The chart reports the id of the clicked day, and openDay() leaves the week for that day's
    // hour chart.
    m_weekChart = new WeekChart([this](qint64 day) { openDay(day); }, m_charts);
    m_charts->addWidget(m_hourChart);
    m_charts->addWidget(m_weekChart);
    column->addWidget(m_charts);
    // The hover box floats over the page: it may reach above the chart, as a tall box does.
    m_hourChart->setBoxHost(content);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    m_apps = new AppsCard(entries, [this](qint64 app) { toggleApp(app); });
    // The apps card pads only 8 at the sides: its rows' highlight reaches past its texts.
    cards->addWidget(cardAround(m_apps, content, {8, 16, 8, 16}), 1, Qt::AlignTop);
    auto *side = new QWidget(content);
    // The side column keeps its width and the apps card, with stretch 1, takes what is left. With
    // content 900 wide, the margins leave 860, and 860 - 16 - 372 gives the apps card 472.
    side->setFixedWidth(372);
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(16);
    m_mostUsed = new MostUsedCard;
    m_pattern = new PatternMap;
    sideColumn->addWidget(cardAround(m_mostUsed, side));
    sideColumn->addWidget(cardAround(m_pattern, side));
    sideColumn->addStretch(1);
    cards->addWidget(side, 0, Qt::AlignTop);
    column->addLayout(cards);
    column->addStretch(1);

    // Connected only now because rebuild() touches nearly every widget made above. The call at the
    // end fills the page for the first time and starts the midnight timer.
    connect(&m_tracker, &Tracker::snapshotChanged, this, &ScreenTimeView::rebuild);
    // Fires once per start: each rebuild() works out a fresh wait, as local days are not all 24
    // hours long.
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &ScreenTimeView::rebuild);
    rebuild();
}

ScreenTimeView::~ScreenTimeView() = default;

void ScreenTimeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The numbers are current at once rather than after the tracker's next publication.
    m_tracker.setSnapshot(m_tracker.store());
    // Called outright, so the page also catches up with the clock after a long time hidden,
    // whatever the new snapshot sets off by itself.
    rebuild();
}

void ScreenTimeView::rebuild()
{
    // One reading of the clock serves both the days and the state, so a rebuild that runs across
    // midnight cannot mix two dates.
    const QDateTime now = m_clock.now();
    // The first call, from the constructor, creates the day figures; later calls update the same
    // object rather than starting over.
    if (m_days)
        m_days->update(m_tracker.snapshot(), now);
    else
        m_days.emplace(m_tracker.snapshot(), now, m_calendar);
    // A new state is made each time and never altered afterwards. Whoever still holds an earlier
    // pointer from state() keeps a consistent older picture.
    m_state = std::make_shared<const ScreenTimeState>(*m_days, now, m_calendar, m_choice);
    const ScreenTimeState &s = *m_state;
    m_header->setSubtitle(s.subtitle());
    m_previous->setEnabled(s.canGoBack());
    m_next->setEnabled(s.canGoForward());
    m_day->setChecked(!m_choice.week);
    m_weekAction->setChecked(m_choice.week);
    // Labels are set only when their text differs, so a rebuild with the same figures causes no
    // new layout or repaint of them.
    if (const QString total = durationText(s.total()); total != m_total->text())
        m_total->setText(total);
    if (const QString sentence = s.sentence(); sentence != m_sentence->text())
        m_sentence->setText(sentence);
    m_showAll->setVisible(m_choice.picked.has_value());
    const QString note = m_tracker.countingNote();
    if (note != m_countingNote->text())
        m_countingNote->set(QStringLiteral("exclamationmark.triangle"), note, [] { return Palette::secondary(); });
    m_countingNote->setVisible(!note.isEmpty());
    m_startNote->setVisible(s.showsStartNote());
    QWidget *chart = m_choice.week ? static_cast<QWidget *>(m_weekChart) : m_hourChart;
    // The fade runs only when the range really changes. On the first rebuild the hour chart is
    // already current, being the first page added to the stack, so the page opens without a fade.
    if (m_charts->currentWidget() != chart) {
        m_charts->setCurrentWidget(chart);
        if (m_choice.week)
            m_weekChart->fadeIn();
        else
            m_hourChart->fadeIn();
    }
    // Both charts get the state, including the one not on show, so it is up to date the moment it
    // is switched to.
    m_hourChart->setState(m_state);
    m_weekChart->setState(m_state);
    m_apps->setState(s);
    m_mostUsed->setState(s);
    m_pattern->setState(m_state);
    scheduleMidnight();
}

void ScreenTimeView::scheduleMidnight()
{
    // At local midnight every row moves one day back, with or without a new snapshot.
    const QDateTime now = m_clock.now();
    const QDateTime next = m_calendar.addDays(now, 1);
    // The extra 50 ms let the timer fire just after the boundary rather than on it. The floor of
    // one second prevents a rapid run of rebuilds near the boundary: 200 ms left makes 250, which
    // is raised to 1000. The ceiling of 25 hours, the length of a day on which clocks go back one
    // hour, is 90,000,000 ms and fits an int.
    const qint64 ms = std::clamp<qint64>(now.msecsTo(next) + 50, 1000, 25LL * 3600 * 1000);
    // Starting a running timer restarts it, so one timeout at most is pending however often
    // rebuild() runs.
    m_midnight.start(int(ms));
}

void ScreenTimeView::change(const ScreenTimeChoice &choice)
{
    // The only place that assigns m_choice. Storing it and rebuilding belong together; otherwise
    // the page would show an older choice than choice() returns.
    m_choice = choice;
    rebuild();
}

void ScreenTimeView::previousDay()
{
    // The header action is disabled at the limit, but this method is public and can be called
    // without it, so the limit is tested again.
    if (!m_state || !m_state->canGoBack())
        return;
    auto c = m_choice;
    // Day ids grow towards the past: going back from day 2 leads to day 3, and nextDay() counts
    // down.
    ++c.dayID;
    change(c);
}

void ScreenTimeView::nextDay()
{
    if (!m_state || !m_state->canGoForward())
        return;
    auto c = m_choice;
    --c.dayID;
    change(c);
}

void ScreenTimeView::setWeek(bool week)
{
    // Only the range changes. The day and the picked application carry over, so switching to the
    // week and back returns to the same view.
    auto c = m_choice;
    c.week = week;
    change(c);
}

void ScreenTimeView::showAllApps()
{
    auto c = m_choice;
    c.picked.reset();
    change(c);
}

void ScreenTimeView::openDay(qint64 day)
{
    auto c = m_choice;
    c.dayID = day;
    c.week = false;
    change(c);
}

void ScreenTimeView::toggleApp(qint64 app)
{
    auto c = m_choice;
    // An empty optional equals no id, so the first pick lands in the else branch. Picking 7
    // selects it, picking 7 again clears the choice, and picking 9 while 7 is selected moves to 9.
    if (c.picked == app)
        c.picked.reset();
    else
        c.picked = app;
    change(c);
}

QString ScreenTimeView::totalText() const { return m_total->text(); }
QString ScreenTimeView::sentenceText() const { return m_sentence->text(); }
// isHidden() tells whether the widget itself was hidden, so these accessors answer correctly even
// while the whole page is off screen, when isVisible() would be false.
bool ScreenTimeView::startNoteShown() const { return !m_startNote->isHidden(); }
QString ScreenTimeView::countingNoteText() const { return m_countingNote->isHidden() ? QString() : m_countingNote->text(); }
bool ScreenTimeView::showAllShown() const { return !m_showAll->isHidden(); }

} // namespace Plenwick
