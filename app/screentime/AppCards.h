#pragma once

#include "app/screentime/ScreenTimeState.h"

#include <QAbstractButton>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

class AppIcon;

// One application of the apps card: icon, name, time and a bar scaled to the longest.
class AppUseRow : public QAbstractButton {
    Q_OBJECT
public:
    AppUseRow(const TrackedApp &app, Platform::DesktopEntries &entries, QWidget *parent = nullptr);
    void show(const ScreenTimeState::AppRow &row, double scale, const std::optional<qint64> &picked);
    qint64 appId() const { return m_app.id; }
    QString durationShown() const;
    double barWidth() const;
    double dimmed() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The strip the bar is drawn in, across the row's width.
    QRect barLane() const;

    TrackedApp m_app;
    Platform::DesktopEntries &m_entries;
    double m_minutes = 0;
    double m_scale = 1;
    bool m_picked = false;
    double m_opacity = 1;
    double m_textHeight = 0; // of the name and time line, as last painted
};

// Every application used for a minute or more in the range; a click singles one out.
class AppsCard : public QWidget {
    Q_OBJECT
public:
    AppsCard(Platform::DesktopEntries &entries, std::function<void(qint64)> toggle, QWidget *parent = nullptr);
    void setState(const ScreenTimeState &state);
    QList<AppUseRow *> rows() const;

private:
    Platform::DesktopEntries &m_entries;
    std::function<void(qint64)> m_toggle;
    QVBoxLayout *m_rows;
    QHash<qint64, AppUseRow *> m_byApp;
};

// The range's time as a ring of applications, with the top one's share and sentence.
class MostUsedCard : public QWidget {
    Q_OBJECT
public:
    explicit MostUsedCard(QWidget *parent = nullptr);
    void setState(const ScreenTimeState &state);
    QString shareText() const;
    QString sentence() const;
    // The ring's sectors as drawn: start and span in degrees, clockwise from the top.
    struct Sector {
        TrackedApp app;
        double start = 0;
        double span = 0;
        double opacity = 1;

        friend bool operator==(const Sector &, const Sector &) = default;
    };
    QList<Sector> sectors() const;

private:
    class Ring;
    Ring *m_ring;
    QLabel *m_sentence;
};

} // namespace Plenwick
