#include "tracking/Verdict.h"

#include "tracking/Checked.h"
#include "tracking/LimitSettings.h"

#include <cmath>

namespace Tracking {

const QStringList &neverBlockApps()
{
    static const QStringList ids{
        QString::fromLatin1(ownAppId),
        QString::fromLatin1(ownAppId) + QStringLiteral(".preview"),
        QStringLiteral("com.apple.finder"),
        QStringLiteral("com.apple.dock"),
        QStringLiteral("com.apple.loginwindow"),
        QStringLiteral("com.apple.systempreferences"),
        QStringLiteral("com.apple.ActivityMonitor"),
        QStringLiteral("com.apple.systemuiserver"),
        QStringLiteral("com.apple.controlcenter"),
        QStringLiteral("com.apple.notificationcenterui"),
        QStringLiteral("com.apple.SecurityAgent"),
    };
    return ids;
}

const QStringList &neverBlockLinuxComponents()
{
    // Desktop-file ids of the shells, panels, file managers, settings, system monitors, screen
    // lockers and polkit agents of GNOME, KDE Plasma, Xfce, Cinnamon, MATE and LXQt.
    static const QStringList ids{
        // desktop shells, panels and desktops
        QStringLiteral("org.gnome.Shell"),
        QStringLiteral("gnome-shell"),
        QStringLiteral("org.kde.plasmashell"),
        QStringLiteral("plasmashell"),
        QStringLiteral("xfce4-panel"),
        QStringLiteral("xfdesktop"),
        QStringLiteral("cinnamon"),
        QStringLiteral("mate-panel"),
        QStringLiteral("lxqt-panel"),
        // file managers
        QStringLiteral("org.gnome.Nautilus"),
        QStringLiteral("nautilus"),
        QStringLiteral("org.kde.dolphin"),
        QStringLiteral("thunar"),
        QStringLiteral("Thunar"),
        QStringLiteral("nemo"),
        QStringLiteral("caja"),
        QStringLiteral("pcmanfm-qt"),
        // settings
        QStringLiteral("org.gnome.Settings"),
        QStringLiteral("gnome-control-center"),
        QStringLiteral("systemsettings"),
        QStringLiteral("org.kde.systemsettings"),
        QStringLiteral("xfce-settings-manager"),
        QStringLiteral("cinnamon-settings"),
        QStringLiteral("mate-control-center"),
        QStringLiteral("lxqt-config"),
        // system monitors
        QStringLiteral("org.gnome.SystemMonitor"),
        QStringLiteral("gnome-system-monitor"),
        QStringLiteral("org.kde.plasma-systemmonitor"),
        QStringLiteral("org.kde.ksysguard"),
        QStringLiteral("xfce4-taskmanager"),
        QStringLiteral("mate-system-monitor"),
        QStringLiteral("lxqt-qps"),
        // screen lockers
        QStringLiteral("org.gnome.ScreenSaver"),
        QStringLiteral("kscreenlocker_greet"),
        QStringLiteral("xfce4-screensaver"),
        QStringLiteral("light-locker"),
        QStringLiteral("cinnamon-screensaver"),
        QStringLiteral("mate-screensaver"),
        QStringLiteral("xscreensaver"),
        // polkit agents
        QStringLiteral("polkit-gnome-authentication-agent-1"),
        QStringLiteral("org.kde.polkit-kde-authentication-agent-1"),
        QStringLiteral("polkit-kde-authentication-agent-1"),
        QStringLiteral("xfce-polkit"),
        QStringLiteral("polkit-mate-authentication-agent-1"),
        QStringLiteral("lxqt-policykit-agent"),
    };
    return ids;
}

bool canBlock(const QString &app)
{
    return !neverBlockApps().contains(app) && !neverBlockLinuxComponents().contains(app);
}

namespace {
// A whole decimal integer: an optional sign, then digits and nothing else; absent when it does
// not fit in 64 bits.
std::optional<qint64> readWhole(QStringView piece)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) {
        negative = piece[i] == u'-';
        ++i;
    }
    if (i == piece.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Accumulate on the side of the sign so that the most negative value still reads.
        if (__builtin_mul_overflow(value, qint64(10), &value)
            || __builtin_add_overflow(value, negative ? -digit : digit, &value))
            return std::nullopt;
    }
    return value;
}
} // namespace

std::optional<qint64> clockMinutes(const QString &text)
{
    qint64 numbers[2];
    int count = 0;
    for (const QStringView piece : QStringView(text).split(u':', Qt::SkipEmptyParts)) {
        if (const auto n = readWhole(piece)) {
            numbers[count++] = *n;
            if (count == 2)
                break;
        }
    }
    if (count < 2)
        return std::nullopt;
    qint64 minutes;
    if (__builtin_mul_overflow(numbers[0], qint64(60), &minutes)
        || __builtin_add_overflow(minutes, numbers[1], &minutes))
        return std::nullopt;
    return minutes;
}

