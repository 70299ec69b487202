#pragma once

#include <QEasingCurve>
#include <QObject>

#include <functional>

class QVariantAnimation;

namespace Plenwick {

// A spring (response in seconds, damping fraction) as an easing curve over the time the spring
// takes to settle within a thousandth of the distance. Below a damping of 1 it overshoots.
struct Spring {
    double response = 0.5;
    double damping = 0.85;

    // Where the spring stands `progress` of the way through its settling time (0 = start,
    // 1 = settled), as a fraction of the distance.
    double at(double progress) const;
    QEasingCurve curve() const;
    int durationMs() const;
};

namespace Motion {
// Whether animations run; off in tests and screenshots, and under the desktop's reduce-motion
// setting. Off, every animation applies its end value at once.
bool enabled();
void setEnabled(bool enabled);

// Animates a value from `from` to `to`, calling apply() with each step; the animation belongs
// to owner and stops with it. With motion off, apply(to) runs at once and null is returned.
QVariantAnimation *animate(QObject *owner, double from, double to, const Spring &spring,
                           std::function<void(double)> apply);
QVariantAnimation *animate(QObject *owner, double from, double to, int durationMs, QEasingCurve::Type ease,
                           std::function<void(double)> apply);
} // namespace Motion

} // namespace Plenwick
