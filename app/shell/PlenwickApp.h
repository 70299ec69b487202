#pragma once

#include "app/shell/MainWindow.h"
#include "app/shell/ViewMakers.h"
#include "app/state/Model.h"
#include "platform/Services.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QMenuBar;

namespace Platform {
struct Services;
}

namespace Plenwick {

class MenuExtra;
class MenuLabel;
class TitleBarZoom;

struct PlenwickAppOptions {
    int reloadIntervalMs = 60'000; // the account is loaded again this long after each load
    int menuLabelIntervalMs = 15'000; // the menu label hands the time to the model this often
};

// The application: the one model, the main window (made again when it was closed), the commands,
// the light or dark look, and the "look" and "classicToday" settings. Closing the window does not
// end the application; "Quit Plenwick" does.
class PlenwickApp : public QObject {
    Q_OBJECT
public:
    using Options = PlenwickAppOptions;
    using MakeViews = std::function<ViewMakers(PlenwickApp &app)>;

    PlenwickApp(const Platform::Services &services, ModelEnvironment environment, MakeViews makeViews,
                Options options = {}, QObject *parent = nullptr);
    ~PlenwickApp() override;

    Model &model() { return *m_model; }
    const Platform::Services &services() const { return m_services; }
    TitleBarZoom &titleBarZoom() { return *m_zoom; }
    // The menu-bar label: it lives as long as the application, window or not.
    MenuLabel &menuLabel() { return *m_menuLabel; }
    // The tray item, or null where the desktop has no tray (or before the first window has painted).
    MenuExtra *menuExtra() const { return m_menuExtra.get(); }
    // The makers of the screens and sheets, made afresh for each window.
    ViewMakers makers() { return m_makeViews ? m_makeViews(*this) : ViewMakers{}; }

    // The main window, or null while it is closed.
    MainWindow *window() const { return m_window; }
    // Makes the main window when it is closed, else brings it to the front.
    void showMainWindow();

    // "look": "system" (the default), "light" or "dark".
    QString look() const;
    void setLook(const QString &look);
    // "classicToday": the classic Today design while no account is signed in.
    bool classic() const;
    void setClassic(bool on);
    // Makes the application light or dark as "look" and the desktop say.
    void applyLook();
    bool isDark() const;

    // The commands of a main window's menu bar.
    void fillMenuBar(QMenuBar *bar, QWidget *window);

signals:
    void lookChanged();
    void classicChanged();
    void windowChanged();
    // A main window was painted for the first time; what the start put off may follow now.
    void windowPainted();

private:
    void linkOpened();

    const Platform::Services m_services;
    Options m_options;
    std::unique_ptr<Model> m_model;
    std::unique_ptr<TitleBarZoom> m_zoom;
    std::unique_ptr<MenuLabel> m_menuLabel;
    std::unique_ptr<MenuExtra> m_menuExtra;
    MakeViews m_makeViews;
    QPointer<MainWindow> m_window;
    QPalette m_startPalette;
    bool m_animations; // off in tests; the desktop's reduce-motion setting turns them off too
    bool m_painted = false; // a main window has painted: the icon and the tray item are set up
};

} // namespace Plenwick
