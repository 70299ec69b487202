#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWindow;

namespace Platform {

// Whether this application's own windows are wholly covered by others, as an X11 server without
// a compositor tells each client that asks (VisibilityNotify, on Qt's own connection). Under a
// compositor, or off X11, nothing is reported and no window counts as covered.
class X11WindowCover final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit X11WindowCover(QObject *parent = nullptr);
    ~X11WindowCover() override;

    bool isCovered(QWindow *window) const;
    void watch(QWindow *window, QObject *context, std::function<void()> changed);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Watcher {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    struct Watched {
        QPointer<QWindow> window;
        bool covered = false;
        QList<Watcher> watchers;
    };
    void listen(QWindow *window);
    QHash<quint32, Watched> m_windows; // by X window id
    bool m_filtering = false;
};

} // namespace Platform
