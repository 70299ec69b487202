#pragma once

#include "account/Rows.h"
#include "app/look/Widgets.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace Plenwick {

class AccountStore;
class Model;

// Makes the form that adds an amount to a habit for today, for the habit and its value today;
// `dismiss` closes the popover that holds it. The form lives in a library these views do not
// link, so the application hands the maker over; an empty maker gets a stand-in.
using AmountMaker = std::function<QWidget *(const Account::HabitRow &habit, double value, std::function<void()> dismiss)>;

// The round badge of a habit: a ring that fills towards the day's target around the habit's
// symbol, a filled disc once the habit is done. A picture: hidden from accessibility.
class HabitBadge : public QWidget {
    Q_OBJECT
public:
    HabitBadge(const Account::HabitRow &habit, std::optional<double> value, int size, QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    bool done() const { return m_done; }
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    double m_progress;
    bool m_done;
    QString m_symbol;
};

// The one control through which a habit is logged for today: a tick (check habits), a fixed step
// (count habits), an amount entry in a popover (progress habits) or a start and stop timer (timer
// habits), each with a menu that takes amounts back. Any other kind shows the bare badge.
// The menu sits on this wrapper, not on the button, so it still works while the button is
// disabled (another habit's timer runs).
class HabitButton : public QWidget {
    Q_OBJECT
public:
    enum class Control { bare, step, amount, timer };
    Q_ENUM(Control)

    HabitButton(Model &model, const Account::HabitRow &habit, std::optional<double> value, int size,
                AmountMaker amount = {}, QWidget *parent = nullptr);
    ~HabitButton() override;

    Control control() const { return m_control; }
    // The control's tooltip and accessible name; empty for the bare badge.
    QString text() const;
    // The clickable part, or null for the bare badge.
    QAbstractButton *button() const { return m_button; }
    HabitBadge *badge() const { return m_badge; }
    // The menu's items as a new menu (the caller owns it), or null when the control has none.
    QMenu *makeMenu();
    // The menu shown by the last right click, while it shows.
    QMenu *shownMenu() const { return m_menu; }
    // Whether the amount entry is open, and its popover.
    bool entering() const { return m_popover != nullptr; }
    Popover *popover() const { return m_popover; }
    // The time since this habit's timer started ("2:05", "1:02:05"), empty while it is not running.
    QString elapsedText() const;
    // Whether a menu or the amount entry is open, so the holder should not remake the button now.
    bool busy() const { return entering() || m_menu; }

    // Runs the control's action, as a click does.
    void activate();

signals:
    // A menu or the amount entry closed; the holder may now remake the button.
    void idle();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool runsHere() const;
    bool runsElsewhere() const;
    void refresh();
    void placeElapsed();
    void openEntry();
    bool showMenu(const QPoint &globalPos);
    void logAmount(double amount);
    void clearToday();
    QString today() const;

    Model &m_model;
    AccountStore &m_store;
    Account::HabitRow m_habit;
    std::optional<double> m_value;
    int m_size;
    AmountMaker m_amount;
    Control m_control = Control::bare;
    std::optional<double> m_step;
    HabitBadge *m_badge = nullptr;
    QAbstractButton *m_button = nullptr;
    QPointer<QLabel> m_elapsed; // under the badge, in the holder's coordinates (it hangs below the control)
    QTimer m_tick;
    QPointer<QMenu> m_menu;
    QPointer<Popover> m_popover;
};

} // namespace Plenwick
