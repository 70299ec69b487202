#include "app/shell/MenuExtra.h"

#include "app/look/ApplicationIcon.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/Widgets.h"
#include "app/shell/MenuLabel.h"
#include "app/shell/MenuPanel.h"
#include "app/shell/PlenwickApp.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

namespace Plenwick {

MenuExtra::MenuExtra(PlenwickApp &app, MenuLabel &label, QObject *parent)
    : QObject(parent), m_app(app), m_label(label)
{
    m_icon = new QSystemTrayIcon(this);
    m_menu = new QMenu;
    QAction *open = m_menu->addAction(QStringLiteral("Open ") + QStringLiteral("Plenwick"));
    connect(open, &QAction::triggered, &app, &PlenwickApp::showMainWindow);
    QAction *quit = m_menu->addAction(QStringLiteral("Quit Plenwick"));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel();
    });
    connect(&label, &MenuLabel::changed, this, &MenuExtra::refresh);
    connect(&Look::notifier(), &Look::Notifier::changed, this, [this] {
        m_symbol.clear();
        refresh();
    });
    refresh();
    m_icon->show();
}

MenuExtra::~MenuExtra()
{
    delete m_panel;
    delete m_menu;
}

void MenuExtra::refresh()
{
    const QString symbol = m_label.symbol();
    if (symbol != m_symbol) {
        m_symbol = symbol;
        // Plenwick's own icon, unless a focus session shows its moon: the symbol alone, drawn in
        // the window's text colour, may not read on the panel's colour.
        m_icon->setIcon(symbol == QLatin1String("sun.max") ? applicationIcon() : Symbols::icon(symbol, Palette::primary()));
    }
    // Trays show no text beside the icon: the label's text is the tooltip.
    m_icon->setToolTip(plainTip(m_label.text()));
}

void MenuExtra::togglePanel()
{
    if (m_panel) {
        m_panel->close();
        return;
    }
    auto *panel = new MenuPanel(m_app.model(), m_app.services(), [this] { m_app.showMainWindow(); });
    panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &MenuPanel::opened, panel, &QWidget::close);
    m_panel = panel;
    panel->adjustSize();

    // Beside the icon: below it on a top panel, above it on a bottom one; at the pointer when
    // the tray tells no place.
    const QRect icon = m_icon->geometry();
    const QPoint anchor = icon.isValid() ? icon.center() : QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, QSize(1, 1));
    const QSize size = panel->size();
    int x = anchor.x() - size.width() / 2;
    int y = icon.isValid() ? icon.bottom() + 4 : anchor.y();
    if (y + size.height() > area.bottom())
        y = (icon.isValid() ? icon.top() - 4 : anchor.y()) - size.height();
    x = std::max(area.left(), std::min(x, area.right() - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() - size.height()));
    panel->move(x, y);
    panel->show();
    panel->activateWindow();
}

} // namespace Plenwick
