#pragma once

#include "app/look/Motion.h"
#include "app/state/Limits.h"
#include "app/state/LocalCalendar.h"
#include "app/state/Model.h"
#include "app/state/SystemServices.h"
#include "app/state/Tracker.h"
#include "platform/Files.h"
#include "platform/fake/FakeServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// What the window shows of the widget: the window's backing store as last flushed (the offscreen
// platform keeps it), cut to the widget. Set beside grab(), a fresh painting of the whole widget,
// it shows a part repaint that left something stale.
inline QImage onScreen(QWidget *widget)
{
    // Layouts settle and their repaints are flushed over a few rounds of posted events.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return window->screen()->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
inline QImage freshlyPainted(QWidget *widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
// The window shows what a fresh painting of the widget shows, once pending layouts have settled.
inline bool drawnAsAWhole(QWidget *widget)
{
    onScreen(widget);
    const QImage fresh = freshlyPainted(widget);
    return onScreen(widget) == fresh;
}

// Everything a view needs, frozen: fake services with the clock at Monday 21 December 2026 14:20
// UTC, a UTC calendar in British English, the view's own tracker and limits engine with their
// files in a temporary support folder, and a model on all of them with animations off.
struct ViewRig {
    static QDateTime start() { return QDateTime(QDate(2026, 12, 21), QTime(14, 20), QTimeZone::utc()); }

    QTemporaryDir dir;
    Platform::FakeServices fakes;
    Plenwick::LocalCalendar calendar{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    std::unique_ptr<Plenwick::Limits> limits;
    std::unique_ptr<Plenwick::Tracker> tracker;
    std::unique_ptr<Plenwick::Model> model;

    explicit ViewRig(const QDateTime &now = start())
    {
        fakes.clock.setNow(now);
        Platform::AppSupport::setRoot(dir.path());
        Plenwick::setSystemServices(fakes.services());
        Plenwick::Motion::setEnabled(false);

        Plenwick::Limits::Options limitOptions;
        limitOptions.file = dir.filePath(QStringLiteral("Plenwick/limits.json"));
        limitOptions.calendar = calendar.zone();
        limits = std::make_unique<Plenwick::Limits>(fakes.services(), limitOptions);

        Plenwick::Tracker::Options trackerOptions;
        trackerOptions.file = dir.filePath(QStringLiteral("Plenwick/usage.json"));
        trackerOptions.calendar = calendar.zone();
        trackerOptions.check = [this](Tracking::Instant now, Plenwick::Tracker &t) { limits->check(now, t); };
        tracker = std::make_unique<Plenwick::Tracker>(fakes.services(), trackerOptions);

        makeModel();
    }
    virtual ~ViewRig()
    {
        model.reset();
        tracker.reset();
        limits.reset();
        Platform::AppSupport::setRoot(QString());
    }

    Plenwick::ModelEnvironment environment()
    {
        Plenwick::ModelEnvironment env;
        env.clock = &fakes.clock;
        env.calendar = calendar;
        env.tracker = tracker.get();
        env.limits = limits.get();
        env.animate = false;
        return env;
    }
    // A new model on the same services (as a new launch makes).
    void makeModel()
    {
        model.reset();
        model = std::make_unique<Plenwick::Model>(fakes.services(), environment());
    }
    virtual Plenwick::AccountStore &store() { return *model->account(); }
};
