#pragma once

#include <QMainWindow>

namespace Plenwick {

class PlenwickApp;
class RootView;

// The main window: the root view with the application's commands in its menu bar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimum{1020, 640};
    static constexpr QSize first{1280, 840};

    MainWindow(PlenwickApp &app, int reloadIntervalMs);
    RootView &root() const { return *m_root; }

signals:
    // The window has been painted on the screen for the first time (once, just after).
    void firstPainted();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTitle();
    void updateStrip();
    PlenwickApp &m_app;
    RootView *m_root;
    bool m_shown = false;
};

} // namespace Plenwick
