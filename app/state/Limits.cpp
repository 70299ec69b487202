#include "app/state/Limits.h"

#include "app/shell/Look.h"
#include "app/state/SystemServices.h"
#include "app/state/Tracker.h"
#include "platform/Files.h"
#include "tracking/UsageStore.h"

namespace Plenwick {

Limits &Limits::shared()
{
    // Kept until the process ends, like the tracker that calls it.
    static Limits *instance = new Limits(systemServices());
    return *instance;
}

Limits::Limits(const Platform::Services &services, Options options, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_file(options.file.isEmpty() ? Platform::AppSupport::file(QStringLiteral("Plenwick/limits.json"))
                                    : options.file)
    , m_calendar(options.calendar.isValid() ? options.calendar : QTimeZone::systemTimeZone())
    , m_banner(std::make_unique<Banner>([screens = &services.screens] { return screens->visibleFrame(); },
                                        options.bannerLifeMs))
{
    m_settings = Tracking::LimitSettings::load(m_file, m_services.clock, m_services.log);
}

Limits::~Limits() = default;

void Limits::setSettings(const Tracking::LimitSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    emit settingsChanged();
    save();
}

void Limits::changeSettings(const std::function<void(Tracking::LimitSettings &)> &change)
{
    const Tracking::LimitSettings before = m_settings;
    change(m_settings);
    emit settingsChanged();
    if (m_settings != before)
        save();
}

void Limits::save()
{
    if (const std::optional<QString> error = m_settings.save(m_file))
        m_services.log.line(QStringLiteral("Limits could not be saved: ") + *error);
}

bool Limits::once(const QString &tag, const QString &app, Tracking::Instant at)
{
    const QString key = Tracking::UsageStore::dayKey(at, m_calendar) + QLatin1Char('|') + app + QLatin1Char('|') + tag;
    if (m_told.contains(key))
        return false;
    m_told.insert(key);
    return true;
}

void Limits::show(const QString &title, const QString &message)
{
    m_banner->show(title, message);
    emit bannerShown(title, message);
}

void Limits::check(Tracking::Instant now, const Tracker &tracker)
{
    using Kind = Tracking::Verdict::Kind;

    // A focus session whose time is over ends at the first tick after it, app or no app.
    if (m_settings.session && m_settings.session->until <= now) {
        changeSettings([now](Tracking::LimitSettings &s) { s.endFocus(now); });
        show(QStringLiteral("Focus finished"), QStringLiteral("Your apps are open to you again."));
    }

    const std::optional<Platform::RunningApplication> front = m_services.workspace.frontmostApplication();
    if (!front || !front->bundleIdentifier || front->bundleIdentifier->isEmpty())
        return;
    const QString id = *front->bundleIdentifier;
    if (m_asked && *m_asked != id)
        m_asked.reset();
    if (m_pending && m_pending->app != id)
        m_pending.reset();

    const QString name = front->localizedName && !front->localizedName->isEmpty() ? *front->localizedName : id;
    const qint64 used = tracker.store().seconds(id, now, m_calendar);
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
