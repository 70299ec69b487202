/*
 * Takes a typed amount for one habit and hands the store a change to today's log. Every way of
 * confirming, whether the button or Return, ends in add(), which checks the input again and emits
 * done() once the edit is handed over. The value passed in is a snapshot: it fills the line under
 * the name and decides whether there is anything to clear, but add() does not calculate with it.
 */
#include "app/editors/AmountEntry.h"

#include "account/Day.h"
#include "account/Edits.h"
#include "account/Text.h"
#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/state/AccountStore.h"
#include "platform/Clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Plenwick {

namespace {

bool isReturn(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the number pad.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Runs `action` for Return in the field and keeps the press from reaching anything else.
class ReturnFilter : public QObject {
public:
    ReturnFilter(std::function<void()> action, QObject *parent) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!isReturn(event))
            return false;
        m_action();
        // Both the field and the form have such a filter. A press passed on from the field would
        // go up to the form and add the amount twice.
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

AmountEntry::AmountEntry(AccountStore &store, Platform::Clock &clock, LocalCalendar calendar, Account::HabitRow habit,
                         double value, QWidget *parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_calendar(std::move(calendar)), m_habit(std::move(habit)),
      m_value(value)
{
    setObjectName(QStringLiteral("amountEntry"));
    setFixedWidth(260);
    setFont(Fonts::body());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto *name = new QLabel(m_habit.name, this);
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(Fonts::headline());
    name->setWordWrap(true);
    column->addWidget(name);

    auto *line = new TintLabel(valueLine(), [] { return Palette::secondary(); }, this);
    line->setObjectName(QStringLiteral("value"));
    line->setWordWrap(true);
    column->addWidget(line);

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setPlaceholderText(QStringLiteral("How many ") + unitOf(m_habit) + QStringLiteral(" to add"));
    // The field has no label of its own, so a screen reader gets the placeholder's words.
    m_amount->setAccessibleName(m_amount->placeholderText());
    m_amount->installEventFilter(new ReturnFilter([this] { add(); }, m_amount));
    connect(m_amount, &QLineEdit::textChanged, this, &AmountEntry::refresh);
    column->addWidget(m_amount);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_clear = new QPushButton(QStringLiteral("Clear Today"), this);
    m_clear->setObjectName(QStringLiteral("clear"));
    connect(m_clear, &QPushButton::clicked, this, &AmountEntry::clearToday);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, &AmountEntry::add);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    // Return anywhere else in the form is the default button's.
    installEventFilter(new ReturnFilter([this] { add(); }, this));
    // With auto-default off, Return on a focused Clear Today goes up to the form's filter and adds
    // instead of clearing.
    m_clear->setAutoDefault(false);

    connect(&m_store, &AccountStore::loadedAtChanged, this, &AmountEntry::refresh);
    refresh();
    m_amount->setFocus();
}

QString AmountEntry::unitOf(const Account::HabitRow &habit)
{
    // A unit made of blanks counts as missing.
    const QString unit = Account::trimBlanks(habit.unit.value_or(QString()));
    return unit.isEmpty() ? QStringLiteral("amount") : unit;
}

std::optional<qint64> AmountEntry::numberOf(const QString &amount)
{
    const std::optional<qint64> n = Account::wholeNumber(amount);
    // Both limits are included: 1 and 100000 pass, 0 and 100001 do not.
    if (!n || *n < 1 || *n > 100000)
        return std::nullopt;
    return n;
}

QString AmountEntry::valueLine() const
{
    // The shortest form drops trailing zeros: 3 with the unit "pages" reads "3 pages today". The
    // decimal mark follows the calendar's locale.
    return m_calendar.locale().toString(m_value, 'f', QLocale::FloatingPointShortest) + QLatin1Char(' ') + unitOf(m_habit)
        + QStringLiteral(" today");
}

void AmountEntry::refresh()
{
    // Before the account's first load the store would drop the change; the buttons say so.
    const bool loaded = m_store.loadedAt().has_value();
    m_add->setEnabled(loaded && numberOf(m_amount->text()).has_value());
    m_clear->setEnabled(loaded && m_value > 0);
}

void AmountEntry::add()
{
    const std::optional<qint64> n = numberOf(m_amount->text());
    // Return gets here even while the button is disabled. Leaving without done() keeps the form
    // open for correction.
    if (!n || !m_store.loadedAt())
        return;
    // The day is taken at the moment of the press, so a form left open past midnight logs to the
    // new day.
    const QString today = Account::Day::today(m_clock.now(), m_calendar.zone());
    // This row supplies the table and id; its patch, made for the value 0, is not used here.
    const Account::Change row = Account::log(m_habit, today, 0);
    // The lambda holds copies and nothing of the form, so it does not depend on the form still
    // being there when it runs.
    m_store.edit(row.table, row.id, [amount = double(*n), habit = m_habit, today](const Sync::Data &fields) {
        return AccountStore::adding(amount, habit, today, fields);
    });
    emit done();
}

void AmountEntry::clearToday()
{
    if (m_value <= 0 || !m_store.loadedAt())
        return;
    // Today's value becomes 0 whatever is stored (not only up to some amount).
    const QString today = Account::Day::today(m_clock.now(), m_calendar.zone());
    const Account::Change row = Account::log(m_habit, today, 0);
    const Sync::Data patch = row.patch;
    // Here the patch for 0 is used as it is, and the stored fields are ignored.
    m_store.edit(row.table, row.id, [patch](const Sync::Data &) { return patch; });
    emit done();
}

} // namespace Plenwick
