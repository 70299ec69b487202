#pragma once

#include "platform/DesktopEntries.h"
#include "platform/Screens.h"
#include "platform/UrlInbox.h"

#include <QMap>

namespace Platform {

class FakeScreens final : public Screens {
public:
    std::optional<QRect> visibleFrame() override { return frame; }
    std::optional<QRect> visibleFrame(QPoint point) override
    {
        for (const QRect &r : others)
            if (r.contains(point))
                return r;
        return frame;
    }
    QString titleBarDoubleClickAction() override { return doubleClickAction; }

    std::optional<QRect> frame = QRect(0, 32, 1920, 1048);
    QList<QRect> others; // further screens, looked up by point
    QString doubleClickAction = QStringLiteral("Maximize");
};

// Counts the feedback given.
class CountingHaptics final : public Haptics {
public:
    void perform() override { ++count; }
    int count = 0;
};

// Desktop entries as the test lists them.
class MemoryDesktopEntries final : public DesktopEntries {
public:
    QList<DesktopEntry> entries() override { return list; }
    std::optional<DesktopEntry> find(const QString &id) override
    {
        for (const DesktopEntry &e : list)
            if (e.id == id)
                return e;
        return std::nullopt;
    }
    std::optional<DesktopEntry> findByWindowClass(const QString &wmClass) override
    {
        for (const DesktopEntry &e : list)
            if (!e.startupWMClass.isEmpty() && e.startupWMClass.compare(wmClass, Qt::CaseInsensitive) == 0)
                return e;
        for (const DesktopEntry &e : list)
            if (e.id.compare(wmClass, Qt::CaseInsensitive) == 0)
                return e;
        return std::nullopt;
    }
    // Changes with the list, however a test changes it.
    quint64 generation() override
    {
        quint64 h = quint64(list.size());
        for (const DesktopEntry &e : std::as_const(list))
            h = h * 1'000'003 + qHash(e.id) + 7 * qHash(e.name) + 13 * qHash(e.startupWMClass);
        return h;
    }
    QList<DesktopEntry> list;
};

// A URL inbox the test posts into; deliver() checks the text like the real hand-off does.
class FakeUrlInbox final : public UrlInbox {
public:
    bool deliver(const QString &text)
    {
        const auto url = readCallbackUrl(text);
        if (url)
            Q_EMIT urlReceived(*url);
        return url.has_value();
    }
};

} // namespace Platform
