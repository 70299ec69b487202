#pragma once

#include "app/state/LocalCalendar.h"
#include "tracking/LimitSettings.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QGridLayout;
class QScrollArea;

namespace Platform {
class Clock;
class DesktopEntries;
} // namespace Platform

namespace Plenwick {

class Limits;
class SecondClock;
class Tracker;

namespace LimitsParts {
class FocusCard;
class LimitsCard;
class BedtimeCard;
} // namespace LimitsParts

// What the focus card shows for one moment: a pure function of the settings, the moment and the
// chosen length.
struct FocusCardState {
    bool running = false;
    bool onBreak = false;
    // Idle.
    QString idleLine;   // what the session would close
    QString startLabel; // "Start until " and the end time
    bool canStart = false;
    // Running.
    QString title; // "Focusing until …" or "On a break until …"
    QString line;  // "25m to go. 2 breaks left."
    bool canBreak = false;

    friend bool operator==(const FocusCardState &, const FocusCardState &) = default;
};

// What one limit's row shows: a pure function of the limit and the seconds used today.
struct LimitRowState {
    QString left; // "20m left", or "Time's up"
    bool timeUp = false;
    double progress = 0; // 0 to 1
    QString used;        // "10m used today"
    QString minutes;     // the daily-time menu's title
    bool canClose = true;

    friend bool operator==(const LimitRowState &, const LimitRowState &) = default;
};

// The limits and focus screen: focus sessions, daily app limits and bedtime apps, for this
// computer only. It owns no data: everything shown and changed is the limits engine's settings,
// with today's use read from the tracker's live store. Each action reads the settings at the
// click, changes a copy and stores it once. The screen redraws every second and on every change
// of the settings, updating its widgets in place.
class LimitsView : public QWidget {
    Q_OBJECT
public:
    enum class Picking { limit, focus, bedtime };
    static QString rawValue(Picking picking);

    static constexpr std::array<qint64, 2> breakLengths{5, 10};
    static constexpr std::array<qint64, 10> limitMenuMinutes{5, 15, 30, 45, 60, 90, 120, 180, 240, 360};
    // Above this width (the screen's whole width) the bedtime card stands beside the others.
    static constexpr int wideFrom = 821;
    static constexpr int bedtimeWidth = 290;
    static constexpr int widest = 1240; // the content with its padding

    LimitsView(Limits &limits, Tracker &tracker, Platform::Clock &clock, LocalCalendar calendar,
               Platform::DesktopEntries &entries, QWidget *parent = nullptr);
    ~LimitsView() override;

    // Texts.
    static QString appNames(const QList<Tracking::LimitedApp> &apps, const QLocale &locale);
    static QString lengthLabel(qint64 minutes);
    static FocusCardState focusState(const Tracking::LimitSettings &settings, Tracking::Instant now, qint64 length,
                                     const QLocale &locale, const QTimeZone &zone);
    static LimitRowState limitRow(const Tracking::AppLimit &limit, qint64 usedSeconds);
    // The time of day of an instant in the locale's short format.
    static QString timeText(Tracking::Instant t, const QLocale &locale, const QTimeZone &zone);

    // View state, fresh each time the screen is made.
    qint64 length() const { return m_length; }
    void setLength(qint64 minutes);
    std::optional<Picking> picking() const { return m_picking; }
    // Opens that sheet (none: closes the open one); any close of the sheet resets it.
    void setPicking(std::optional<Picking> picking);
    bool ending() const { return m_ending; }
    // Shows or closes the "End this focus session early?" confirmation.
    void setEnding(bool ending);
    QMessageBox *confirmation() const { return m_confirmation; }

    // Actions, each one read-change-store of the settings.
    void startFocus();
    void takeBreak(qint64 minutes);
    void endFocus();
    void setMinutes(qint64 minutes, const QString &id);
    void setBlock(bool block, const QString &id);
    void removeLimit(const QString &id);
    void setBedtimeOn(bool on);

    bool isWide() const { return m_wide; }
    // Reads the settings, the clock and today's use again and updates what is shown.
    void refresh();

    Limits &limits() const { return m_limits; }
    Platform::DesktopEntries &entries() const { return m_entries; }
    const LocalCalendar &calendar() const { return m_calendar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wide);
    // Read-change-store of the first limit with that id; nothing when there is none.
    void changeLimit(const QString &id, const std::function<void(Tracking::AppLimit &)> &change);
    Tracking::Instant now() const;

    Limits &m_limits;
    Tracker &m_tracker;
    Platform::Clock &m_clock;
    LocalCalendar m_calendar;
    Platform::DesktopEntries &m_entries;

    qint64 m_length = 60;
    std::optional<Picking> m_picking;
    bool m_ending = false;
    QPointer<QMessageBox> m_confirmation;

    SecondClock *m_timer = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_frame = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_main = nullptr;
    LimitsParts::FocusCard *m_focus = nullptr;
    LimitsParts::LimitsCard *m_limitsCard = nullptr;
    LimitsParts::BedtimeCard *m_bedtime = nullptr;
    bool m_wide = false;
    bool m_arranged = false;
};

} // namespace Plenwick
