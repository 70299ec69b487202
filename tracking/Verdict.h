#pragma once

#include "platform/ApplicationId.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Tracking {

// Seconds before a daily limit runs out from which the verdict is a warning.
inline constexpr qint64 warnBefore = 300;
// The focus-session lengths offered, in minutes.
inline constexpr std::array<qint64, 4> focusLengths{25, 60, 120, 240};
inline constexpr qint64 breaksPerSession = 3;

// This application's own id (its desktop-file id).
inline constexpr const char *ownAppId = Platform::applicationId;

// Applications never asked to quit and never counted as bedtime or focus applications.
const QStringList &neverBlockApps();
// The Linux desktop's own components, which must likewise never be asked to quit.
const QStringList &neverBlockLinuxComponents();

// False for the ids of both lists above (exact, case-sensitive); true otherwise.
bool canBlock(const QString &app);

// "22:30" to 1350; absent when fewer than two numbers read or the result does not fit.
std::optional<qint64> clockMinutes(const QString &text);

// Whether a minute of the day lies in the window [sleep, wake), across midnight when sleep > wake.
bool inBedtime(qint64 minute, const QString &sleep, const QString &wake);
// The same with both ends already read as minutes of the day; an empty window holds no minute.
bool inWindow(qint64 minute, qint64 sleep, qint64 wake);

// The decision about one application at one moment.
class Verdict {
public:
    enum class Kind { warn, timeUp, bedtimeSoon, none, bedtime, focus };

    Verdict() = default;
    static Verdict warn(qint64 secondsLeft) { return Verdict(Kind::warn, secondsLeft, false); }
    static Verdict timeUp(bool block) { return Verdict(Kind::timeUp, 0, block); }
    static Verdict bedtimeSoon(qint64 minutesLeft) { return Verdict(Kind::bedtimeSoon, minutesLeft, false); }
    static Verdict none() { return Verdict(); }
    static Verdict bedtime() { return Verdict(Kind::bedtime, 0, false); }
    static Verdict focus() { return Verdict(Kind::focus, 0, false); }

    Kind kind() const { return m_kind; }
    // Payload of warn (1 to 300).
    qint64 secondsLeft() const { return m_kind == Kind::warn ? m_number : 0; }
    // Payload of bedtimeSoon (1 to 5).
    qint64 minutesLeft() const { return m_kind == Kind::bedtimeSoon ? m_number : 0; }
    // Payload of timeUp.
    bool block() const { return m_kind == Kind::timeUp && m_block; }

    friend bool operator==(const Verdict &, const Verdict &) = default;

    // "warn(secondsLeft: 200)", "none", ... for test output and debugging.
    QString toString() const;

private:
    Verdict(Kind kind, qint64 number, bool block) : m_kind(kind), m_number(number), m_block(block) {}
    Kind m_kind = Kind::none;
    qint64 m_number = 0;
    bool m_block = false;
};

} // namespace Tracking
