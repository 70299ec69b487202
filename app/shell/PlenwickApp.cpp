#include "app/shell/PlenwickApp.h"

#include "app/look/ApplicationIcon.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuExtra.h"
#include "app/shell/MenuLabel.h"
#include "app/shell/MenuPanel.h"
#include "app/state/AccountStore.h"
#include "app/state/Tracker.h"
#include "app/state/WindowZoom.h"
#include "platform/Services.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyleFactory>
#include <QSystemTrayIcon>

namespace Plenwick {

namespace {

const QString lookKey = QStringLiteral("look");
const QString classicKey = QStringLiteral("classicToday");

} // namespace

PlenwickApp::PlenwickApp(const Platform::Services &services, ModelEnvironment environment, MakeViews makeViews,
                         Options options, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_options(options)
    , m_model(std::make_unique<Model>(services, environment))
    , m_zoom(std::make_unique<TitleBarZoom>(services.screens))
    , m_menuLabel(std::make_unique<MenuLabel>(*m_model, options.menuLabelIntervalMs))
    , m_makeViews(std::move(makeViews))
    , m_startPalette(QGuiApplication::palette())
    , m_animations(environment.animate && Motion::enabled())
{
    QApplication::setQuitOnLastWindowClosed(false);
    connect(&services.appearance, &Platform::Appearance::changed, this, &PlenwickApp::applyLook);
    connect(&services.urls, &Platform::UrlInbox::activationRequested, this, &PlenwickApp::showMainWindow);
    connect(m_model->account(), &AccountStore::linkOpened, this, &PlenwickApp::linkOpened);
}

PlenwickApp::~PlenwickApp()
{
    m_menuExtra.reset();
    delete m_window;
}

void PlenwickApp::showMainWindow()
{
    if (m_window) {
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // The style and palette are set before the window's widgets are made, which then need no
    // second polish.
    applyLook();
    m_window = new MainWindow(*this, m_options.reloadIntervalMs);
    connect(m_window, &QObject::destroyed, this, &PlenwickApp::windowChanged);
    connect(m_window, &MainWindow::firstPainted, this, [this] {
        // Every window and sheet, and the task bar, show Plenwick's own icon. Drawing it at all
        // its sizes takes longer than the rest of the window, so it comes once the window is up.
        if (!m_painted) {
            m_painted = true;
            QApplication::setWindowIcon(applicationIcon());
            // Asking whether the desktop has a tray takes calls on the session bus; the tray
            // item comes once the window is up. Without a tray there is no panel: the window,
            // and a second start, stay the way back in.
            if (QSystemTrayIcon::isSystemTrayAvailable())
                m_menuExtra = std::make_unique<MenuExtra>(*this, *m_menuLabel);
        }
        emit windowPainted();
    });
    m_window->show();
    // A new window takes the keys, as a window manager would give them (there may be none).
    m_window->activateWindow();
    emit windowChanged();
}

QString PlenwickApp::look() const { return m_services.defaults.string(lookKey).value_or(QStringLiteral("system")); }

void PlenwickApp::setLook(const QString &look)
{
    if (m_services.defaults.string(lookKey) == look)
        return;
    m_services.defaults.setString(lookKey, look);
    applyLook();
    emit lookChanged();
}

bool PlenwickApp::classic() const
{
    // Anything but a stored Boolean true reads false.
    const auto text = m_services.defaults.string(classicKey);
    return text && (*text == QLatin1String("true") || *text == QLatin1String("1"));
}

void PlenwickApp::setClassic(bool on)
{
    if (classic() == on && m_services.defaults.string(classicKey))
        return;
    m_services.defaults.setBool(classicKey, on);
    emit classicChanged();
}

bool PlenwickApp::isDark() const
{
    const QString l = look();
    if (l == QLatin1String("light"))
        return false;
    if (l == QLatin1String("dark"))
        return true;
    if (const auto dark = m_services.appearance.prefersDark())
        return *dark;
    return m_startPalette.color(QPalette::Window).lightness() < 128;
}

void PlenwickApp::applyLook()
{
    const bool dark = isDark();
    Motion::setEnabled(m_animations && !m_services.appearance.reduceMotion());
    Look::apply(dark);
}

void PlenwickApp::linkOpened()
{
    AccountStore &store = *m_model->account();
    // A reset link asks for the new password; a failed link shows why. Both in the sign-in sheet.
    if (store.needsPassword() || store.error()) {
        showMainWindow();
        m_model->setSigningIn(true);
    }
}

void PlenwickApp::fillMenuBar(QMenuBar *bar, QWidget *window)
{
    Model &model = *m_model;
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    QAction *add = file->addAction(QStringLiteral("Add Task"));
    add->setObjectName(QStringLiteral("addTask"));
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(add, &QAction::triggered, this, [&model] {
        // A sheet opened from the keyboard never carries a day chosen earlier.
        model.setAddingDate(std::nullopt);
        model.setAdding(true);
    });
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("Quit Plenwick"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    QAction *search = view->addAction(QStringLiteral("Search and Commands"));
    search->setObjectName(QStringLiteral("search"));
    search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(search, &QAction::triggered, this, [&model] { model.setSearching(true); });

    QAction *old = view->addAction(QStringLiteral("Old Today Design"));
    old->setObjectName(QStringLiteral("classicToday"));
    old->setCheckable(true);
    old->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    old->setChecked(classic());
    connect(old, &QAction::triggered, this, [this](bool on) { setClassic(on); });
    connect(this, &PlenwickApp::classicChanged, old, [this, old] { old->setChecked(classic()); });

    const struct {
        const char *title;
        Qt::Key key;
        Screen screen;
    } screens[] = {
        {"Today", Qt::Key_1, Screen::today},          {"Screen Time", Qt::Key_2, Screen::screenTime},
        {"Planner", Qt::Key_3, Screen::planner},      {"Habits", Qt::Key_4, Screen::habits},
        {"Projects", Qt::Key_5, Screen::projects},    {"Limits and Focus", Qt::Key_6, Screen::limits},
        {"Reports", Qt::Key_7, Screen::reports},
    };
    for (const auto &s : screens) {
        QAction *a = view->addAction(QString::fromLatin1(s.title));
        a->setShortcut(QKeySequence(Qt::CTRL | s.key));
        const Screen screen = s.screen;
        connect(a, &QAction::triggered, this, [&model, screen] { model.setScreen(screen); });
    }

    QMenu *appearance = view->addMenu(QStringLiteral("Appearance"));
    appearance->setObjectName(QStringLiteral("appearance"));
    auto *group = new QActionGroup(appearance);
    // A hand-edited "look" checks none of the three.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const struct {
        const char *title;
        const char *value;
    } looks[] = {{"Match System", "system"}, {"Light", "light"}, {"Dark", "dark"}};
    for (const auto &l : looks) {
        QAction *a = appearance->addAction(QString::fromLatin1(l.title));
        a->setCheckable(true);
        a->setData(QString::fromLatin1(l.value));
        group->addAction(a);
        const QString value = QString::fromLatin1(l.value);
        connect(a, &QAction::triggered, this, [this, value] { setLook(value); });
    }
    const auto checkLook = [this, group] {
        const QString current = look();
        for (QAction *a : group->actions())
            a->setChecked(a->data().toString() == current);
    };
    checkLook();
    connect(this, &PlenwickApp::lookChanged, group, checkLook);
    view->addSeparator();
    Q_UNUSED(window);
}

} // namespace Plenwick
