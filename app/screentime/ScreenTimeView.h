#pragma once

#include "app/screentime/ScreenTimeState.h"
#include "app/state/LocalCalendar.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace Platform {
class Clock;
class DesktopEntries;
} // namespace Platform

namespace Plenwick {

class AppsCard;
class HourChart;
class MostUsedCard;
class PatternMap;
class ScreenHeader;
class SymbolLine;
class TintLabel;
class Tracker;
class WeekChart;

// How long this computer was used, for one day or the last seven, in total and per application:
// the header with its comparison, the hour or week chart, the apps and most-used cards and the
// weekly pattern. What is shown is worked out from the tracker's snapshot when the snapshot, the
// choice or the day changes; only the days the snapshot changed are made again, and only the
// parts whose figures changed are repainted.
class ScreenTimeView : public QWidget {
    Q_OBJECT
public:
    ScreenTimeView(Tracker &tracker, Platform::Clock &clock, LocalCalendar calendar, Platform::DesktopEntries &entries,
                   QWidget *parent = nullptr);
    ~ScreenTimeView() override;

    const ScreenTimeChoice &choice() const { return m_choice; }
    std::shared_ptr<const ScreenTimeState> state() const { return m_state; }

    // The user's actions.
    void previousDay();
    void nextDay();
    void setWeek(bool week);
    void showAllApps();
    void openDay(qint64 day);
    void toggleApp(qint64 app);

    // Works everything out again (also done at local midnight).
    void rebuild();

    // The parts, for tests and pictures.
    HourChart &hourChart() const { return *m_hourChart; }
    WeekChart &weekChart() const { return *m_weekChart; }
    AppsCard &appsCard() const { return *m_apps; }
    MostUsedCard &mostUsedCard() const { return *m_mostUsed; }
    PatternMap &patternMap() const { return *m_pattern; }
    QString totalText() const;
    QString sentenceText() const;
    bool startNoteShown() const;
    // The desktop's note on what cannot be counted, as shown; empty while none is shown.
    QString countingNoteText() const;
    bool showAllShown() const;
    QAction &previousAction() const { return *m_previous; }
    QAction &nextAction() const { return *m_next; }
    QAction &dayAction() const { return *m_day; }
    QAction &weekAction() const { return *m_weekAction; }
    QTimer &midnight() { return m_midnight; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void change(const ScreenTimeChoice &choice);
    void scheduleMidnight();

    Tracker &m_tracker;
    Platform::Clock &m_clock;
    LocalCalendar m_calendar;
    ScreenTimeChoice m_choice;
    std::optional<ScreenTimeDays> m_days;
    std::shared_ptr<const ScreenTimeState> m_state;

    ScreenHeader *m_header;
    QAction *m_previous;
    QAction *m_next;
    QAction *m_day;
    QAction *m_weekAction;
    QLabel *m_total;
    TintLabel *m_sentence;
    QPushButton *m_showAll;
    SymbolLine *m_countingNote;
    QWidget *m_startNote;
    QStackedWidget *m_charts;
    HourChart *m_hourChart;
    WeekChart *m_weekChart;
    AppsCard *m_apps;
    MostUsedCard *m_mostUsed;
    PatternMap *m_pattern;
    QTimer m_midnight;
};

} // namespace Plenwick
