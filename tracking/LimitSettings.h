#pragma once

#include "tracking/Instant.h"
#include "tracking/Verdict.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Platform {
class Clock;
class Log;
} // namespace Platform

namespace Tracking {

// An application picked for the bedtime or focus list.
struct LimitedApp {
    QString id;   // desktop-file id
    QString name; // display name when it was picked

    friend bool operator==(const LimitedApp &, const LimitedApp &) = default;
};
size_t qHash(const LimitedApp &app, size_t seed = 0) noexcept;

// A daily allowance for one application.
struct AppLimit {
    QString id;
    QString name;
    qint64 minutes = 0;
    bool block = false; // ask the application to quit once the allowance is used up

    friend bool operator==(const AppLimit &, const AppLimit &) = default;
};

// The focus session that runs, or has run out and not been ended yet.
struct FocusSession {
    Instant until;
    qint64 breaksUsed = 0;
    std::optional<Instant> breakUntil;
    std::optional<Instant> started;

    friend bool operator==(const FocusSession &, const FocusSession &) = default;
};

// One finished focus session.
struct FocusRecord {
    Instant start;
    qint64 seconds = 0;

    friend bool operator==(const FocusRecord &, const FocusRecord &) = default;
};

// Everything the user sets for limits, focus sessions and bedtime; the whole limits file.
struct LimitSettings {
    QList<AppLimit> limits;
    bool bedtimeOn = false;
    QList<LimitedApp> bedtimeApps;
    QList<LimitedApp> focusApps;
    std::optional<FocusSession> session;
    std::optional<QList<FocusRecord>> past;
    QString sleep = QStringLiteral("22:30");
    QString wake = QStringLiteral("04:45");

    friend bool operator==(const LimitSettings &, const LimitSettings &) = default;

    // Reads the file at path. A missing file gives the defaults; a file that exists but cannot be
    // read or decoded is set aside ("limits.unreadable-<unix>.json") and the defaults are returned,
    // with one log line that says where it went. The file is written owner-only (0600).
    static LimitSettings load(const QString &path, const Platform::Clock &clock, Platform::Log &log);
    // The same with the system clock and log.
    static LimitSettings load(const QString &path);
    // Writes the file whole; returns the error's description on failure (the old file is kept).
    std::optional<QString> save(const QString &path) const;

    // Compact JSON; absent optionals are left out. Fails (absent) on a non-finite instant.
    std::optional<QByteArray> toJson() const;
    // Absent when the bytes are not a valid settings document.
    static std::optional<LimitSettings> fromJson(const QByteArray &bytes);
    // The two readers of fromJson(), which takes the first that gives settings: the quick one,
    // absent where it declines (see json/JsonRead.h), and the one of the whole rule set through
    // QJsonDocument, absent where the bytes do not decode.
    static std::optional<LimitSettings> fromJsonQuickly(const QByteArray &bytes);
    static std::optional<LimitSettings> fromJsonDocument(const QByteArray &bytes);

    // Replaces the first limit with the same id in place, or appends.
    void set(const AppLimit &limit);

    // Focus sessions and the verdict (Verdict.cpp).
    void startFocus(qint64 minutes, Instant now);
    void takeBreak(qint64 minutes, Instant now);
    void endFocus(Instant now);
    bool focusing(Instant now) const;
    Verdict verdict(const QString &app, qint64 usedSeconds, Instant now, const QTimeZone &calendar) const;
};

} // namespace Tracking
