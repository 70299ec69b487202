/*
 * Shows one of three views, a sign-in invitation, a loading or failure view, or the real screen,
 * by the account store's email and load time. Either store signal leads to refresh(), which asks
 * wanted() for the state and, when it differs, clears the header, swaps the view through display()
 * and, for the real screen, copies its header through mirror(). Waiting follows the store's error
 * instead and asks for a new load from its button. BusyIndicator turns on a timer of its own that
 * runs only between show and hide.
 */
#include "app/shared/NeedsAccount.h"

#include "app/look/ContentUnavailable.h"
#include "app/look/Fonts.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/TintLabel.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

namespace Plenwick {

namespace {
constexpr int spokes = 12;
}

// --- BusyIndicator ----------------------------------------------------------------------------

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Busy"));
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // The spokes run from 6.25 to 12.5 px from the centre at the fixed width of 28. The 1.5 px
    // margin leaves room for the round caps, which reach half the 2.5 px pen beyond each end.
    const double outer = width() / 2.0 - 1.5;
    const double inner = outer * 0.5;
    const QColor base = Palette::primary();
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is the darkest; the others fade behind it.
        const int age = (m_step - i + spokes) % spokes;
        // Ages wrap round the ring: at step 2, spoke 11 has age (2 - 11 + 12) % 12 = 3. Opacity
        // falls evenly from 0.85 at age 0 to 0.25 at age 11.
        QPen pen(withOpacity(base, 0.85 - 0.6 * age / (spokes - 1)), 2.5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // The quarter turn taken off puts spoke 0 at the top; as y grows downwards, higher spokes
        // follow clockwise.
        const double angle = 2 * M_PI * i / spokes - M_PI / 2;
        const QPointF dir(std::cos(angle), std::sin(angle));
        p.drawLine(centre + dir * inner, centre + dir * outer);
    }
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    // Zero means no timer. Without that check a repeated show event would start a second timer and
    // lose the id of the first. Twelve steps of 80 ms make a turn of 960 ms.
    if (!m_timer && Motion::enabled())
        m_timer = startTimer(80);
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    // Clearing the id lets the next show start a timer again. The step is kept, so the turn goes
    // on from where it stopped.
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    QWidget::hideEvent(event);
}

void BusyIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % spokes;
    update();
}

// --- Waiting ----------------------------------------------------------------------------------

Waiting::Waiting(Model &model, QWidget *parent) : QWidget(parent), m_store(*model.account())
{
    // The model must already have an account store: the initializer dereferences it, and the
    // reference is used for the life of the view.
    setObjectName(QStringLiteral("waiting"));
    auto *outer = new QVBoxLayout(this);
    // Equal stretches above and below centre whichever of the two blocks shows, since a hidden
    // widget takes no room in the layout.
    outer->addStretch(1);

    m_loading = new QWidget(this);
    auto *loading = new QVBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(10);
    loading->addWidget(new BusyIndicator(m_loading), 0, Qt::AlignHCenter);
    auto *label = new TintLabel(QStringLiteral("Loading your data"), [] { return Palette::secondary(); }, m_loading);
    label->setObjectName(QStringLiteral("loadingLabel"));
    label->setAlignment(Qt::AlignCenter);
    loading->addWidget(label);
    outer->addWidget(m_loading);

    m_failed = new QWidget(this);
    auto *failed = new QVBoxLayout(m_failed);
    failed->setContentsMargins(24, 0, 24, 0);
    failed->setSpacing(10);
    m_error = new TintLabel([] { return Palette::secondary(); }, m_failed);
    m_error->setObjectName(QStringLiteral("waitingError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The whole width, lines centred: a wrapped label given only its size hint's width keeps the
    // height of one line and cuts the rest of the sentence.
    failed->addWidget(m_error);
    m_tryAgain = new QPushButton(QStringLiteral("Try Again"), m_failed);
    m_tryAgain->setObjectName(QStringLiteral("tryAgain"));
    failed->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    outer->addWidget(m_failed);
    outer->addStretch(1);

    // The store skips a load while one runs, so pressing twice starts one load.
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_store.load(); });
    connect(&m_store, &AccountStore::errorChanged, this, &Waiting::refresh);
    refresh();
}

