#pragma once

#include "app/shared/HabitButton.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

class AccountStore;
class AppRow;
class Card;
class Model;
class TintLabel;

// Two cards for the day view: "Habits today", a small habit button for each habit due today
// (only while signed in), and "Apps today", the applications used most today.
class TodayCards : public QWidget {
    Q_OBJECT
public:
    TodayCards(Model &model, Platform::DesktopEntries &entries, AmountMaker amount = {}, QWidget *parent = nullptr);

    // Null while nobody is signed in.
    Card *habitsCard() const { return m_habitsCard; }
    Card *appsCard() const { return m_appsCard; }
    QString habitsDetail() const;
    QString appsDetail() const;
    // Each due habit's name and status ("Read | 0 of 20 pages"), in order.
    QStringList habitLines() const;
    QList<HabitButton *> habitButtons() const { return m_buttons; }
    QList<AppRow *> appRows() const { return m_apps; }
    // The text shown instead of rows ("No habits today.", "Nothing counted yet."), or empty.
    QString habitsEmptyText() const;
    QString appsEmptyText() const;

protected:
    bool event(QEvent *event) override;

private:
    void makeCards();
    void rebuildHabits();
    void rebuildApps();

    Model &m_model;
    AccountStore &m_store;
    Platform::DesktopEntries &m_entries;
    AmountMaker m_amount;
    QVBoxLayout *m_layout;
    Card *m_habitsCard = nullptr;
    Card *m_appsCard = nullptr;
    QVBoxLayout *m_habitsLayout = nullptr;
    QVBoxLayout *m_appsLayout = nullptr;
    TintLabel *m_habitsDetail = nullptr;
    TintLabel *m_appsDetail = nullptr;
    TintLabel *m_habitsEmpty = nullptr;
    TintLabel *m_appsEmpty = nullptr;
    QStringList m_lines;
    QList<HabitButton *> m_buttons;
    QList<AppRow *> m_apps;
    bool m_pending = false;
};

} // namespace Plenwick
