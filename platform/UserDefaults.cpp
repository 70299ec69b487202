#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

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
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    static SettingsDefaults defaults;
    return defaults;
}

SettingsDefaults::SettingsDefaults()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Plenwick"), QStringLiteral("Plenwick")))
{
    prepareFile(m_settings->fileName());
}

SettingsDefaults::SettingsDefaults(const QString &path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    prepareFile(path);
}

SettingsDefaults::~SettingsDefaults()
{
    m_settings->sync();
    restrict();
}

QString SettingsDefaults::fileName() const
{
    return m_settings->fileName();
}

std::optional<QString> SettingsDefaults::string(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> SettingsDefaults::boolean(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toBool();
}

std::optional<QByteArray> SettingsDefaults::data(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toByteArray();
}

void SettingsDefaults::setString(const QString &key, const QString &value) { store(key, value); }
void SettingsDefaults::setBool(const QString &key, bool value) { store(key, value); }
void SettingsDefaults::setData(const QString &key, const QByteArray &value) { store(key, value); }

void SettingsDefaults::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
    restrict();
}

void SettingsDefaults::store(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
    restrict();
}

void SettingsDefaults::restrict()
{
    const QString path = m_settings->fileName();
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace Platform
