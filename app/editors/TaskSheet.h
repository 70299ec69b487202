#pragma once

#include "account/Drafts.h"
#include "account/Rows.h"
#include "app/state/LocalCalendar.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QTime>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QVariantAnimation;

namespace Platform {
class Clock;
}

namespace Plenwick {

class AccountStore;

// The task editor's working copy: the draft, and the day and start time its pickers show. The
// pickers change day, timed and time only; the draft's date and start are made from them when the
// sheet checks or saves (finalDraft()).
struct TaskSheetState {
    std::optional<Account::TaskRow> original;
    Account::TaskDraft draft;
    QDate day;
    bool timed = false;
    // The start as a clock time of its own, so that it never depends on the picked day (a start
    // inside a clock change's gap stays as stored).
    QTime time;

    // A new task on `day` (a day text, today when none), or the stored task.
    TaskSheetState(const std::optional<Account::TaskRow> &original, const std::optional<QString> &day,
                   const QDateTime &now, const LocalCalendar &calendar);

    Account::TaskDraft finalDraft() const;
    // Whole minutes the "Length" picker offers: the draft's own and the usual ones, ascending.
    QList<qint64> lengthOptions() const;
    // The categories the "Category" picker offers: the usual five, and after them the task's own
    // when it was set elsewhere to another word, so that it shows and stays unless another is picked.
    QStringList categoryOptions() const;
    // The account's projects that may be chosen: every one not archived, and the task's own.
    QList<Account::ProjectRow> projectOptions(const Account::AccountData &data) const;
    // Whether a save would hand over a change: nothing wrong with the draft and the account loaded.
    bool canSave(bool loaded) const;
};

// The sheet in which a signed-in user adds a task or edits one in full: name, day, start, length,
// project and category. Nothing reaches the account until Save, which hands one change to the
// store and closes.
class TaskSheet : public QDialog {
    Q_OBJECT
public:
    TaskSheet(AccountStore &store, Platform::Clock &clock, LocalCalendar calendar,
              const std::optional<Account::TaskRow> &original, const std::optional<QString> &day,
              QWidget *parent = nullptr);

    const TaskSheetState &state() const { return m_state; }
    void save();

private:
    void refresh();
    void fillLengths();
    void fillProjects();
    void fillCategories();
    void showStartRow(bool shown);

    AccountStore &m_store;
    Platform::Clock &m_clock;
    LocalCalendar m_calendar;
    TaskSheetState m_state;

    QLineEdit *m_title = nullptr;
    QDateEdit *m_day = nullptr;
    QCheckBox *m_timed = nullptr;
    QWidget *m_startRow = nullptr;
    QTimeEdit *m_time = nullptr;
    QComboBox *m_length = nullptr;
    QComboBox *m_project = nullptr;
    QComboBox *m_category = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<QVariantAnimation> m_slide;
};

} // namespace Plenwick
