#pragma once

#include "SeededAccount.h"
#include "ViewRig.h"

#include "app/shell/MainWindow.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/RootView.h"
#include "app/shell/ViewMakers.h"
#include "app/today/DayView.h"
#include "app/today/PlanRow.h"
#include "app/today/TodayCards.h"

#include <QTest>

#include <memory>

// The titles of the plan rows that show the hover tint.
inline QStringList hoveredRows(const Plenwick::DayView &view)
{
    QStringList over;
    for (const Plenwick::PlanRow *r : view.planRows())
        if (r->isOver())
            over << r->titleText();
    return over;
}

// A day view of its own on a rig, shown at a size; its cards slot is empty unless asked.
template <typename Rig>
struct DayOn : Rig {
    std::unique_ptr<Plenwick::DayView> view;
    bool withCards = false; // today's cards in the slot, as the application has them

    template <typename... Args>
    explicit DayOn(Args &&...args) : Rig(std::forward<Args>(args)...)
    {
    }
    Plenwick::DayView &show(QSize size = QSize(1100, 900))
    {
        view = std::make_unique<Plenwick::DayView>(*Rig::model, Rig::fakes.services());
        if (withCards)
            view->setCards(new Plenwick::TodayCards(*Rig::model, Rig::fakes.desktopEntries));
        view->resize(size);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qWarning("the day view was not exposed");
        return *view;
    }
};

// The whole application on a rig with the real day view, with today's cards, as its Today screen.
template <typename Rig>
struct DayAppOn : Rig {
    std::unique_ptr<Plenwick::PlenwickApp> app;

    template <typename... Args>
    explicit DayAppOn(Args &&...args) : Rig(std::forward<Args>(args)...)
    {
        Rig::model.reset();
        app = std::make_unique<Plenwick::PlenwickApp>(Rig::fakes.services(), Rig::environment(), [](Plenwick::PlenwickApp &a) {
            Plenwick::ViewMakers m;
            m.dayView = [&a] {
                auto *view = new Plenwick::DayView(a.model(), a.services());
                view->setCards(new Plenwick::TodayCards(a.model(), a.services().desktopEntries));
                return view;
            };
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
    Plenwick::DayView *dayView() { return qobject_cast<Plenwick::DayView *>(app->window()->root().detail()); }
};
