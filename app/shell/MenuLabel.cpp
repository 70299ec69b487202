/*
 * Derives the label's symbol and text from the model on demand and keeps just the time of the last
 * firing. The timer and the model's own signals both end in changed, after which a listener reads
 * symbol() and text() again.
 */
#include "app/shell/MenuLabel.h"

#include "app/look/Look.h"
#include "app/state/Limits.h"
#include "app/state/Model.h"
#include "tracking/Instant.h"

#include "platform/Clock.h"

namespace Plenwick {

MenuLabel::MenuLabel(Model &model, int intervalMs, QObject *parent)
    : QObject(parent), m_model(model), m_tick(model.clock().now())
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MenuLabel::fire);
    m_timer.start();
    connect(&model.limits(), &Limits::settingsChanged, this, &MenuLabel::changed);
    connect(&model, &Model::planChanged, this, &MenuLabel::changed);
    connect(&model, &Model::sourcesChanged, this, &MenuLabel::changed);
}

QString MenuLabel::symbol() const
{
    // The present moment, not the last firing: a session that has run out shows at once.
    const auto &session = m_model.limits().settings().session;
    const bool focusing = session && session->until > Tracking::Instant::fromDateTime(m_model.clock().now());
    return focusing ? QStringLiteral("moon.fill") : QStringLiteral("sun.max");
}

QString MenuLabel::text() const
{
    const double minute = m_model.nowMinute(m_tick);
    const auto block = m_model.block(minute);
    if (!block)
        return {};
    // With a block that ends at minute 600 and a tick at 570.4, 29.6 minutes are left, shown as
    // "30m".
    return block->title + QStringLiteral(", ") + durationText(block->end - minute);
}

void MenuLabel::fire()
{
    // Stored before the signals go out, so a slot that calls text() gets the new time.
    m_tick = m_model.clock().now();
    m_model.tick(m_tick);
    emit changed();
}

} // namespace Plenwick
