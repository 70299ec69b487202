#pragma once

#include "app/look/Motion.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPainter;
class QVariantAnimation;

namespace Plenwick {

// The numeric-text transition: when a number's text changes, the characters that changed leave
// (upwards when counting up, downwards when counting down) and fade while the new ones come in
// from the other side; the characters both texts share stay, gliding if the text's length
// changed. It runs on a spring, only where it is seen: with motion off (reduce motion, tests),
// or while its host is hidden or scrolled out of sight, the new text shows at once.
class NumericTransition : public QObject {
public:
    enum class Count { up, down };

    // Drawn in `host`, which it repaints while it runs (every frameMs when given, else with each
    // step of the animation clock).
    explicit NumericTransition(QWidget *host, int frameMs = 0, Spring spring = {0.5, 0.85});

    const QString &text() const { return m_text; }
    // `animate` false: at once (the caller's own reason to keep still).
    void setText(const QString &text, Count count, bool animate = true);
    bool isRunning() const { return m_progress < 1; }
    Count count() const { return m_count; }
    // Where the transition stands, 0 (the old text) to 1 (the new); for tests.
    double progress() const { return m_progress; }

    // Draws the text as the transition has it now, in the painter's font, aligned in `box`
    // (left, right or centred across; centred down).
    void paint(QPainter &p, const QRectF &box, Qt::Alignment alignment, const QColor &ink) const;

private:
    void advance(double v);
    void nextFrame();

    QWidget *m_host;
    int m_frameMs;
    Spring m_spring;
    QString m_text;
    QString m_previous;
    Count m_count = Count::up;
    double m_progress = 1;
    QPointer<QVariantAnimation> m_run; // unpaced: on the animation clock
    QTimer m_frames;                   // paced: every m_frameMs
    QElapsedTimer m_started;
};

// A one-line number in a colour that follows the look (none: the palette's text colour),
// changing with the numeric-text transition.
class NumericLabel : public QWidget {
    Q_OBJECT
public:
    NumericLabel(std::function<QColor()> color, Qt::Alignment alignment, QWidget *parent = nullptr, int frameMs = 0);
    QString text() const { return m_transition->text(); }
    void setText(const QString &text, NumericTransition::Count count, bool animate = true);
    NumericTransition *transition() const { return m_transition; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_color;
    Qt::Alignment m_alignment;
    NumericTransition *m_transition;
};

} // namespace Plenwick
