#pragma once

#include "account/Rows.h"
#include "app/state/LocalCalendar.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace Platform {
class Clock;
}

namespace Plenwick {

class AccountStore;

// The small form, shown in a popover, that adds an amount in the habit's own unit to today's log
// of a counted habit, or clears today's amount. The new value is worked out from the log as it is
// stored when the store applies the change, not from the value shown here.
class AmountEntry : public QWidget {
    Q_OBJECT
public:
    AmountEntry(AccountStore &store, Platform::Clock &clock, LocalCalendar calendar, Account::HabitRow habit,
                double value, QWidget *parent = nullptr);

    // The habit's unit trimmed of blanks; "amount" when it has none.
    static QString unitOf(const Account::HabitRow &habit);
    // The typed amount as a whole number from 1 to 100000; nothing for anything else.
    static std::optional<qint64> numberOf(const QString &amount);

    QString valueLine() const;
    void add();
    void clearToday();

signals:
    // A change was handed over (or refused by the store): the popover closes.
    void done();

private:
    void refresh();

    AccountStore &m_store;
    Platform::Clock &m_clock;
    LocalCalendar m_calendar;
    Account::HabitRow m_habit;
    double m_value;
    QLineEdit *m_amount = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace Plenwick
