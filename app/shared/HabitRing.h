#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>

class QVariantAnimation;

namespace Plenwick {

class NumericTransition;

// One habit as a circular progress ring with its symbol inside, its name and a line of progress
// below; a click runs the action, when there is one. Painted: a 52 px ring of width 6 that starts
// at the top and grows clockwise. Accessible as "<name>, <detail>".
class HabitRing : public QAbstractButton {
    Q_OBJECT
public:
    HabitRing(const QString &name, const QString &detail, const QString &icon, double value,
              std::function<QColor()> color, std::function<void()> action, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString detail() const { return m_detail; }
    // The fraction drawn, 0 to 1 (values outside are drawn at the nearer end).
    double value() const { return m_value; }
    bool hasAction() const { return bool(m_action); }

    // The model moved on: new progress, shown with a short spring, the detail's figures with
    // the numeric-text transition.
    void setProgress(const QString &detail, double value);
    NumericTransition *detailTransition() const { return m_detailText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int ringSize = 52;
    static constexpr int lineWidth = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshName();

    QString m_name;
    QString m_detail;
    QString m_icon;
    double m_value;
    double m_shown; // the value drawn, which follows m_value
    std::function<QColor()> m_color;
    std::function<void()> m_action;
    NumericTransition *m_detailText; // the detail as drawn, changing with the numeric-text transition
    QPointer<QVariantAnimation> m_glide;
};

} // namespace Plenwick
