#pragma once

#include "app/screentime/PlotFrame.h"
#include "app/screentime/ScreenTimeState.h"

#include <QPainterPath>
#include <QWidget>

#include <memory>
#include <optional>

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

class HourBox;

// One day hour by hour: a stack of an application's pieces per hour, the usual use as a dashed line,
// and the detail of the hour under the pointer in a box that never takes the pointer.
class HourChart : public QWidget {
    Q_OBJECT
public:
    explicit HourChart(Platform::DesktopEntries &entries, QWidget *parent = nullptr);
    ~HourChart() override;

    void setState(std::shared_ptr<const ScreenTimeState> state);
    std::optional<int> hour() const { return m_hour; }
    PlotFrame frame() const;
    // Fades the whole chart in when it takes the other chart's place.
    void fadeIn();
    // The hover box, for tests: shown while an hour is under the pointer.
    QWidget *box() const;
    QStringList boxLines() const;
    // The widget the hover box floats in, so that it may reach past the chart's edges (default: the chart).
    void setBoxHost(QWidget *host);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHour(std::optional<int> hour);
    void placeBox();
    QRect column(int hour) const;

    std::shared_ptr<const ScreenTimeState> m_state;
    // What the last state gave to draw: a new state repaints only the hours whose pieces changed.
    QList<ScreenTimeState::Piece> m_pieces;
    std::optional<QList<double>> m_usual;
    QString m_caption;
    // The usual line's dashes as an outline, made again when the line or the size changes.
    std::optional<QPainterPath> m_dashes;
    std::optional<int> m_hour;
    double m_dim = 0;
    double m_fade = 1; // 0: nothing dimmed; 1: hours other than m_hour at 0.4
    HourBox *m_box;
};

} // namespace Plenwick
