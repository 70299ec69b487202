/*
 * Keeps the day view's two summary cards, habits above apps, in step with the account store and
 * the model. Habit rows are thrown away and made again on each change, but not while one of their
 * buttons is busy; m_pending remembers the postponed rebuild until that button is idle. App rows
 * are updated in place as long as the same apps are shown in the same order. The habits card
 * exists only while the store has an email. Moving the column to another parent makes both cards
 * anew.
 */
#include "app/today/TodayCards.h"

#include "account/Day.h"
#include "app/look/Card.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/AccountWidgets.h"
#include "app/shared/AppRow.h"
#include "app/shared/HabitText.h"
#include "app/shared/ViewSupport.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Plenwick {

namespace {

constexpr int appRowsShown = 5;

TintLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    return new TintLabel(text, [] { return Palette::secondary(); }, parent);
}

// A card's header: the title, and a detail at the trailing edge on the same baseline.
QHBoxLayout *cardHeader(const QString &title, TintLabel *detail, QWidget *card)
{
    // The caller makes the detail label and keeps its pointer to change the text later.
    // Equal-width digits keep a running count from jittering.
    auto *row = new QHBoxLayout;
    auto *label = plainLabel(title, card);
    label->setFont(Fonts::sized(18, QFont::DemiBold));
    row->addWidget(label, 0, Qt::AlignBaseline);
    row->addStretch(1);
    detail->setFont(Fonts::equalDigits(detail->font()));
    row->addWidget(detail, 0, Qt::AlignBaseline);
    return row;
}

// The layout is handed back through the reference, so callers fill the card without casting
// card->layout().
Card *makeCard(QWidget *parent, int spacing, QVBoxLayout *&layout)
{
    auto *card = new Card(parent, 18);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(spacing);
    return card;
}

} // namespace

// The account is dereferenced here, so the model must already have one. Model, store and entries
// are held by reference and must outlive the column.
TodayCards::TodayCards(Model &model, Platform::DesktopEntries &entries, AmountMaker amount, QWidget *parent)
    : QWidget(parent), m_model(model), m_store(*model.account()), m_entries(entries), m_amount(std::move(amount))
{
    setObjectName(QStringLiteral("todayCards"));
    // The cards' shadows fall on the page beneath, not cut at this column's edges.
    holdsNoShadows(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(18);

    // The stretch goes in first and cards are inserted at index 0, which keeps it last and the
    // cards at the top.
    m_layout->addStretch(1);
    makeCards();

    connect(&m_store, &AccountStore::dataChanged, this, &TodayCards::rebuildHabits);
    connect(&m_store, &AccountStore::emailChanged, this, &TodayCards::rebuildHabits);
    // Recorded use changes with the tracker's snapshots; the habit rows stay as they are.
    connect(&model, &Model::sourcesChanged, this, &TodayCards::rebuildApps);
    connect(&model, &Model::liveChanged, this, &TodayCards::rebuildApps);
}

void TodayCards::makeCards()
{
    // A card finds the surface its shadow falls on when it is made; made again, the cards find
    // the one of the column's new place.
    for (Card *card : {m_habitsCard, m_appsCard}) {
        if (card) {
            // Deletion is deferred, so the old card is taken out of the layout and hidden at once;
            // otherwise it could still show beside its successor.
            m_layout->removeWidget(card);
            card->hide();
            card->deleteLater();
        }
    }
    m_habitsCard = nullptr;
    // Emptied before rebuildHabits(), whose busy test would otherwise look at the old card's
    // buttons and could put the rebuild off.
    m_buttons.clear();
    m_apps.clear();
    // A null detail makes rebuildApps() build its rows in full instead of updating those of the
    // old card.
    m_appsDetail = nullptr;
    m_appsEmpty = nullptr;
    m_appsCard = makeCard(this, 12, m_appsLayout);
    m_appsCard->setObjectName(QStringLiteral("appsCard"));
    // The apps card takes index 0 first; rebuildHabits() then inserts the habits card at 0, above
    // it.
    m_layout->insertWidget(0, m_appsCard);
    rebuildHabits();
    rebuildApps();
}

bool TodayCards::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        makeCards();
    return handled;
}

