#include "app/look/Motion.h"

#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace Plenwick {

namespace {

constexpr double tolerance = 1e-3;

// Damping outside a sane range would never settle (0) or crawl; keep it workable.
double usableDamping(double damping)
{
    return std::isfinite(damping) ? std::clamp(damping, 0.05, 20.0) : 1.0;
}

// The step response of a spring of damping ζ released at rest at 0 towards 1, at u = ω·t.
// Scaled this way it depends on the damping alone; the response only stretches time.
double stepResponse(double zeta, double u)
{
    if (std::abs(zeta - 1) < 1e-4)
        return 1 - std::exp(-u) * (1 + u);
    if (zeta < 1) {
        const double wd = std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * u) * (std::cos(wd * u) + zeta / wd * std::sin(wd * u));
    }
    // Over-damped: cosh and sinh written as the two decaying exponentials, finite for large u.
    const double wd = std::sqrt(zeta * zeta - 1);
    return 1 - 0.5 * ((1 + zeta / wd) * std::exp((wd - zeta) * u) + (1 - zeta / wd) * std::exp(-(wd + zeta) * u));
}

// The u from which the response stays within the tolerance of 1.
double settlePoint(double zeta)
{
    if (zeta >= 1 - 1e-4) {
        // No overshoot: the distance left only shrinks, so bisect for the tolerance.
        double lo = 0;
        double hi = 1;
        while (1 - stepResponse(zeta, hi) > tolerance)
            hi *= 2;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (1 - stepResponse(zeta, mid) > tolerance ? lo : hi) = mid;
        }
        return hi;
    }
    // Past the envelope's bound the swing cannot leave the tolerance; walk back to the last
    // moment that does.
    const double wd = std::sqrt(1 - zeta * zeta);
    const double bound = std::log(1 / (tolerance * wd)) / zeta;
    constexpr double step = 1e-3;
    for (double u = bound; u > 0; u -= step)
        if (std::abs(1 - stepResponse(zeta, u)) > tolerance)
            return u + step;
    return bound;
}

// QEasingCurve takes a plain function, so each damping in use gets one of a few slots; the
// shape depends on the damping alone. Past the last slot the nearest damping is used.
struct Slot {
    double zeta = 0;
    double settle = 0;
};
constexpr int slotCount = 16;
std::array<Slot, slotCount> g_slots;
int g_slotsUsed = 0;

int slotFor(double zeta)
{
    int nearest = -1;
    for (int i = 0; i < g_slotsUsed; ++i) {
        if (g_slots[i].zeta == zeta)
            return i;
        if (nearest < 0 || std::abs(g_slots[i].zeta - zeta) < std::abs(g_slots[nearest].zeta - zeta))
            nearest = i;
    }
    if (g_slotsUsed == slotCount)
        return nearest;
    g_slots[g_slotsUsed] = {zeta, settlePoint(zeta)};
    return g_slotsUsed++;
}

double slotValue(const Slot &slot, double progress)
{
    if (progress >= 1)
        return 1;
    return stepResponse(slot.zeta, std::max(0.0, progress) * slot.settle);
}

template <int N>
qreal slotCurve(qreal progress)
{
    return slotValue(g_slots[N], progress);
}

template <int... N>
constexpr std::array<QEasingCurve::EasingFunction, sizeof...(N)> slotCurves(std::integer_sequence<int, N...>)
{
    return {&slotCurve<N>...};
}
constexpr auto g_curves = slotCurves(std::make_integer_sequence<int, slotCount>{});

bool g_enabled = true;

QVariantAnimation *run(QObject *owner, double from, double to, int durationMs, const QEasingCurve &curve,
                       std::function<void(double)> apply)
{
    if (!g_enabled || !owner || durationMs <= 0 || from == to) {
        apply(to);
        return nullptr;
    }
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply = std::move(apply)](const QVariant &value) { apply(value.toDouble()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace

double Spring::at(double progress) const
{
    if (!(response > 0) || !std::isfinite(response))
        return 1;
    return slotValue(g_slots[slotFor(usableDamping(damping))], progress);
}

QEasingCurve Spring::curve() const
{
    QEasingCurve curve;
    if (response > 0 && std::isfinite(response))
        curve.setCustomType(g_curves[slotFor(usableDamping(damping))]);
    return curve;
}

int Spring::durationMs() const
{
    if (!(response > 0) || !std::isfinite(response))
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double seconds = g_slots[slotFor(usableDamping(damping))].settle / omega;
    return int(std::min(std::ceil(seconds * 1000), 60000.0));
}

namespace Motion {

bool enabled() { return g_enabled; }
void setEnabled(bool enabled) { g_enabled = enabled; }

QVariantAnimation *animate(QObject *owner, double from, double to, const Spring &spring,
                           std::function<void(double)> apply)
{
    return run(owner, from, to, spring.durationMs(), spring.curve(), std::move(apply));
}

QVariantAnimation *animate(QObject *owner, double from, double to, int durationMs, QEasingCurve::Type ease,
                           std::function<void(double)> apply)
{
    return run(owner, from, to, durationMs, QEasingCurve(ease), std::move(apply));
}

} // namespace Motion

} // namespace Plenwick
