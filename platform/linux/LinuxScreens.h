#pragma once

#include "platform/Screens.h"

#include <QObject>

#include <memory>

namespace Platform {

// The screens as Qt sees them (the work area excludes panels and docks), and the window
// manager's title-bar double-click action from the desktop's settings: GNOME's
// org.gnome.desktop.wm.preferences action-double-click-titlebar, read through the settings
// portal, else through gsettings. Read in the background; "Maximize" until an answer comes.
class LinuxScreens final : public QObject, public Screens {
    Q_OBJECT
public:
    explicit LinuxScreens(QObject *parent = nullptr);
    ~LinuxScreens() override;

    std::optional<QRect> visibleFrame() override;
    std::optional<QRect> visibleFrame(QPoint point) override;
    QString titleBarDoubleClickAction() override;
    bool isCovered(QWindow *window) override;
    void watchCovering(QWindow *window, QObject *context, std::function<void()> changed) override;

    // GNOME's value ("toggle-maximize", "minimize", "none", ...) in the words callers compare.
    static QString actionFromGnome(const QString &value);
    // Takes GNOME's value as the current action.
    void setGnomeAction(const QString &value);

Q_SIGNALS:
    void titleBarActionChanged();

private:
    void readFromPortal();
    void readFromGsettings();
    QString m_action = QStringLiteral("Maximize");
    std::unique_ptr<class X11WindowCover> m_cover; // made on the first watch
};

// No haptic device on Linux desktops.
class NoHaptics final : public Haptics {
public:
    void perform() override {}
};

} // namespace Platform