// Asks for the block's own hidden flag, not isVisible(), which would be false as long as a parent
// is not on screen.
bool Waiting::showsError() const { return !m_failed->isHidden(); }
QString Waiting::errorText() const { return m_error->text(); }

void Waiting::refresh()
{
    const std::optional<QString> &error = m_store.error();
    m_error->setText(error.value_or(QString()));
    // The presence of an error decides, not its text: an empty message still shows the failure
    // block and its button.
    m_failed->setVisible(error.has_value());
    m_loading->setVisible(!error.has_value());
}

// --- NeedsAccount -----------------------------------------------------------------------------

NeedsAccount::NeedsAccount(Model &model, const QString &title, Maker maker, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_store(*model.account())
    , m_title(title)
    , m_maker(std::move(maker))
    , m_state(State::signedOut)
{
    setObjectName(QStringLiteral("needsAccount"));
    m_header = new ScreenHeader(this);
    m_header->setTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_store, &AccountStore::emailChanged, this, &NeedsAccount::refresh);
    connect(&m_store, &AccountStore::loadedAtChanged, this, &NeedsAccount::refresh);
    // The state starts as signedOut, which may already be the wanted one; m_first makes this call
    // build a view all the same.
    refresh();
}

// Child widgets are destroyed in QWidget's destructor, after this one has run. Cutting the link
// first keeps a signal from the dying screen from running the copy made in mirror().
NeedsAccount::~NeedsAccount() { disconnect(m_follow); }

NeedsAccount::State NeedsAccount::wanted() const
{
    // A load time, once set, is enough for ready. Errors are not looked at here, so a failed later
    // load does not take the screen away.
    if (m_store.email() && !m_store.loadedAt())
        return State::loading;
    if (m_store.email())
        return State::ready;
    return State::signedOut;
}

void NeedsAccount::refresh()
{
    const State state = wanted();
    // A later load that only moves the load time from one value to another stops here, so the
    // screen keeps its widgets and their state.
    if (!m_first && state == m_state)
        return;
    m_first = false;
    m_state = state;

    // Let go of the old screen's toolbar before the screen (which owns its actions) goes.
    disconnect(m_follow);
    m_header->setSubtitle(QString());
    m_header->setActions({});

    switch (state) {
    case State::signedOut: {
        auto *invite = new ContentUnavailable(QStringLiteral("person.crop.circle"), m_title,
                                              QStringLiteral("Sign in to see yours."));
        ProminentButton *signIn = invite->setButton(QStringLiteral("Sign In"), [] { return Palette::accentDeep(); });
        signIn->setObjectName(QStringLiteral("signIn"));
        // This only sets the model's flag; the invitation stays until the store reports a change
        // of email.
        connect(signIn, &QAbstractButton::clicked, this, [this] { m_model.setSigningIn(true); });
        display(invite);
        break;
    }
    case State::loading:
        display(new Waiting(m_model));
        break;
    case State::ready:
        // A maker that is set must return a widget, as display() uses it unchecked. With no maker
        // a blank widget takes the place.
        display(m_maker ? m_maker() : new QWidget);
        // Has to come after display(), because it looks for the header in m_shown.
        mirror();
        break;
    }
}

// Takes ownership of the widget through setParent(). The old view is hidden at once but lives
// until the event loop deletes it.
void NeedsAccount::display(QWidget *widget)
{
    if (m_shown) {
        // Later: the change may come from inside the old view's own handler.
        layout()->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = widget;
    widget->setParent(this);
    layout()->addWidget(widget);
    // Changing the parent leaves a widget hidden, so it must be shown explicitly.
    widget->show();
}

void NeedsAccount::mirror()
{
    // A screen with no header leaves the gate's own with just its title, as refresh() has already
    // cleared the rest.
    ScreenHeader *content = ScreenHeader::of(m_shown);
    if (!content)
        return;
    const auto copy = [this, content] {
        m_header->setSubtitle(content->subtitle());
        m_header->setActions(content->actions());
    };
    // The captured header cannot outlive its use here: Qt drops the connection when the sender is
    // destroyed. The direct call afterwards is needed because the signal reports later changes
    // only.
    m_follow = connect(content, &ScreenHeader::changed, this, copy);
    copy();
}

} // namespace Plenwick
