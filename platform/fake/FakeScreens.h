/*
 * Fakes for the screens, haptics, desktop entries and callback inbox, answering from public fields
 * that a test sets directly. Most calls just read or update those fields; setCovered() and
 * deliver() also notify, the first through stored callbacks and the second through a signal.
 */
#pragma once

#include "platform/DesktopEntries.h"
#include "platform/Screens.h"
#include "platform/UrlInbox.h"

#include <QMap>
#include <QPointer>
#include <QSet>

namespace Platform {

class FakeScreens final : public Screens {
public:
    std::optional<QRect> visibleFrame() override { return frame; }
    // The first rectangle in others that contains the point wins; otherwise the answer is frame,
    // whether or not the point lies in it. With QRect(1920, 0, 1280, 1024) in others, (2000, 100)
    // gets that rectangle and (100, 100) gets frame.
    std::optional<QRect> visibleFrame(QPoint point) override
    {
        for (const QRect &r : others)
            if (r.contains(point))
                return r;
        return frame;
    }
    QString titleBarDoubleClickAction() override { return doubleClickAction; }
    bool isCovered(QWindow *window) override { return covered.contains(window); }
    void watchCovering(QWindow *window, QObject *context, std::function<void()> changed) override
    {
        watchers.append({window, context, std::move(changed)});
    }
    // As the window system would tell it.
    void setCovered(QWindow *window, bool on)
    {
        if (on)
            covered.insert(window);
        else
            covered.remove(window);
        // The set is changed first, so a callback that asks isCovered() gets the new answer.
        // Callbacks run even if the state stayed the same; a watcher whose context was destroyed
        // is skipped, as its QPointer is null.
        for (const Watcher &w : std::as_const(watchers))
            if (w.window == window && w.context)
                w.changed();
    }

    std::optional<QRect> frame = QRect(0, 32, 1920, 1048);
    QList<QRect> others; // further screens, looked up by point
    QString doubleClickAction = QStringLiteral("Maximize");
    QSet<QWindow *> covered;
    struct Watcher {
        QWindow *window;
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    QList<Watcher> watchers;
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
        // Two passes, so a startupWMClass match anywhere in the list beats an id match earlier in
        // it. Entries without a class are passed over, or an empty wmClass would match them.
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
        // Multiplying the running value before each addition makes the order of entries count;
        // unsigned overflow simply wraps.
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
