#include "app/classictoday/TodayView.h"
#include "app/editors/AddTaskSheet.h"
#include "app/editors/AmountEntry.h"
#include "app/editors/TaskSheet.h"
#include "app/editors/TimerReview.h"
#include "app/habits/HabitsView.h"
#include "app/limits/LimitsView.h"
#include "app/planner/PlannerView.h"
#include "app/projects/ProjectsView.h"
#include "app/reports/ReportsView.h"
#include "app/screentime/ScreenTimeView.h"
#include "app/shared/NeedsAccount.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/QuitSignals.h"
#include "app/shell/SearchSheet.h"
#include "app/shell/ViewMakers.h"
#include "app/signin/SignInView.h"
#include "app/state/SystemServices.h"
#include "app/state/Tracker.h"
#include "app/today/DayView.h"
#include "app/today/TodayCards.h"
#include "platform/ApplicationId.h"
#include "platform/linux/FontConfigReader.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/UrlHandoff.h"

#include <QApplication>

namespace {

// The screens and sheets of the application.
Plenwick::ViewMakers makeViews(Plenwick::PlenwickApp &app)
{
    Plenwick::ViewMakers makers;
    Plenwick::Model &model = app.model();

    // The habit amount entry; made before the habit views, which take it.
    makers.amountEntry = [&model](const Account::HabitRow &habit, double value, std::function<void()> dismiss) -> QWidget * {
        auto *entry = new Plenwick::AmountEntry(*model.account(), model.clock(), model.calendar(), habit, value);
        QObject::connect(entry, &Plenwick::AmountEntry::done, entry, std::move(dismiss));
        return entry;
    };

    // The account's screens stand behind the sign-in gate; each content maker runs once the
    // account's first load is done.
    const auto gated = [&model](const QString &title, Plenwick::ViewMakers::Detail content) {
        return [&model, title, content] { return new Plenwick::NeedsAccount(model, title, content); };
    };
    makers.planner = gated(QStringLiteral("Planner"), [&model] { return new Plenwick::PlannerView(model); });
    makers.habits = gated(QStringLiteral("Habits"),
                          [&model, amount = makers.amountEntry] { return new Plenwick::HabitsView(model, amount); });
    makers.projects = gated(QStringLiteral("Projects"), [&model] { return new Plenwick::ProjectsView(model); });
    makers.reports = gated(QStringLiteral("Reports"), [&model, &app] {
        return new Plenwick::ReportsView(*model.account(), model.tracker(), model.limits(), model.clock(), model.calendar(),
                                         app.services().desktopEntries);
    });

    // Screen time is read in the tracker's own time zone.
    makers.screenTime = [&model, &app] {
        Plenwick::Tracker &tracker = model.tracker();
        return new Plenwick::ScreenTimeView(tracker, model.clock(),
                                            Plenwick::LocalCalendar(tracker.calendar(), model.calendar().locale()),
                                            app.services().desktopEntries);
    };

    makers.limits = [&model, &app] {
        return new Plenwick::LimitsView(model.limits(), model.tracker(), model.clock(), model.calendar(),
                                        app.services().desktopEntries);
    };

    // The sign-in sheet, made afresh each time the model asks for it.
    makers.signIn = [&model](QWidget *window) -> QDialog * { return new Plenwick::SignInSheet(model, window); };
    // Today's habit and app cards stand in the day view's slot.
    makers.dayView = [&app, amount = makers.amountEntry] {
        auto *view = new Plenwick::DayView(app.model(), app.services());
        view->setCards(new Plenwick::TodayCards(app.model(), app.services().desktopEntries, amount));
        return view;
    };
    makers.todayView = [&app] { return new Plenwick::TodayView(app.model(), app.services()); };
    // The task editor, for a new task on a day or the task being edited.
    makers.taskSheet = [&model](QWidget *window, const std::optional<Account::TaskRow> &original,
                                const std::optional<QString> &day) -> QDialog * {
        return new Plenwick::TaskSheet(*model.account(), model.clock(), model.calendar(), original, day, window);
    };

    // The palette, the quick add sheet (signed out) and the habit timer's question.
    makers.search = [&model](QWidget *window) { return new Plenwick::SearchSheet(model, window); };
    makers.addTask = [&model](QWidget *window) { return new Plenwick::AddTaskSheet(model, window); };
    makers.timerReview = [&model](QWidget *window) { return Plenwick::TimerReview::make(model, window); };
    makers.fillMissing();
    return makers;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The fonts' configuration is read on a thread while the start waits for the session bus.
    Platform::FontConfigReader fonts;
    QApplication::setApplicationName(QStringLiteral("Plenwick"));
    QApplication::setOrganizationName(QStringLiteral("Plenwick"));
    QApplication::setDesktopFileName(QString::fromLatin1(Platform::applicationId));
    // A second start hands its sign-in callback (or a request to come forward) to the running one and ends.
    if (const auto code = Platform::handOffToRunningInstance(QApplication::arguments()))
        return *code;

    // Screen time counts from launch; the usage file is saved when the application ends,
    // also when it is ended by a signal (logout, kill, Ctrl+C).
    const Platform::Services services = Platform::linuxServices();
    Plenwick::setSystemServices(services);
    Plenwick::quitOnEndSignals();
    Plenwick::Tracker::shared().start();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { Plenwick::Tracker::shared().save(); });

    fonts.wait(); // before the first text is measured
    Plenwick::PlenwickApp plenwick(services, {}, makeViews);
    // The usage file is read once the window is up (or by the first tick, if that comes first).
    QObject::connect(&plenwick, &Plenwick::PlenwickApp::windowPainted, [] { Plenwick::Tracker::shared().load(); });
    plenwick.showMainWindow();
    return app.exec();
}
