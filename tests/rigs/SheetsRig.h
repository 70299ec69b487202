/*
 * Runs a whole application on a rig's fake services, so that a test can open its main window and
 * ask for the sheet on it. The constructor drops the rig's own model and builds the application
 * from the same services and environment; from then on the model and the account store are reached
 * through the application. Call open() before sheet(), which gives null while there is no window.
 */
#pragma once

#include "SeededAccount.h"
#include "ViewRig.h"

#include "app/editors/AddTaskSheet.h"
#include "app/editors/TimerReview.h"
#include "app/look/SheetPresenter.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/SearchSheet.h"
#include "app/shell/ViewMakers.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

// The application on a rig with the palette, the quick add sheet and the timer review made as the
// application makes them; every other screen is a stand-in, Today's with a text field.
template <typename Rig>
struct SheetsOn : Rig {
    std::unique_ptr<Plenwick::PlenwickApp> app;
    // Null until the dayView maker has run; QPointer goes back to null by itself when the view
    // takes the field down with it.
    QPointer<QLineEdit> todayField;

    template <typename... Args>
    explicit SheetsOn(Args &&...args) : Rig(std::forward<Args>(args)...)
    {
        Rig::model.reset();
        app = std::make_unique<Plenwick::PlenwickApp>(Rig::fakes.services(), Rig::environment(),
                                                      [this](Plenwick::PlenwickApp &a) { return makers(a); });
    }
    // The application goes before the base rig's destructor runs: with ViewRig, environment() gave
    // it bare pointers to the tracker and limits freed there.
    ~SheetsOn() override { app.reset(); }

    Plenwick::ViewMakers makers(Plenwick::PlenwickApp &a)
    {
        Plenwick::ViewMakers m;
        Plenwick::Model &model = a.model();
        m.search = [&model](QWidget *window) { return new Plenwick::SearchSheet(model, window); };
        m.addTask = [&model](QWidget *window) { return new Plenwick::AddTaskSheet(model, window); };
        m.timerReview = [&model](QWidget *window) { return Plenwick::TimerReview::make(model, window); };
        m.dayView = [this] {
            QWidget *view = Plenwick::standInView(QStringLiteral("Today"));
            todayField = new QLineEdit(view);
            todayField->setObjectName(QStringLiteral("todayField"));
            view->layout()->addWidget(todayField);
            return view;
        };
        return m;
    }

    Plenwick::Model &appModel() { return app->model(); }
    // ViewRig's version goes through the model that the constructor reset, and would follow a null
    // pointer here.
    Plenwick::AccountStore &store() override { return *app->model().account(); }
    Plenwick::MainWindow &open()
    {
        app->showMainWindow();
        if (!QTest::qWaitForWindowExposed(app->window()))
            qWarning("the main window was not exposed");
        return *app->window();
    }
    // The sheet on the main window, of type T, or null.
    template <typename T>
    T *sheet()
    {
        if (!app->window())
            return nullptr;
        return qobject_cast<T *>(Plenwick::SheetPresenter::of(app->window()).current());
    }
};
