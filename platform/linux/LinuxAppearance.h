#pragma once

#include "platform/Appearance.h"

namespace Platform {

// The desktop's colour scheme and animation setting, read through the settings portal
// (org.freedesktop.appearance color-scheme: 1 dark, 2 light, 0 no preference; GNOME's
// org.gnome.desktop.interface enable-animations) and followed through its SettingChanged.
// Without a portal: no colour preference and animations on.
class LinuxAppearance final : public Appearance {
    Q_OBJECT
public:
    explicit LinuxAppearance(QObject *parent = nullptr);

    std::optional<bool> prefersDark() const override { return m_dark; }
    bool reduceMotion() const override { return m_reduceMotion; }

    // Portal values as the preferences they stand for.
    static std::optional<bool> darkFromColorScheme(uint scheme);
    void setColorScheme(uint scheme);
    void setAnimations(bool enabled);

private:
    void read(const QString &group, const QString &key);
    std::optional<bool> m_dark;
    bool m_reduceMotion = false;
};

} // namespace Platform
