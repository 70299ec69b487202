#include "sync/Clock.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QUuid>

namespace Sync {

namespace {
constexpr int counterLimit = 10000;

// Digits with an optional leading "+", exactly as wide as given.
std::optional<qint64> fixedWidthNumber(QStringView text, qsizetype width)
{
    if (text.size() != width)
        return std::nullopt;
    QStringView digits = text;
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    qint64 n = 0;
    for (QChar ch : digits) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        n = n * 10 + (ch.unicode() - u'0');
    }
    return n;
}
} // namespace

HybridClock::HybridClock(QString device, std::optional<QString> last, Now now)
    : m_device(std::move(device)), m_now(std::move(now))
{
    Q_ASSERT(isValidDevice(m_device));
    if (last) {
        if (const std::optional<Parsed> parsed = parse(*last)) {
            m_lastMs = parsed->ms;
            m_lastCounter = parsed->counter;
        }
    }
}

QString HybridClock::last() const
{
    return format(m_lastMs, m_lastCounter, m_device);
}

QString HybridClock::tick()
{
    const qint64 n = m_now();
    if (m_lastMs >= n) {
        const int counter = m_lastCounter + 1;
        if (counter < counterLimit) {
            m_lastCounter = counter;
        } else {
            m_lastMs += 1;
            m_lastCounter = 0;
        }
    } else {
        m_lastMs = n;
        m_lastCounter = 0;
    }
    return last();
}

void HybridClock::receive(const QString &stamp)
{
    const std::optional<Parsed> parsed = parse(stamp);
    if (!parsed)
        return;
    if (parsed->ms - m_now() > maxAheadMs)
        return;
    if (parsed->ms > m_lastMs || (parsed->ms == m_lastMs && parsed->counter > m_lastCounter)) {
        m_lastMs = parsed->ms;
        m_lastCounter = parsed->counter;
    }
}

std::optional<HybridClock::Parsed> HybridClock::parse(const QString &stamp)
{
    const qsizetype first = stamp.indexOf(u'-');
    if (first < 0)
        return std::nullopt;
    const qsizetype second = stamp.indexOf(u'-', first + 1);
    if (second < 0 || second + 1 >= stamp.size())
        return std::nullopt;
    const QStringView view(stamp);
    const std::optional<qint64> ms = fixedWidthNumber(view.first(first), 13);
    const std::optional<qint64> counter = fixedWidthNumber(view.sliced(first + 1, second - first - 1), 4);
    if (!ms || !counter)
        return std::nullopt;
    return Parsed{*ms, int(*counter)};
}

QString HybridClock::format(qint64 ms, int counter, const QString &device)
{
    QString stamp;
    stamp.reserve(19 + device.size());
    stamp += QString::number(ms).rightJustified(13, u'0');
    stamp += u'-';
    stamp += QString::number(counter).rightJustified(4, u'0');
    stamp += u'-';
    stamp += device;
    return stamp;
}

bool HybridClock::isValidDevice(const QString &device)
{
    if (device.isEmpty() || device.size() > 40)
        return false;
    for (QChar ch : device) {
        const char16_t u = ch.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

HybridClock::Now HybridClock::millisecondsOf(const Platform::Clock &clock)
{
    return [&clock] { return clock.now().toMSecsSinceEpoch(); };
}

QString syncDevice(Platform::UserDefaults &defaults)
{
    const QString key = QStringLiteral("syncDevice");
    if (const std::optional<QString> stored = defaults.string(key); stored && HybridClock::isValidDevice(*stored))
        return *stored;
    QString hex = QUuid::createUuid().toString(QUuid::Id128).toLower();
    const QString device = QStringLiteral("mac_") + hex.left(12);
    defaults.setString(key, device);
    return device;
}

} // namespace Sync
