/*
 * Holds the limit settings in memory, writes them to a file after a change, and raises banners on
 * behalf of the enforcement tick. Both ways of changing settings update the value first, then
 * notify, then save, so listeners already read the new value.
 */
#include "app/state/Limits.h"

#include "app/state/SystemServices.h"
#include "platform/Clock.h"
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
    , m_calendar(options.calendar.isValid() ? options.calendar : Platform::localTimeZone())
    , m_banner(std::make_unique<Banner>([screens = &services.screens] { return screens->visibleFrame(); },
                                        options.bannerLifeMs))
{
    // Loading needs the file path and the services, so it waits until the members are set.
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
    // The copy is what decides about saving, since the callback edits the live value directly.
    const Tracking::LimitSettings before = m_settings;
    change(m_settings);
    emit settingsChanged();
    if (m_settings != before)
        save();
}

void Limits::save()
{
    // A failed write leaves the settings in memory in force.
    if (const std::optional<QString> error = m_settings.save(m_file))
        m_services.log.line(QStringLiteral("Limits could not be saved: ") + *error);
}

bool Limits::once(const QString &tag, const QString &app, Tracking::Instant at)
{
    // The day is part of the key, so a notice becomes due again on the next local day. The keys
    // live only in memory, so a restart forgets them.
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

} // namespace Plenwick
