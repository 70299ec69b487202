#pragma once

#include "rigs/SeededAccount.h"
#include "rigs/ViewRig.h"

#include "app/shell/MainWindow.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/RootView.h"
#include "app/shell/ViewMakers.h"

#include <QDialog>

#include <memory>

// The application on a rig: makers that record which of them ran, and a short reload interval.
template <typename Rig>
struct AppOn : Rig {
    QStringList made; // the makers that ran, in order
    std::unique_ptr<Plenwick::PlenwickApp> app;

    template <typename... Args>
    explicit AppOn(Args &&...args) : Rig(std::forward<Args>(args)...)
    {
        // The application makes its own model; the rig's would also hear the URL inbox.
        Rig::model.reset();
        Plenwick::PlenwickApp::Options options;
        options.reloadIntervalMs = 300;
        app = std::make_unique<Plenwick::PlenwickApp>(Rig::fakes.services(), Rig::environment(),
                                                      [this](Plenwick::PlenwickApp &) { return makers(); }, options);
    }
    // The application was built on the rig's services, so it has to go while the base still
    // exists; the base is destroyed after this body.
    ~AppOn() override { app.reset(); }

    Plenwick::ViewMakers makers()
    {
        Plenwick::ViewMakers m;
        // The name is captured by value, since the maker runs long after makers() has returned.
        const auto view = [this](const QString &name) {
            return [this, name] {
                made << name;
                return Plenwick::standInView(name);
            };
        };
        m.dayView = view(QStringLiteral("dayView"));
        m.todayView = view(QStringLiteral("todayView"));
        m.planner = view(QStringLiteral("planner"));
        m.screenTime = view(QStringLiteral("screenTime"));
        m.limits = view(QStringLiteral("limits"));
        m.habits = view(QStringLiteral("habits"));
        m.projects = view(QStringLiteral("projects"));
        m.reports = view(QStringLiteral("reports"));
        const auto sheet = [this](const QString &name) {
            return [this, name](QWidget *window) {
                made << name;
                auto *d = Plenwick::standInSheet(window, name);
                d->setObjectName(name);
                return d;
            };
        };
        m.addTask = sheet(QStringLiteral("addTask"));
        m.signIn = sheet(QStringLiteral("signIn"));
        m.search = sheet(QStringLiteral("search"));
        m.timerReview = sheet(QStringLiteral("timerReview"));
        m.taskSheet = [this](QWidget *window, const std::optional<Account::TaskRow> &original,
                             const std::optional<QString> &day) {
            // An original wins over a day: a row titled "Buy milk" gives "editTask:Buy milk", and
            // neither gives "newTask:none".
            const QString name = original ? QStringLiteral("editTask:") + original->title
                                          : QStringLiteral("newTask:") + day.value_or(QStringLiteral("none"));
            made << name;
            auto *d = Plenwick::standInSheet(window, name);
            d->setObjectName(name);
            return d;
        };
        return m;
    }

    Plenwick::Model &appModel() { return app->model(); }
    // Overridden because the rig's own model is gone: code in the base that asks for the store
    // gets the application's.
    Plenwick::AccountStore &store() override { return *app->model().account(); }
    // Null while no main window is open, so root() may be called only after open().
    Plenwick::MainWindow *window() { return app->window(); }
    Plenwick::RootView &root() { return app->window()->root(); }
    Plenwick::MainWindow &open()
    {
        app->showMainWindow();
        if (!QTest::qWaitForWindowExposed(app->window()))
            qWarning("the main window was not exposed");
        return *app->window();
    }
};
