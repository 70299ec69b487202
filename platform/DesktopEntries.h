#pragma once

#include <QList>
#include <QtGlobal>
#include <QString>

#include <optional>

namespace Platform {

// One installed application's desktop entry.
struct DesktopEntry {
    QString id; // the file id without ".desktop", e.g. "org.gnome.Calculator"
    QString name; // the localized Name
    QString icon; // Icon: a theme name or an absolute path; may be empty
    QString startupWMClass; // StartupWMClass; may be empty
    bool noDisplay = false; // NoDisplay=true: an application, but not for menus and lists

    friend bool operator==(const DesktopEntry &, const DesktopEntry &) = default;
};

// The installed applications' desktop entries. Reading them never runs anything.
class DesktopEntries {
public:
    virtual ~DesktopEntries() = default;
    // Every application entry (hidden ones, Hidden=true, left out), sorted by id.
    virtual QList<DesktopEntry> entries() = 0;
    virtual std::optional<DesktopEntry> find(const QString &id) = 0;
    // The entry whose StartupWMClass equals wmClass, else one whose id does
    // (both compared case-insensitively).
    virtual std::optional<DesktopEntry> findByWindowClass(const QString &wmClass) = 0;
    // Forgets what was read, so the next lookup sees entries installed or removed since.
    virtual void invalidate() {}
    // A number that changes whenever the lookups may answer differently (entries installed,
    // changed or removed), for those who keep what a lookup answered.
    virtual quint64 generation() { return 0; }
};

} // namespace Platform
