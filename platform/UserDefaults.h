#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace Platform {

class Clock;
class Log;

// The user defaults: small values by key.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    virtual std::optional<QString> string(const QString &key) const = 0;
    virtual std::optional<bool> boolean(const QString &key) const = 0;
    virtual std::optional<QByteArray> data(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void setData(const QString &key, const QByteArray &value) = 0;
    virtual void remove(const QString &key) = 0;

    // The process-wide defaults (QSettings, organisation and application "Plenwick").
    static UserDefaults &standard();
};

// QSettings-backed defaults. The file is kept at mode 0600: it may hold a sign-in verifier.
// What is at its path is looked at before QSettings opens it (a FIFO there would block the start
// for good): anything but a regular file is set aside, as an unreadable data file is, and where
// that fails the defaults are kept in memory only, for this run; either way with one log line.
class SettingsDefaults final : public UserDefaults {
public:
    SettingsDefaults();                             // the user's "Plenwick/Plenwick.ini" settings
    explicit SettingsDefaults(const QString &path); // an ini file at path
    SettingsDefaults(const QString &path, const Clock &clock, Log &log);
    ~SettingsDefaults() override;

    // Where the user's settings are: "Plenwick/Plenwick.ini" in the XDG config home.
    static QString userFile();

    std::optional<QString> string(const QString &key) const override;
    std::optional<bool> boolean(const QString &key) const override;
    std::optional<QByteArray> data(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void setData(const QString &key, const QByteArray &value) override;
    void remove(const QString &key) override;

    QString fileName() const;
    // Whether the values live in memory only (the file could not be used).
    bool inMemory() const { return !m_settings; }

private:
    std::optional<QVariant> value(const QString &key) const;
    void store(const QString &key, const QVariant &value);
    void restrict();
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    QMap<QString, QVariant> m_memory; // without a file
};

} // namespace Platform
