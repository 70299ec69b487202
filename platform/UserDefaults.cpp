/*
 * Keeps small settings in an ini file through QSettings, or in a map when the path cannot be used.
 * The constructor decides this once: m_settings stays null if makeUsable() fails, and reads,
 * writes and removals branch on that pointer. With a file, each change is synced at once and
 * followed by restrict(), which puts the owner-only mode back.
 */
#include "platform/UserDefaults.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Platform {

namespace {

// Creates the settings file owner-only before QSettings first writes it.
void prepareFile(const QString &path)
{
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.close();
        }
    }
    // Also narrows a file that was already there, which the branch above leaves alone.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Whether the path is free for QSettings: nothing there, or a regular file. Anything else is set
// aside; false where that failed too.
bool makeUsable(const QString &path, const Clock &clock, Log &log)
{
    const PathKind at = lookAt(path);
    if (at.state != PathKind::State::Other)
        return true;
    const SetAsideResult moved = setAside(path, clock);
    // A reported move is not enough: the path is looked at again, and if something is there once
    // more the settings go to memory. No error need be set in that case, hence the "it came back"
    // text below.
    if (moved.path && lookAt(path).state == PathKind::State::Missing) {
        log.line(QStringLiteral("The settings file %1 could not be read (%2); set aside as %3")
                     .arg(path, at.problem, QFileInfo(*moved.path).fileName()));
        return true;
    }
    log.line(QStringLiteral("The settings file %1 could not be read (%2) and could not be set aside (%3); "
                            "settings are kept only until the app ends")
                 .arg(path, at.problem, moved.error.value_or(QStringLiteral("it came back"))));
    return false;
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    // Built at first use and destroyed at process exit, when the destructor syncs once more.
    static SettingsDefaults defaults;
    return defaults;
}

QString SettingsDefaults::userFile()
{
    // Where QSettings keeps the user's "Plenwick"/"Plenwick" ini settings; named here so that the
    // path can be looked at before QSettings opens anything.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Plenwick/Plenwick.ini");
}

SettingsDefaults::SettingsDefaults() : SettingsDefaults(userFile()) {}

SettingsDefaults::SettingsDefaults(const QString &path) : SettingsDefaults(path, Clock::system(), Log::system()) {}

SettingsDefaults::SettingsDefaults(const QString &path, const Clock &clock, Log &log) : m_path(path)
{
    // Returning here leaves m_settings null, which inMemory() reports and which sends value(),
    // store() and remove() to m_memory.
    if (!makeUsable(path, clock, log))
        return;
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    prepareFile(path);
}

SettingsDefaults::~SettingsDefaults()
{
    if (!m_settings)
        return;
    m_settings->sync();
    restrict();
}

QString SettingsDefaults::fileName() const
{
    return m_path;
}

std::optional<QVariant> SettingsDefaults::value(const QString &key) const
{
    // A missing key gives an invalid QVariant from QSettings and from the map alike, so absent
    // stays distinct from a stored false.
    const QVariant v = m_settings ? m_settings->value(key) : m_memory.value(key);
    if (!v.isValid())
        return std::nullopt;
    return v;
}

std::optional<QString> SettingsDefaults::string(const QString &key) const
{
    const std::optional<QVariant> v = value(key);
    return v ? std::optional(v->toString()) : std::nullopt;
}

std::optional<bool> SettingsDefaults::boolean(const QString &key) const
{
    const std::optional<QVariant> v = value(key);
    // An ini file holds text, so a value read from disk may arrive as a string: toBool() takes
    // "false", "0" and the empty string as false and other strings as true.
    return v ? std::optional(v->toBool()) : std::nullopt;
}

std::optional<QByteArray> SettingsDefaults::data(const QString &key) const
{
    const std::optional<QVariant> v = value(key);
    return v ? std::optional(v->toByteArray()) : std::nullopt;
}

void SettingsDefaults::setString(const QString &key, const QString &value) { store(key, value); }
void SettingsDefaults::setBool(const QString &key, bool value) { store(key, value); }
void SettingsDefaults::setData(const QString &key, const QByteArray &value) { store(key, value); }

void SettingsDefaults::remove(const QString &key)
{
    if (!m_settings) {
        m_memory.remove(key);
        return;
    }
    m_settings->remove(key);
    m_settings->sync();
    restrict();
}

void SettingsDefaults::store(const QString &key, const QVariant &value)
{
    if (!m_settings) {
        m_memory.insert(key, value);
        return;
    }
    m_settings->setValue(key, value);
    // The sync may put a new file in place of the old one, so the mode is set after it, not
    // before.
    m_settings->sync();
    restrict();
}

// Needs a non-null m_settings; the destructor, store() and remove() check that before they call
// it.
void SettingsDefaults::restrict()
{
    const QString path = m_settings->fileName();
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace Platform
