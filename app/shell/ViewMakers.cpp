/*
 * Supplies labelled placeholders for screens and sheets that nobody has provided. fillMissing puts
 * a closure in each empty maker it covers, and the widgets are built only when that closure is
 * called. Screens come from standInView and sheets from standInSheet.
 */
#include "app/shell/ViewMakers.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Plenwick {

QWidget *standInView(const QString &title)
{
    // No parent is set, so the caller owns the view; the label below belongs to it.
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("standIn"));
    view->setProperty("standInTitle", title);
    auto *header = new ScreenHeader(view);
    header->setTitle(title);
    auto *layout = new QVBoxLayout(view);
    auto *label = new QLabel(title, view);
    // Plain text shows a title with markup characters literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Fonts::title2());
    layout->addWidget(label);
    return view;
}

QDialog *standInSheet(QWidget *window, const QString &title)
{
    auto *dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("standIn"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(title, dialog);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::title2());
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so pressing it arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->resize(440, 200);
    return dialog;
}

void ViewMakers::fillMissing()
{
    // A maker that is already set is kept, so a second call changes nothing. The title is captured
    // by value because the closure runs after this function has returned.
    const auto view = [](Detail &maker, const QString &title) {
        if (!maker)
            maker = [title] { return standInView(title); };
    };
    view(dayView, QStringLiteral("Today"));
    view(todayView, QStringLiteral("Today"));
    view(planner, QStringLiteral("Planner"));
    view(screenTime, QStringLiteral("Screen time"));
    view(limits, QStringLiteral("Limits and focus"));
    view(habits, QStringLiteral("Habits"));
    view(projects, QStringLiteral("Projects"));
    view(reports, QStringLiteral("Reports"));
    const auto sheet = [](Sheet &maker, const QString &title) {
        if (!maker)
            maker = [title](QWidget *window) { return standInSheet(window, title); };
    };
    // timerReview and amountEntry are not filled: an empty timerReview means the question is not
    // asked.
    sheet(addTask, QStringLiteral("Add Task"));
    sheet(signIn, QStringLiteral("Sign In"));
    sheet(search, QStringLiteral("Search and Commands"));
    if (!taskSheet)
        taskSheet = [](QWidget *window, const std::optional<Account::TaskRow> &original, const std::optional<QString> &) {
            // A row to edit selects the title "Edit Task", no row "New Task"; the day is ignored.
            return standInSheet(window, original ? QStringLiteral("Edit Task") : QStringLiteral("New Task"));
        };
}

} // namespace Plenwick
