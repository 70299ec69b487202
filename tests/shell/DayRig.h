/*
 * Puts the real day view on a rig in two ways: alone, built straight on the rig's model at a
 * chosen size, or inside the whole application, reached through its main window. The second way
 * drops the rig's model first, so the store and the view both come from the application's model.
 */
#pragma once

#include "SeededAccount.h"
#include "ViewRig.h"

#include "app/shell/DayView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/RootView.h"
#include "app/shell/ViewMakers.h"

#include <QTest>

#include <memory>

// A day view of its own on a rig, shown at a size.
template <typename Rig>
struct DayOn : Rig {
    std::unique_ptr<Plenwick::DayView> view;

    template <typename... Args>
    explicit DayOn(Args &&...args) : Rig(std::forward<Args>(args)...)
    {
    }
    Plenwick::DayView &show(QSize size = QSize(1100, 900))
    {
        // A repeated call builds the new view before the old one is destroyed, so references from
        // an earlier show() end here.
        view = std::make_unique<Plenwick::DayView>(*Rig::model, Rig::fakes.services());
        view->resize(size);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qWarning("the day view was not exposed");
        return *view;
    }
};

// The whole application on a rig with the real day view as its Today screen.
template <typename Rig>
struct DayAppOn : Rig {
    std::unique_ptr<Plenwick::PlenwickApp> app;

    template <typename... Args>
    explicit DayAppOn(Args &&...args) : Rig(std::forward<Args>(args)...)
    {
        Rig::model.reset();
        app = std::make_unique<Plenwick::PlenwickApp>(Rig::fakes.services(), Rig::environment(), [](Plenwick::PlenwickApp &a) {
            Plenwick::ViewMakers m;
            // The other makers stay empty; the Today screen is the one these tests open.
            m.dayView = [&a] { return new Plenwick::DayView(a.model(), a.services()); };
            return m;
        });
    }
    ~DayAppOn() override { app.reset(); }
    Plenwick::AccountStore &store() override { return *app->model().account(); }
    Plenwick::MainWindow &open()
    {
        app->showMainWindow();
        if (!QTest::qWaitForWindowExposed(app->window()))
            qWarning("the main window was not exposed");
        return *app->window();
    }
    // Null when the root view shows something other than a day view; needs an open window.
    Plenwick::DayView *dayView() { return qobject_cast<Plenwick::DayView *>(app->window()->root().detail()); }
};
