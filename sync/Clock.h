#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Platform {
class Clock;
class UserDefaults;
}

namespace Sync {

// Stamps every local field write: "<13-digit ms>-<4-digit counter>-<device>".
// Stamps from one clock strictly increase as plain text, even when the wall
// clock stands still or goes back, and move past stamps seen from the server.
class HybridClock {
public:
    using Now = std::function<qint64()>; // milliseconds since 1970 UTC

    // device: 1 to 40 ASCII letters, digits or "_" (see isValidDevice).
    // last: a stamp issued by this device in an earlier run; unparseable or absent starts at 0/0.
    HybridClock(QString device, std::optional<QString> last, Now now);

    const QString &device() const { return m_device; }
    // The stamp of the current position, with this clock's device.
    QString last() const;

    // Issues a new stamp.
    QString tick();
    // Moves past a stamp seen from the server; ignores unparseable stamps and
    // stamps more than 24 hours ahead of now().
    void receive(const QString &stamp);

    struct Parsed {
        qint64 ms = 0;
        int counter = 0;
    };
    static std::optional<Parsed> parse(const QString &stamp);
    static QString format(qint64 ms, int counter, const QString &device);
    static bool isValidDevice(const QString &device);

    // A time source reading a platform clock in whole milliseconds.
    static Now millisecondsOf(const Platform::Clock &clock);

    static constexpr qint64 maxAheadMs = 86'400'000;

private:
    qint64 m_lastMs = 0;
    int m_lastCounter = 0;
    QString m_device;
    Now m_now;
};

// This machine's sync device id, "mac_" and 12 lower-case hex digits, kept in
// the user defaults under "syncDevice". Made and stored on first use; a stored
// text the clock cannot take as a device id is replaced by a new one.
QString syncDevice(Platform::UserDefaults &defaults);

} // namespace Sync
