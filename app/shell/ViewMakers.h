#pragma once

#include "account/Rows.h"
#include "app/shared/HabitButton.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace Plenwick {

// Makers of the main window's screens and sheets. The application fills them in (it links every
// view library); the shell only calls them, so no view library has to link the shell. Each detail
// maker returns a new widget without a parent; each sheet maker a new dialog on `window`.
struct ViewMakers {
    using Detail = std::function<QWidget *()>;
    using Sheet = std::function<QDialog *(QWidget *window)>;
    using TaskSheet = std::function<QDialog *(QWidget *window, const std::optional<Account::TaskRow> &original,
                                              const std::optional<QString> &day)>;

    Detail dayView;   // Today, signed in or in the current design
    Detail todayView; // Today in the classic design, without an account
    Detail planner;
    Detail screenTime;
    Detail limits;
    Detail habits;
    Detail projects;
    Detail reports;

    Sheet addTask;        // the quick sheet used without an account
    TaskSheet taskSheet;  // the full task editor (new task, or the task being edited)
    Sheet signIn;
    Sheet search;
    Sheet timerReview;    // asks about a habit timer that ran long; none: not asked
    // The habit amount entry, for the habit views' popovers (they take it when they are made; an
    // empty one gets their stand-in).
    AmountMaker amountEntry;

    // Every maker that is still empty gets a labelled stand-in.
    void fillMissing();
};

// A placeholder screen titled `title` for a view that has not been built.
QWidget *standInView(const QString &title);
// A placeholder sheet on window, with a Close button.
QDialog *standInSheet(QWidget *window, const QString &title);

} // namespace Plenwick
