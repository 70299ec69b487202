#include "app/state/Limits.h"

#include "app/look/Look.h"
#include "app/state/Tracker.h"

#include <algorithm>

// The enforcement tick: the verdict for the frontmost application becomes a notice, or a
// countdown banner and then one polite request to quit.

namespace Plenwick {

void Limits::check(Tracking::Instant now, const Tracker &tracker)
{
    using Kind = Tracking::Verdict::Kind;

    // A focus session whose time is over ends at the first tick after it, app or no app.
    if (m_settings.session && m_settings.session->until <= now) {
        changeSettings([now](Tracking::LimitSettings &s) { s.endFocus(now); });
        show(QStringLiteral("Focus finished"), QStringLiteral("Your apps are open to you again."));
    }

    const std::optional<Platform::RunningApplication> front = tracker.frontmostApplication();
    if (!front || !front->bundleIdentifier || front->bundleIdentifier->isEmpty())
        return;
    const QString id = *front->bundleIdentifier;
    if (m_asked && *m_asked != id)
        m_asked.reset();
    if (m_pending && m_pending->app != id)
        m_pending.reset();

    const QString name = front->localizedName && !front->localizedName->isEmpty() ? *front->localizedName : id;
    // Today's seconds matter only to an app with a limit; the record is not looked into otherwise.
    const auto &limits = m_settings.limits;
    const bool limited = std::any_of(limits.cbegin(), limits.cend(), [&id](const auto &l) { return l.id == id; });
    const qint64 used = limited ? tracker.store().seconds(id, now, m_calendar) : 0;
    const Tracking::Verdict verdict = m_settings.verdict(id, used, now, m_calendar);

    QString title;
    switch (verdict.kind()) {
    case Kind::warn:
        if (once(QStringLiteral("warn"), id, now))
            show(name + QStringLiteral(": ") + durationText(double(verdict.secondsLeft()) / 60.0)
                     + QStringLiteral(" left"),
                 QStringLiteral("That's today's limit."));
        return;
    case Kind::timeUp:
        if (!verdict.block()) {
            if (once(QStringLiteral("up"), id, now))
                show(QStringLiteral("Time's up for ") + name, QStringLiteral("You've used today's limit."));
            return;
        }
        title = QStringLiteral("Time's up for ") + name;
        break;
    case Kind::bedtimeSoon:
        if (once(QStringLiteral("soon"), id, now))
            show(QStringLiteral("Bedtime in ") + QString::number(verdict.minutesLeft()) + QStringLiteral(" min"),
                 name + QStringLiteral(" will close then."));
        return;
    case Kind::none:
        m_pending.reset();
        return;
    case Kind::bedtime:
        title = QStringLiteral("It's bedtime");
        break;
    case Kind::focus:
        title = QStringLiteral("You're in a focus session");
        break;
    }

    // A blocking verdict: count down, then ask once for as long as the application stays in front.
    if (m_asked == id)
        return;
    if (m_pending) {
        if (now >= m_pending->at) {
            m_pending.reset();
            m_asked = id;
            m_services.workspace.requestQuit(id);
        }
        return;
    }
    // Focus countdowns are always short and leave the day's long countdown unused.
    int delay = 3;
    if (verdict.kind() != Kind::focus && once(QStringLiteral("closing"), id, now))
        delay = 10;
    m_pending = Pending{id, now + delay};
    show(title, name + QStringLiteral(" will be asked to quit in ") + QString::number(delay)
                    + QStringLiteral(" seconds."));
}

} // namespace Plenwick
