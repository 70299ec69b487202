#pragma once

#include "app/screentime/PlotFrame.h"
#include "app/screentime/ScreenTimeState.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Plenwick {

// The last seven days as stacked bars in hours, each day's total above it and the average of the
// days before today as a dashed rule; a click on a day opens it.
class WeekChart : public QWidget {
    Q_OBJECT
public:
    explicit WeekChart(std::function<void(qint64 day)> open, QWidget *parent = nullptr);

    void setState(std::shared_ptr<const ScreenTimeState> state);
    // The label of the day under the pointer.
    std::optional<QString> over() const { return m_over; }
    PlotFrame frame() const;
    // Fades the whole chart in when it takes the other chart's place.
    void fadeIn();
    QList<double> ticks() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<QString> labelAt(double x) const;
    void setOver(std::optional<QString> over);

    std::function<void(qint64)> m_open;
    std::shared_ptr<const ScreenTimeState> m_state;
    QList<ScreenTimeState::WeekDay> m_days;
    std::optional<QString> m_over;
    double m_dim = 0;
    double m_fade = 1;
};

} // namespace Plenwick
