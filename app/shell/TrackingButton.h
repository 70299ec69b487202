#pragma once

#include <QAbstractButton>
#include <functional>

namespace Plenwick {

// The sidebar's pause and resume button: the tracking symbol, "Tracking is on" or "Tracking
// paused", and a caption below; the whole width is its hit area.
class TrackingButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TrackingButton(QWidget *parent = nullptr);

    void setState(bool paused, const QString &caption);
    bool paused() const { return m_paused; }
    QString caption() const { return m_caption; }
    QString headline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_paused = false;
    QString m_caption;
};

} // namespace Plenwick
