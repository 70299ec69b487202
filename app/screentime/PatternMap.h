#pragma once

#include "app/screentime/ScreenTimeState.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Plenwick {

// When in the week the computer is used: seven weekday rows by 24 hours, each cell as strong as
// the average minutes of that hour on that weekday.
class PatternMap : public QWidget {
    Q_OBJECT
public:
    explicit PatternMap(QWidget *parent = nullptr);

    void setState(std::shared_ptr<const ScreenTimeState> state);
    // The description of the cell under the pointer.
    std::optional<QString> over() const { return m_over; }
    QString line() const;
    // The cell's rectangle (row 0 Monday) and its opacity.
    QRectF cellRect(int row, int hour) const;
    double cellOpacity(int row, int hour) const;

    static const QStringList &names();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double gridTop() const;
    QRectF cellRect(int row, int hour, double top) const;
    QColor color() const;
    std::shared_ptr<const ScreenTimeState> m_state;
    ScreenTimeState::Grid m_grid{};
    double m_peak = 1;
    std::optional<QString> m_over;
};

} // namespace Plenwick