bool inWindow(qint64 m, qint64 s, qint64 w)
{
    if (s == w)
        return false;
    if (s < w)
        return s <= m && m < w;
    return m >= s || m < w;
}

namespace {
bool listed(const QList<LimitedApp> &apps, const QString &id)
{
    for (const LimitedApp &app : apps) {
        if (app.id == id)
            return true;
    }
    return false;
}

bool breakRunning(const FocusSession &session, Instant now)
{
    return session.breakUntil && *session.breakUntil > now;
}

// now + minutes, in floating point as the instants are.
Instant later(Instant now, qint64 minutes)
{
    return now + double(minutes) * 60.0;
}
} // namespace

bool inBedtime(qint64 minute, const QString &sleep, const QString &wake)
{
    const auto s = clockMinutes(sleep);
    const auto w = clockMinutes(wake);
    return s && w && inWindow(minute, *s, *w);
}

QString Verdict::toString() const
{
    switch (m_kind) {
    case Kind::warn:
        return QStringLiteral("warn(secondsLeft: %1)").arg(m_number);
    case Kind::timeUp:
        return QStringLiteral("timeUp(block: %1)").arg(m_block ? u"true" : u"false");
    case Kind::bedtimeSoon:
        return QStringLiteral("bedtimeSoon(minutesLeft: %1)").arg(m_number);
    case Kind::none:
        return QStringLiteral("none");
    case Kind::bedtime:
        return QStringLiteral("bedtime");
    case Kind::focus:
        return QStringLiteral("focus");
    }
    return QString();
}

Verdict LimitSettings::verdict(const QString &app, qint64 usedSeconds, Instant now,
                               const QTimeZone &calendar) const
{
    // The long lists of desktop components that are never closed are looked through only for an
    // app that a bedtime, a focus session or a limit names, as the verdict is asked every second.
    std::optional<bool> knownBlockable;
    const auto blockable = [&] {
        if (!knownBlockable)
            knownBlockable = canBlock(app);
        return *knownBlockable;
    };
    const bool bedtimeApp = bedtimeOn && listed(bedtimeApps, app) && blockable();
    // The sleep text is read once, for both bedtime verdicts, and only for an app bedtime closes.
    const std::optional<qint64> s = bedtimeApp ? clockMinutes(sleep) : std::nullopt;
    qint64 m = 0;
    if (s) {
        const LocalTime local = localTime(now, calendar);
        m = local.hour * 60 + local.minute;
    }

    if (s) {
        const std::optional<qint64> w = clockMinutes(wake);
        if (w && inWindow(m, *s, *w))
            return Verdict::bedtime();
    }

    if (session && session->until > now && !breakRunning(*session, now) && listed(focusApps, app) && blockable())
        return Verdict::focus();

    for (const AppLimit &limit : limits) {
        if (limit.id != app)
            continue;
        const qint64 left = Checked::sub(Checked::mul(limit.minutes, 60), usedSeconds);
        if (left <= 0)
            return Verdict::timeUp(limit.block && blockable());
        if (left <= warnBefore)
            return Verdict::warn(left);
        break;
    }

    if (s) {
        // Wide enough that no sleep text overflows; the remainder keeps the dividend's sign.
        const __int128 k = (__int128(*s) - m + 1440) % 1440;
        if (k >= 1 && k <= 5)
            return Verdict::bedtimeSoon(qint64(k));
    }
    return Verdict::none();
}

void LimitSettings::startFocus(qint64 minutes, Instant now)
{
    session = FocusSession{later(now, minutes), 0, std::nullopt, now};
}

void LimitSettings::takeBreak(qint64 minutes, Instant now)
{
    if (!session || !(session->until > now) || session->breaksUsed >= breaksPerSession
        || breakRunning(*session, now))
        return;
    session->breaksUsed += 1;
    session->breakUntil = later(now, minutes);
}

void LimitSettings::endFocus(Instant now)
{
    if (session && session->started) {
        const Instant end = std::min(session->until, now);
        const double elapsed = std::trunc(end - *session->started);
        // Only whole seconds that fit are recorded; a damaged file's instants may not.
        if (elapsed >= 60 && elapsed < 9.2e18) {
            if (!past)
                past.emplace();
            past->append(FocusRecord{*session->started, qint64(elapsed)});
        }
    }
    session.reset();
}

bool LimitSettings::focusing(Instant now) const
{
    return session && session->until > now;
}

} // namespace Tracking
