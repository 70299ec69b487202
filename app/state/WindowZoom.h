#pragma once

#include "platform/Screens.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWindow>

class QWidget;

namespace Plenwick {

// A double-click in the title strip that the application draws at the top of its own windows
// makes the window fill the usable part of its screen; the next one brings back the frame it
// had before. The window manager's own title bar is left to the window manager. The manager's
// double-click setting is respected: "Minimize" and "None" stop the zoom.
class TitleBarZoom : public QObject {
    Q_OBJECT
public:
    struct Options {
        int delayMs = 200;   // the zoom waits this long after the double-click
        bool animate = true; // the frame moves animated
    };

    // One left-button press as the zoom sees it.
    struct Click {
        int clickCount = 1;
        QWidget *window = nullptr;
        QPoint position; // in the window's coordinates, origin top left
    };

    // Dynamic property of a window: the height in pixels of the title strip it draws itself.
    // A main window without it takes everything above its central widget as the strip.
    static constexpr const char *stripHeightProperty = "titleStripHeight";
    static void setTitleStripHeight(QWidget *window, int height);

    explicit TitleBarZoom(Platform::Screens &screens, Options options, QObject *parent = nullptr);
    explicit TitleBarZoom(Platform::Screens &screens, QObject *parent = nullptr);
    ~TitleBarZoom() override;

    // Starts watching presses in the application's windows; only the first call has an effect.
    // The zoom watches each ordinary window itself, not every event of the process: windows
    // there at the call, and while none is watched the first ordinary window that appears.
    // A main window made later calls this again as it is shown, to be watched at once.
    void install();
    bool isInstalled() const { return m_installed; }
    // Decides whether the press is a title-strip double-click to act on, and if so schedules
    // the zoom with the frames of this moment.
    void handle(const Click &click);
    // Fills the visible frame, or restores the frame from before when the window fills it.
    void toggle(QWidget *window, const QRect &frame, const QRect &visible);

    bool isPending() const { return m_pending.isActive(); }
    // The frame a window had before it was last filled.
    std::optional<QRect> restoreFrame(const QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static int stripHeight(const QWidget *window);
    static bool isOrdinary(const QObject *object);
    void watch(QWindow *window);
    void discover(bool on);
    static bool onControl(QWidget *window, const QPoint &position);
    void setFrame(QWidget *window, const QRect &frame);
    void cancelPending();

    Platform::Screens &m_screens;
    Options m_options;
    bool m_installed = false;
    bool m_discovering = false; // the application's events are looked at for a first window
    QHash<const QWidget *, QRect> m_restore;
    QHash<QWindow *, QMetaObject::Connection> m_windows; // watched, with the handler of their end

    QTimer m_pending;
    QPointer<QWidget> m_pendingWindow;
    QRect m_pendingFrame;
    QRect m_pendingVisible;

    // Counting presses into clicks: the last press's window, time and place.
    QPointer<QWindow> m_lastWindow;
    ulong m_lastTime = 0;
    QPointF m_lastPosition;
    int m_clickCount = 0;
};

} // namespace Plenwick