void TodayCards::rebuildHabits()
{
    // An open menu or amount entry stays; the rows are made again once it has closed.
    if (std::any_of(m_buttons.cbegin(), m_buttons.cend(), [](const HabitButton *b) { return b->busy(); })) {
        // Nothing has been touched yet at this point, so the rows on show stay whole.
        m_pending = true;
        return;
    }
    m_pending = false;
    m_buttons.clear();
    m_lines.clear();
    // These labels belong to the rows about to be cleared, and the getters below read them
    // whenever they are not null.
    m_habitsDetail = nullptr;
    m_habitsEmpty = nullptr;
    if (!m_store.email()) {
        if (m_habitsCard) {
            m_layout->removeWidget(m_habitsCard);
            m_habitsCard->hide();
            m_habitsCard->deleteLater();
            m_habitsCard = nullptr;
        }
        return;
    }
    if (!m_habitsCard) {
        m_habitsCard = makeCard(this, 14, m_habitsLayout);
        m_habitsCard->setObjectName(QStringLiteral("habitsCard"));
        m_layout->insertWidget(0, m_habitsCard);
    }
    clearLayout(m_habitsLayout);

    const Account::AccountData &data = m_store.data();
    const QLocale &locale = m_model.calendar().locale();
    const QString today = todayOf(m_model);
    QList<std::pair<Account::HabitRow, std::optional<double>>> due;
    qint64 done = 0;
    // Only habits scheduled for today count on either side: of five habits, three due and one of
    // them done, the detail reads "1 of 3 done". The value is kept beside its habit so that count,
    // button and status text all use the same one.
    for (const Account::HabitRow &habit : data.habits) {
        if (!Account::isScheduled(habit, today))
            continue;
        const std::optional<double> value = habitValue(data, habit, today);
        done += Account::isDone(habit, value) ? 1 : 0;
        due.append({habit, value});
    }

    m_habitsDetail = secondaryLabel(QStringLiteral("%1 of %2 done").arg(done).arg(due.size()), m_habitsCard);
    m_habitsDetail->setObjectName(QStringLiteral("habitsDetail"));
    m_habitsLayout->addLayout(cardHeader(QStringLiteral("Habits today"), m_habitsDetail, m_habitsCard));
    for (const auto &[habit, value] : due) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *button = new HabitButton(m_model, habit, value, 34, m_amount, m_habitsCard);
        // The rebuild is queued because it clears away the very button that is sending this
        // signal. If another button is busy by the time it runs, it is put off again.
        connect(button, &HabitButton::idle, this, [this] {
            if (m_pending)
                QMetaObject::invokeMethod(this, &TodayCards::rebuildHabits, Qt::QueuedConnection);
        });
        m_buttons.append(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
        auto *name = new CappedLabel(1, m_habitsCard);
        name->setText(habit.name);
        row->addWidget(name, 1, Qt::AlignVCenter);
        const QString status = habitStatusText(habit, value, today, locale);
        auto *statusLabel = secondaryLabel(status, m_habitsCard);
        statusLabel->setFont(Fonts::equalDigits(statusLabel->font()));
        row->addWidget(statusLabel, 0, Qt::AlignVCenter);
        m_habitsLayout->addLayout(row);
        m_lines << habit.name + QStringLiteral(" | ") + status;
    }
    if (due.isEmpty()) {
        m_habitsEmpty = secondaryLabel(QStringLiteral("No habits today."), m_habitsCard);
        m_habitsLayout->addWidget(m_habitsEmpty);
    }
}

void TodayCards::rebuildApps()
{
    // The whole day as one block; apps() reads only its bounds.
    PlanBlock day;
    // Minutes from midnight: 24 * 60 = 1440.
    day.start = 0;
    day.end = 1440;
    QList<QPair<TrackedApp, double>> apps = m_model.apps(day);
    // Apps below one minute go before the total is taken: 30, 12.5 and 0.4 minutes add up to 42.5
    // and give two rows.
    apps.erase(std::remove_if(apps.begin(), apps.end(), [](const QPair<TrackedApp, double> &a) { return a.second < 1; }),
               apps.end());
    double total = 0;
    for (const auto &a : apps)
        total += a.second;
    // Cut after the total, so the header covers more than the rows may show: seven apps of 10
    // minutes each total 70, while the five rows add up to 50.
    apps = apps.mid(0, appRowsShown);

    // The counts change every second; the rows are made again only when other apps are shown.
    const bool sameApps = m_appsDetail && apps.size() == m_apps.size() && (m_appsEmpty != nullptr) == apps.isEmpty()
                          && std::equal(apps.cbegin(), apps.cend(), m_apps.cbegin(),
                                        [](const auto &a, const AppRow *row) { return a.first == row->app(); });
    // The match is by position, so a changed order also means new rows. When no app is left, it
    // holds only if the "Nothing counted yet." label is already there.
    if (sameApps) {
        const QString text = durationText(total);
        if (m_appsDetail->text() != text)
            m_appsDetail->setText(text);
        for (qsizetype i = 0; i < apps.size(); ++i)
            m_apps[i]->setMinutes(apps[i].second);
        return;
    }

    // Reached on the first build too, when the layout is still empty.
    clearLayout(m_appsLayout);
    m_apps.clear();
    m_appsEmpty = nullptr;
    m_appsDetail = secondaryLabel(durationText(total), m_appsCard);
    m_appsDetail->setObjectName(QStringLiteral("appsDetail"));
    m_appsLayout->addLayout(cardHeader(QStringLiteral("Apps today"), m_appsDetail, m_appsCard));
    for (qsizetype i = 0; i < apps.size(); ++i) {
        auto *row = new AppRow(apps[i].first, apps[i].second, 26, m_entries, m_appsCard);
        row->layout()->setSpacing(12);
        m_apps.append(row);
        m_appsLayout->addWidget(row);
    }
    if (apps.isEmpty()) {
        m_appsEmpty = secondaryLabel(QStringLiteral("Nothing counted yet."), m_appsCard);
        m_appsLayout->addWidget(m_appsEmpty);
    }
}

// Without a habits card there is no label, and the text is empty rather than "0 of 0 done", which
// a signed-in day without habits shows.
QString TodayCards::habitsDetail() const { return m_habitsDetail ? m_habitsDetail->text() : QString(); }
QString TodayCards::appsDetail() const { return m_appsDetail ? m_appsDetail->text() : QString(); }
QStringList TodayCards::habitLines() const { return m_lines; }
QString TodayCards::habitsEmptyText() const { return m_habitsEmpty ? m_habitsEmpty->text() : QString(); }
QString TodayCards::appsEmptyText() const { return m_appsEmpty ? m_appsEmpty->text() : QString(); }

} // namespace Plenwick
