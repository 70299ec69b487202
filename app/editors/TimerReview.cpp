/*
 * Fills and answers the dialog that asks how much of a habit timer to count. make() builds it from
 * the timer waiting in the store, and review() puts a timer's sentence and proposal on screen,
 * first from the constructor and again when the store puts up a different timer. Log It and
 * Discard act on m_timer, the timer last shown, through the store and then close the dialog;
 * Cancel closes it without calling the store.
 */
#include "app/editors/TimerReview.h"

#include "account/Text.h"
#include "app/look/DateTexts.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"

#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace Plenwick {

namespace {

constexpr qint64 mostMinutes = 1440; // one day

// A button whose text is in the danger colour: the action cannot be undone.
class DestructiveButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The colour goes into the style option at each paint, not into the widget's palette, so it is
    // read anew from Palette::danger() and the style draws the rest of the button as usual.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.palette.setColor(QPalette::ButtonText, Palette::danger());
        p.drawControl(QStyle::CE_PushButton, option);
    }
};

} // namespace

TimerReview *TimerReview::make(Model &model, QWidget *window)
{
    // Without an account or a waiting timer the answer is null. The constructor dereferences
    // model.account() unchecked, so this test has to come first.
    AccountStore *store = model.account();
    if (!store || !store->review())
        return nullptr;
    return new TimerReview(model, *store->review(), window);
}

qint64 TimerReview::minutesOf(const QString &text)
{
    // Text that is no whole number becomes 0 before the clamp; "90" gives 90 and "2000" gives
    // 1440.
    return std::clamp<qint64>(Account::wholeNumber(text).value_or(0), 0, mostMinutes);
}

qint64 TimerReview::proposal(const Account::HabitTimer &timer, const QDateTime &at)
{
    // message() does not clamp: for a run of 1500 minutes the sentence tells of all 1500, while
    // the field proposes 1440.
    return std::clamp<qint64>(timer.minutes(at), 0, mostMinutes);
}

QString TimerReview::message(const Account::HabitTimer &timer, const QDateTime &at, const QLocale &locale,
                             const QTimeZone &zone)
{
    return QStringLiteral("The timer ran for ") + durationText(double(timer.minutes(at))) + QStringLiteral(", starting ") +
           DateTexts::shortDateTime(locale, timer.started.toTimeZone(zone)) + QStringLiteral(".");
}

TimerReview::TimerReview(Model &model, const Account::HabitTimer &timer, QWidget *window)
    : QDialog(window), m_model(model), m_store(*model.account())
{
    setObjectName(QStringLiteral("timerReview"));
    const QString title = QStringLiteral("How many minutes should count?");
    setWindowTitle(title);
    setFixedWidth(380);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Fonts::sized(15, QFont::DemiBold));
    heading->setWordWrap(true);
    column->addWidget(heading);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(Fonts::body());
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    m_minutes = new QLineEdit(this);
    m_minutes->setObjectName(QStringLiteral("minutes"));
    m_minutes->setPlaceholderText(QStringLiteral("Minutes"));
    m_minutes->setAccessibleName(QStringLiteral("Minutes"));
    column->addSpacing(2);
    column->addWidget(m_minutes);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addStretch(1);
    m_log = new QPushButton(QStringLiteral("Log It"), this);
    m_log->setObjectName(QStringLiteral("logIt"));
    m_log->setDefault(true);
    m_discard = new DestructiveButton(QStringLiteral("Discard"), this);
    m_discard->setObjectName(QStringLiteral("discard"));
    // Push buttons in a dialog are auto-default unless told otherwise; switched off here and for
    // Cancel, so that taking the focus does not make either the default button in place of Log It.
    m_discard->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    for (QPushButton *b : {m_log, m_discard, m_cancel})
        buttons->addWidget(b);
    column->addLayout(buttons);

    connect(m_log, &QPushButton::clicked, this, &TimerReview::logIt);
    connect(m_discard, &QPushButton::clicked, this, &TimerReview::discard);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Another timer put up for review while the question shows is asked about instead.
    connect(&m_store, &AccountStore::reviewChanged, this, [this] {
        // A signal for the timer already shown is ignored, since review() would overwrite minutes
        // the user has typed.
        if (m_store.review() && !(*m_store.review() == m_timer))
            review(*m_store.review());
    });
    review(timer);
    m_minutes->setFocus();
}

void TimerReview::review(const Account::HabitTimer &timer)
{
    // The proposal is made for every timer shown, also one that was waiting before the window was built.
    m_timer = timer;
    // One moment serves both the sentence and the proposal, so the two cannot differ by a minute.
    const QDateTime now = m_model.clock().now();
    m_message->setText(message(timer, now, m_model.calendar().locale(), m_model.calendar().zone()));
    m_minutes->setText(QString::number(proposal(timer, now)));
    m_minutes->selectAll();
}

QString TimerReview::messageText() const { return m_message->text(); }

void TimerReview::logIt()
{
    // The store call can set off signals whose handlers close or delete this dialog. The guarded
    // pointer is tested before any member is touched again, and accept() is left out when the
    // dialog is already hidden.
    QPointer<TimerReview> self(this);
    m_store.finishTimer(m_timer, minutesOf(m_minutes->text()));
    if (self && isVisible())
        accept();
}

void TimerReview::discard()
{
    QPointer<TimerReview> self(this);
    // Storing an empty timer is the whole of discarding: unlike logIt(), no minutes are handed
    // over.
    m_store.saveTimer(std::nullopt);
    if (self && isVisible())
        accept();
}

} // namespace Plenwick
