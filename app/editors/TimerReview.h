#pragma once

#include "account/HabitTimer.h"

#include <QDateTime>
#include <QDialog>
#include <QLocale>
#include <QString>
#include <QTimeZone>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Plenwick {

class AccountStore;
class Model;

// Asks how many minutes of a stopped habit timer should count, when the account store holds one
// for review (it started on an earlier day or ran for more than four hours): the minutes are
// proposed and can be corrected, then logged ("Log It"), thrown away ("Discard"), or the timer is
// left running ("Cancel", Esc). The review itself is cleared by whoever presents the dialog.
class TimerReview : public QDialog {
    Q_OBJECT
public:
    // The question about the store's review timer, or null when none waits.
    static TimerReview *make(Model &model, QWidget *window);

    TimerReview(Model &model, const Account::HabitTimer &timer, QWidget *window);

    // The minutes a typed text logs: a whole number (optional sign, digits only), 0 for anything
    // else, held to 0 to 1440.
    static qint64 minutesOf(const QString &text);
    // The proposal for a timer at a moment: its whole minutes, at most 1440.
    static qint64 proposal(const Account::HabitTimer &timer, const QDateTime &at);
    // "The timer ran for 1h 35m, starting 21 Dec 2026, 14:20."
    static QString message(const Account::HabitTimer &timer, const QDateTime &at, const QLocale &locale,
                           const QTimeZone &zone);

    const Account::HabitTimer &timer() const { return m_timer; }
    QLineEdit &minutesField() const { return *m_minutes; }
    QString messageText() const;
    QPushButton &logButton() const { return *m_log; }
    QPushButton &discardButton() const { return *m_discard; }
    QPushButton &cancelButton() const { return *m_cancel; }

    void logIt();
    void discard();

private:
    void review(const Account::HabitTimer &timer);

    Model &m_model;
    AccountStore &m_store;
    Account::HabitTimer m_timer;
    QLabel *m_message = nullptr;
    QLineEdit *m_minutes = nullptr;
    QPushButton *m_log = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Plenwick
