#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

class Clock;

// The application-support folder: the XDG data home (~/.local/share), under which the
// application's files live by their "Plenwick/..." names.
class AppSupport {
public:
    // The folder that "Plenwick/usage.json" and the like are relative to.
    static QString root();
    // root() joined with a relative name such as "Plenwick/limits.json".
    static QString file(const QString &relativeName);
    // Points root() somewhere else (tests use a temporary folder); an empty path restores the default.
    static void setRoot(const QString &path);
};

enum class FileMode { Default, OwnerOnly };

// Writes a whole file in one step: creates the parent folder, writes a new file and replaces
// the old one atomically. With OwnerOnly the new file is mode 0600 before any byte is written.
// Returns the error's description on failure; the old file is then untouched.
std::optional<QString> writeWholeFile(const QString &path, const QByteArray &contents,
                                      FileMode mode = FileMode::Default);

// The name an unreadable file is set aside under: "limits.json" becomes
// "limits.unreadable-<unix seconds>.json"; with `attempt` > 0, "...-<attempt>.json".
QString setAsideName(const QString &fileName, qint64 unixSeconds, int attempt = 0);

// Moves an unreadable file out of the way, never overwriting an earlier set-aside copy.
// Returns the new path, or the error's description.
struct SetAsideResult {
    std::optional<QString> path;
    std::optional<QString> error;
};
SetAsideResult setAside(const QString &path, const Clock &clock);

} // namespace Platform
