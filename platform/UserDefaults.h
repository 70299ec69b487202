#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace Platform {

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
class SettingsDefaults final : public UserDefaults {
public:
    SettingsDefaults();                             // the user's "Plenwick/Plenwick" settings
    explicit SettingsDefaults(const QString &path); // an ini file at path
    ~SettingsDefaults() override;

    std::optional<QString> string(const QString &key) const override;
    std::optional<bool> boolean(const QString &key) const override;
    std::optional<QByteArray> data(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void setData(const QString &key, const QByteArray &value) override;
    void remove(const QString &key) override;

    QString fileName() const;

private:
    void store(const QString &key, const QVariant &value);
    void restrict();
    std::unique_ptr<QSettings> m_settings;
};

} // namespace Platform
