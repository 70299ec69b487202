#pragma once

#include "app/shell/MenuPanel.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;

namespace Plenwick {

class MenuLabel;

class PlenwickApp;

// The application's item in the desktop's tray: Plenwick's icon (the moon during a focus
// session), the label's text as the tooltip, a click that opens or closes the panel beside the
// icon, and a menu for trays whose click opens only a menu. Made only where the desktop has a tray.
class MenuExtra : public QObject {
    Q_OBJECT
public:
    MenuExtra(PlenwickApp &app, MenuLabel &label, QObject *parent = nullptr);
    ~MenuExtra() override;

    QSystemTrayIcon &icon() const { return *m_icon; }
    // The panel while it is open, else null.
    MenuPanel *panel() const { return m_panel; }
    // Opens the panel beside the icon, or closes it when it is open.
    void togglePanel();

private:
    void refresh();

    PlenwickApp &m_app;
    MenuLabel &m_label;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<MenuPanel> m_panel;
    QString m_symbol;
};

} // namespace Plenwick
