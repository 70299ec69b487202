#pragma once

#include "app/state/Banner.h"
#include "platform/Services.h"
#include "tracking/LimitSettings.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace Plenwick {

class Tracker;

struct LimitsOptions {
    QString file;       // empty: "Plenwick/limits.json" in the application-support folder
    QTimeZone calendar; // invalid: the system's time zone
    int bannerLifeMs = Banner::lifeMs;
};

// The single owner of the limit, focus and bedtime settings, the state of their enforcement
// and the warning banner. Main thread only.
class Limits : public QObject {
    Q_OBJECT
public:
    // The application that will be asked to quit, and from when.
    struct Pending {
        QString app;
        Tracking::Instant at;
        friend bool operator==(const Pending &, const Pending &) = default;
    };

    using Options = LimitsOptions;

    // The process-wide engine, made on first use from the system's services.
    static Limits &shared();

    explicit Limits(const Platform::Services &services, Options options = {}, QObject *parent = nullptr);
    ~Limits() override;

    const Tracking::LimitSettings &settings() const { return m_settings; }
    // Stores the value; one equal to the current value notifies nobody and is not saved.
    void setSettings(const Tracking::LimitSettings &settings);
    // Changes a part in place: always notifies, and saves when the value really changed.
    void changeSettings(const std::function<void(Tracking::LimitSettings &)> &change);

    // Writes the settings file; a failure goes to the system log only.
    void save();
    // True the first time `tag` is given for `app` on the local day of `at`, false after.
    bool once(const QString &tag, const QString &app, Tracking::Instant at);
    // Shows the banner, replacing any banner still up.
    void show(const QString &title, const QString &message);
    // The enforcement tick: reads the tracker's live store before the tick adds to it.
    void check(Tracking::Instant now, const Tracker &tracker);

    QString file() const { return m_file; }
    QTimeZone calendar() const { return m_calendar; }
    const std::optional<Pending> &pending() const { return m_pending; }
    const std::optional<QString> &asked() const { return m_asked; }
    Banner &banner() { return *m_banner; }

signals:
    void settingsChanged();
    // Every banner shown, in order.
    void bannerShown(const QString &title, const QString &message);

private:
    Platform::Services m_services;
    QString m_file;
    QTimeZone m_calendar;
    Tracking::LimitSettings m_settings;
    std::optional<Pending> m_pending;
    std::optional<QString> m_asked;
    QSet<QString> m_told;
    std::unique_ptr<Banner> m_banner;
};

} // namespace Plenwick
