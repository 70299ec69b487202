/*
 * Builds every page of the sign-in dialog once and then shows the one that the flow's state calls
 * for. User input goes from the widgets to the flow; changes in the flow or the account store come
 * back as signals that all lead to refresh(), which reads the whole state again and updates the
 * widgets. The new-password form takes precedence over the current step, for the page shown and
 * for the button that Return presses. build() must finish before the first refresh(), because
 * refresh() uses the widgets without null checks. However the dialog closes, its finished signal
 * tells the model that signing in is over.
 */
#include "app/signin/SignInView.h"

#include "app/look/Fonts.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/SymbolView.h"
#include "app/look/TintLabel.h"
#include "app/signin/SignInArt.h"
#include "app/signin/SignInParts.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace Plenwick {

namespace {

// Art and column together give the dialog its fixed width of 530 px.
constexpr int artWidth = 190;
constexpr int columnWidth = 340;
constexpr int sheetHeight = 500;
// Taken off both sides of the column, leaving 340 - 56 = 284 px for the rows.
constexpr int padding = 28;
// Tighter than the 14 px between rows and the 28 px above and below that fonts with shorter lines
// were given: with DejaVu's the tallest step (the reset block and a three-line error) fits the sheet.
constexpr int paddingY = 24;
constexpr int spacing = 10;
constexpr int groupSpacing = 8; // within a block of rows that belong together

// Creating the layout with the page as its parent also installs it there, so callers only add
// rows.
QVBoxLayout *column(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A button that stands at its own width on the leading edge.
void addLeading(QVBoxLayout *layout, QWidget *w) { layout->addWidget(w, 0, Qt::AlignLeft); }

} // namespace

// The account is dereferenced right here, so the model must already have one when the sheet is
// created. The flow is a child of the sheet and is destroyed with it.
SignInSheet::SignInSheet(Model &model, QWidget *parent)
    : QDialog(parent), m_model(model), m_flow(new SignInFlow(*model.account(), model.clock(), this))
{
    setObjectName(QStringLiteral("signInSheet"));
    setWindowTitle(QStringLiteral("Sign In"));
    setFixedSize(artWidth + columnWidth, sheetHeight);
    setFont(Fonts::body());
    // Connects widgets to m_flow and fills the members that refresh() uses, so it runs after the
    // flow exists and before any signal is connected to refresh().
    build();

    AccountStore &store = m_flow->store();
    connect(m_flow, &SignInFlow::changed, this, &SignInSheet::refresh);
    connect(m_flow, &SignInFlow::focusRequested, this, &SignInSheet::focusMainField);
    connect(m_flow, &SignInFlow::signedIn, this, &QDialog::accept);
    // One loop can connect these signals because they share a signature. Each leads to the same
    // full refresh, so it does not matter which arrives first.
    for (auto signal : {&AccountStore::errorChanged, &AccountStore::noticeChanged, &AccountStore::loadingChanged,
                        &AccountStore::needsPasswordChanged})
        connect(&store, signal, this, &SignInSheet::refresh);
    // Colours are looked up while painting, so a change of look needs a repaint but no refresh().
    connect(&Look::notifier(), &Look::Notifier::changed, this, [this] { update(); });
    // Every way of closing ends the model's request for the sheet.
    connect(this, &QDialog::finished, this, [this] { m_model.setSigningIn(false); });

    // Only created here; refresh() starts and stops it with the code step.
    m_countdown = new QTimer(this);
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &SignInSheet::refresh);
    // Chooses the first page and sets texts and enabled states before the dialog is shown.
    refresh();
}

void SignInSheet::build()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *art = new SignInArt(this);
    art->setFixedWidth(artWidth);
    row->addWidget(art);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("signInContent"));
    content->setFixedWidth(columnWidth);
    row->addWidget(content);
    auto *col = new QVBoxLayout(content);
    // The right padding holds the scroll bar when one is needed; the body and footer keep it otherwise.
    col->setContentsMargins(padding, paddingY, 0, paddingY);
    col->setSpacing(spacing);

    // Body and error row scroll only when a wide font or a long error does not fit the fixed height.
    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("signInScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so long labels wrap instead of running out to
    // the side, where no scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // A slim bar that takes little of the column when it shows at all.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto *scrolled = new QWidget(scroll);
    scrolled->setAutoFillBackground(false);
    scroll->setWidget(scrolled);
    auto *inner = new QVBoxLayout(scrolled);
    // The scroll area extends to the sheet's right edge, so the right padding is added inside it
    // and once more in the footer. Both end up 284 px wide.
    inner->setContentsMargins(0, 0, padding, 0);
    inner->setSpacing(spacing);
    // The stretch gives the scroll area all spare height and keeps the footer at the bottom.
    col->addWidget(scroll, 1);
    m_scroll = scroll;

    auto *body = new QWidget(scrolled);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // A step missing from this list would have no page, and refresh() would call show() on a null
    // pointer when the flow reached it.
    for (SignInStep step : {SignInStep::email, SignInStep::password, SignInStep::code, SignInStep::request,
                            SignInStep::sent, SignInStep::notInvited}) {
        QWidget *page = newPage(step);
        // Hidden explicitly, so the page stays hidden when its parent is shown and until refresh()
        // picks it.
        page->hide();
        m_pages.insert(step, page);
        // The page was created without a parent; adding it to the layout makes it a child of the
        // body, which then owns it.
        m_body->addWidget(page);
    }

    // The new-password form, in place of any step while the store asks for one.
    m_newPassword = new QWidget(body);
    m_newPassword->setObjectName(QStringLiteral("newPassword"));
    {
        QVBoxLayout *l = column(m_newPassword);
        l->addWidget(new SignInHeader(QStringLiteral("Choose a new password"),
                                      QStringLiteral("At least 8 characters. Use it on your other devices from now on."),
                                      m_newPassword));
        // Neither password field has its own Return action, so Return reaches the sheet and
        // presses "Save password" if that is enabled.
        m_firstField = new SignInField(QStringLiteral("New password"), m_newPassword);
        m_firstField->setObjectName(QStringLiteral("first"));
        m_secondField = new SignInField(QStringLiteral("The same password again"), m_newPassword);
        m_secondField->setObjectName(QStringLiteral("second"));
        for (SignInField *f : {m_firstField, m_secondField}) {
            f->setEchoMode(QLineEdit::Password);
            f->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
            l->addWidget(f);
        }
        // textEdited fires only for the user's own edits, so text set by refresh() does not come
        // back to the flow as input.
        connect(m_firstField, &QLineEdit::textEdited, m_flow, &SignInFlow::setFirst);
        connect(m_secondField, &QLineEdit::textEdited, m_flow, &SignInFlow::setSecond);
        m_savePassword = new SignInButton(SignInButton::Kind::primary, QStringLiteral("Save password"), m_newPassword);
        m_savePassword->setObjectName(QStringLiteral("savePassword"));
        connect(m_savePassword, &QPushButton::clicked, m_flow, &SignInFlow::savePassword);
        l->addWidget(m_savePassword);
        auto *notNow = new SignInButton(SignInButton::Kind::link, QStringLiteral("Not now"), m_newPassword);
        notNow->setObjectName(QStringLiteral("notNow"));
        connect(notNow, &QPushButton::clicked, m_flow, &SignInFlow::notNow);
        l->addWidget(notNow);
    }
    m_newPassword->hide();
    m_body->addWidget(m_newPassword);
    inner->addWidget(body);

    // The store's error, wrapping within the column.
    m_errorRow = new QWidget(scrolled);
    m_errorRow->setObjectName(QStringLiteral("errorRow"));
    auto *errorLine = new QHBoxLayout(m_errorRow);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(6);
    errorLine->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle"), 14, [] { return Palette::danger(); },
                                        m_errorRow),
                         0, Qt::AlignTop);
    m_error = new TintLabel([] { return Palette::danger(); }, m_errorRow);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    // Lets the user select and copy the message.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLine->addWidget(m_error, 1);
    inner->addWidget(m_errorRow);
    // Takes up the remaining height, so short steps stay at the top instead of spreading out.
    inner->addStretch(1);

    // Outside the scroll area, so "Close" and the progress indicator stay in view however tall the
    // step is.
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, padding, 0);
    m_spinner = new SignInSpinner(content);
    m_spinner->setObjectName(QStringLiteral("progress"));
    footer->addWidget(m_spinner);
    footer->addStretch(1);
    auto *close = new SignInButton(SignInButton::Kind::plain, QStringLiteral("Close"), content);
    close->setObjectName(QStringLiteral("close"));
    // Rejecting also emits finished, so the model is told here as well.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(close);
    col->addLayout(footer);
}

SignInField *SignInSheet::emailField(QWidget *page)
{
    auto *field = new SignInField(QStringLiteral("Email address"), page);
    field->setObjectName(QStringLiteral("email"));
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    connect(field, &QLineEdit::textEdited, m_flow, &SignInFlow::setEmail);
    // Membership in this list is what keeps the address the same everywhere: typing in one field
    // updates the flow, and refresh() copies the value into the others.
    m_emails.append(field);
    return field;
}

// Called once per step by build(). Besides building the page it stores the widgets that refresh()
// needs later. The helpers below add to the layout as they are called, so the order of calls is
// the order of rows.
QWidget *SignInSheet::newPage(SignInStep step)
{
    auto *page = new QWidget;
    QVBoxLayout *l = column(page);
    // Records the button under its step, where defaultButton() finds it for Return and refresh()
    // finds it to enable it. The helper captures local variables by reference and may be used only
    // during this call; the action is copied into the connection.
    const auto primary = [&](const QString &title, auto action) {
        auto *b = new SignInButton(SignInButton::Kind::primary, title, page);
        b->setObjectName(QStringLiteral("primary"));
        connect(b, &QPushButton::clicked, this, action);
        m_primary.insert(step, b);
        l->addWidget(b);
        return b;
    };
    const auto link = [&](QWidget *parent, QVBoxLayout *into, const QString &name, const QString &title, auto action) {
        auto *b = new SignInButton(SignInButton::Kind::link, title, parent);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, action);
        into->addWidget(b);
        return b;
    };
    // Used by the email and request pages. Each gets its own picker, and refresh() sets both from
    // the flow's step.
    const auto picker = [&] {
        auto *p = new SignInModePicker(page);
        p->setObjectName(QStringLiteral("mode"));
        connect(p, &SignInModePicker::chosen, m_flow, &SignInFlow::chooseMode);
        m_pickers.append(p);
        l->addWidget(p);
    };
    const auto backButton = [&] {
        auto *b = new SignInButton(SignInButton::Kind::back, QStringLiteral("Back"), page);
        b->setObjectName(QStringLiteral("back"));
        // Goes through back() and not go(), because leaving this way must also drop the code and
        // the notice.
        connect(b, &QPushButton::clicked, this, [this] { m_flow->back(SignInStep::email); });
        addLeading(l, b);
    };

    switch (step) {
    case SignInStep::email: {
        page->setObjectName(QStringLiteral("emailStep"));
        picker();
        l->addWidget(new SignInHeader(QStringLiteral("Welcome back"),
                                      QStringLiteral("We'll email you a code. No password to remember."), page));
        m_emailMain = emailField(page);
        // Return in this field calls the flow directly and does not pass through the primary
        // button, so that button's enabled state has no say here.
        m_emailMain->setOnReturn([this] { m_flow->sendCode(); });
        l->addWidget(m_emailMain);
        primary(QStringLiteral("Email me a code"), [this] { m_flow->sendCode(); });
        m_google = new SignInButton(SignInButton::Kind::outlined, QStringLiteral("Continue with Google"), page);
        m_google->setObjectName(QStringLiteral("google"));
        connect(m_google, &QPushButton::clicked, m_flow, &SignInFlow::signInWithGoogle);
        l->addWidget(m_google);
        link(page, l, QStringLiteral("usePassword"), QStringLiteral("Use a password instead"),
             [this] { m_flow->go(SignInStep::password); });
        break;
    }
    case SignInStep::password: {
        page->setObjectName(QStringLiteral("passwordStep"));
        backButton();
        l->addWidget(new SignInHeader(QStringLiteral("Sign in with a password"),
                                      QStringLiteral("Use the same one as your other devices."), page));
        l->addWidget(emailField(page));
        m_passwordField = new SignInField(QStringLiteral("Password"), page);
        m_passwordField->setObjectName(QStringLiteral("password"));
        m_passwordField->setEchoMode(QLineEdit::Password);
        m_passwordField->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
        m_passwordField->setOnReturn([this] { m_flow->signInWithPassword(); });
        connect(m_passwordField, &QLineEdit::textEdited, m_flow, &SignInFlow::setPassword);
        l->addWidget(m_passwordField);
        primary(QStringLiteral("Sign in"), [this] { m_flow->signInWithPassword(); });

        // Holds the reset notice and the field for the emailed link. refresh() shows it while the
        // store has a notice and shows the "Forgot password?" link otherwise, so the two never
        // appear together.
        m_resetBlock = new QWidget(page);
        m_resetBlock->setObjectName(QStringLiteral("resetBlock"));
        QVBoxLayout *reset = column(m_resetBlock);
        reset->setSpacing(groupSpacing);
        m_notice = new TintLabel([] { return Palette::secondary(); }, m_resetBlock);
        m_notice->setObjectName(QStringLiteral("notice"));
        m_notice->setWordWrap(true);
        reset->addWidget(m_notice);
        m_linkField = new SignInField(QStringLiteral("Paste the link here"), m_resetBlock);
        m_linkField->setObjectName(QStringLiteral("link"));
        m_linkField->setOnReturn([this] { m_flow->submitCode(); });
        // Writes to the same value as the code step's field, and "Continue" submits it the same
        // way, so a pasted link and a typed code take one path through the flow.
        connect(m_linkField, &QLineEdit::textEdited, m_flow, &SignInFlow::setCode);
        reset->addWidget(m_linkField);
        m_continue = new SignInButton(SignInButton::Kind::outlined, QStringLiteral("Continue"), m_resetBlock);
        m_continue->setObjectName(QStringLiteral("continue"));
        connect(m_continue, &QPushButton::clicked, m_flow, &SignInFlow::submitCode);
        reset->addWidget(m_continue);
        l->addWidget(m_resetBlock);
        m_forgot = link(page, l, QStringLiteral("forgot"), QStringLiteral("Forgot password?"),
                        [this] { m_flow->forgotPassword(); });
        break;
    }
    case SignInStep::code: {
        page->setObjectName(QStringLiteral("codeStep"));
        backButton();
        // The subtitle names the address, so it stays empty until refresh() writes it.
        m_codeHeader = new SignInHeader(QStringLiteral("Check your email"), QString(), page);
        l->addWidget(m_codeHeader);
        m_codeField = new SignInField(QStringLiteral("Code from the email"), page);
        m_codeField->setObjectName(QStringLiteral("code"));
        m_codeField->setFont(Fonts::equalDigits(Fonts::sized(17, QFont::DemiBold)));
        m_codeField->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        m_codeField->setOnReturn([this] { m_flow->submitCode(); });
        connect(m_codeField, &QLineEdit::textEdited, m_flow, &SignInFlow::setCode);
        l->addWidget(m_codeField);
        primary(QStringLiteral("Sign in"), [this] { m_flow->submitCode(); });
        // Created without a title, which refresh() sets with the countdown. A click hands the flow
        // the seconds stored with the label, so the flow judges by the number the user saw.
        m_resend = link(page, l, QStringLiteral("resend"), QString(),
                        [this] { m_flow->resend(m_resend->property("secondsLeft").toInt()); });
        break;
    }
    case SignInStep::request: {
        page->setObjectName(QStringLiteral("requestStep"));
        picker();
        l->addWidget(new SignInHeader(QStringLiteral("Request access"), QStringLiteral("Plenwick is invite only for now."),
                                      page));
        m_nameField = new SignInField(QStringLiteral("Your name"), page);
        m_nameField->setObjectName(QStringLiteral("name"));
        connect(m_nameField, &QLineEdit::textEdited, m_flow, &SignInFlow::setName);
        l->addWidget(m_nameField);
        l->addWidget(emailField(page));
        m_noteField = new SignInNoteField(QStringLiteral("What would you use it for? (optional)"), page);
        m_noteField->setObjectName(QStringLiteral("note"));
        // A plain text edit has no textEdited signal, so this also runs when refresh() sets the
        // text; the flow then receives the value it has just supplied.
        connect(m_noteField, &QPlainTextEdit::textChanged, this,
                [this] { m_flow->setNote(m_noteField->toPlainText()); });
        l->addWidget(m_noteField);
        primary(QStringLiteral("Send request"), [this] { m_flow->sendRequest(); });
        break;
    }
    case SignInStep::sent: {
        page->setObjectName(QStringLiteral("sentStep"));
        l->addWidget(new SignInBadge(QStringLiteral("checkmark"), page));
        l->addWidget(new SignInHeader(
            QStringLiteral("Request sent"),
            QStringLiteral("You'll get an email when you're approved. Then come back, type your email and we'll send a code."),
            page));
        // Closes the dialog itself; the request is already sent and the flow has nothing left to
        // do.
        primary(QStringLiteral("Done"), [this] { accept(); });
        break;
    }
    case SignInStep::notInvited: {
        page->setObjectName(QStringLiteral("notInvitedStep"));
        l->addWidget(new SignInBadge(QStringLiteral("hourglass"), page));
        m_notInvitedHeader = new SignInHeader(QStringLiteral("Not invited yet"), QString(), page);
        l->addWidget(m_notInvitedHeader);
        primary(QStringLiteral("Request access"), [this] { m_flow->go(SignInStep::request); });
        link(page, l, QStringLiteral("tryAnother"), QStringLiteral("Try another email"),
             [this] { m_flow->go(SignInStep::email); });
        break;
    }
    }
    return page;
}

QWidget *SignInSheet::currentPage() const
{
    // choosingPassword() is tested first, so the form covers whichever step the flow is on.
    // build() inserted a page for each step, so the lookup finds one.
    return m_flow->choosingPassword() ? m_newPassword : m_pages.value(m_flow->step());
}

SignInButton *SignInSheet::defaultButton() const
{
    // Must make the same choice as currentPage(); otherwise Return would aim at a button on a
    // hidden page.
    return m_flow->choosingPassword() ? m_savePassword : m_primary.value(m_flow->step());
}

// Runs on every change, including each typed character, and once a second during the countdown. It
// therefore has to be cheap to repeat and must leave the user's cursor alone, which is why the
// setters it calls compare before they write.
void SignInSheet::refresh()
{
    const SignInFlow &f = *m_flow;
    const AccountStore &store = f.store();

    QWidget *page = currentPage();
    // Page switching, focus and fading happen only when the page really changes; a refresh on the
    // same page skips them, so typing neither restarts the fade nor moves the focus.
    if (page != m_shown) {
        if (m_shown)
            m_shown->hide();
        m_shown = page;
        page->show();
        // Focus stays within what shows (the step's main field takes it when asked for).
        if (!page->isAncestorOf(QApplication::focusWidget()))
            page->setFocus(Qt::OtherFocusReason);
        // The new step fades in on a short spring.
        auto *fade = new QGraphicsOpacityEffect(page);
        // Starts fully transparent, before the event loop can paint the page, so it does not flash
        // up at full strength first.
        fade->setOpacity(0);
        page->setGraphicsEffect(fade);
        QPointer<QWidget> faded(page);
        QVariantAnimation *animation = Motion::animate(fade, 0, 1, Spring{0.2, 0.85}, [fade](double v) {
            // The spring may overshoot its target, while an opacity must stay between 0 and 1.
            fade->setOpacity(std::clamp(v, 0.0, 1.0));
        });
        // Dropping the effect deletes it and lets the page paint directly again. The guarded
        // pointer covers a page destroyed before this runs.
        const auto done = [faded] {
            if (faded)
                faded->setGraphicsEffect(nullptr);
        };
        // The call is queued because it deletes the object being animated, which should wait until
        // the animation has returned from its finished signal. Without an animation the effect is
        // removed at once; nothing else here would take it away.
        if (animation)
            connect(animation, &QVariantAnimation::finished, this, done, Qt::QueuedConnection);
        else
            done();
    }

    // Only the request step counts as "Create account"; every other step sets the pickers to "Sign
    // in".
    for (SignInModePicker *p : std::as_const(m_pickers))
        p->setCreateAccount(f.step() == SignInStep::request);
    for (SignInField *e : std::as_const(m_emails))
        e->syncText(f.email());
    m_passwordField->syncText(f.password());
    // Code field and link field show one shared value, so whatever is entered in one also appears
    // in the other.
    m_codeField->syncText(f.code());
    m_linkField->syncText(f.code());
    m_nameField->syncText(f.name());
    m_noteField->syncText(f.note());
    m_firstField->syncText(f.first());
    m_secondField->syncText(f.second());

    // Read once, so all the buttons and the spinner below agree within one pass. The conditions
    // that depend on more than loading or an empty code are left to the flow.
    const bool loading = store.loading();
    m_primary.value(SignInStep::email)->setEnabled(f.canSend());
    m_google->setEnabled(!loading);
    m_primary.value(SignInStep::password)->setEnabled(f.canSignInWithPassword());
    m_resetBlock->setVisible(store.notice().has_value());
    m_notice->setText(store.notice().value_or(QString()));
    m_forgot->setVisible(!store.notice().has_value());
    m_continue->setEnabled(!loading);
    m_primary.value(SignInStep::code)->setEnabled(!f.code().isEmpty() && !loading);
    m_primary.value(SignInStep::request)->setEnabled(f.canSendRequest());
    m_savePassword->setEnabled(f.canSavePassword());

    m_codeHeader->setSubtitle(QStringLiteral("We sent a sign-in code to ") + f.email()
                              + QStringLiteral(". You can also paste the link from that email."));
    m_notInvitedHeader->setSubtitle(f.email() + QStringLiteral(" hasn't been approved. If you've already asked, we'll email you."));

    const int left = f.secondsLeft();
    // Kept on the button for its click handler, so the flow is given the number that the label
    // shows.
    m_resend->setProperty("secondsLeft", left);
    m_resend->setText(left > 0 ? QStringLiteral("Send a new code in ") + QString::number(left) + QStringLiteral("s")
                               : QStringLiteral("Send a new code"));
    // Dimmed but not disabled: a click during the countdown still reaches the flow, along with the
    // seconds left.
    m_resend->setLabelOpacity(left > 0 ? 0.5 : 1.0);
    m_resend->updateGeometry();

    // The countdown redraws once a second while the code step shows.
    const bool counting = page == m_pages.value(SignInStep::code);
    // Starting a running timer would begin its second again, and refreshes arriving faster than
    // that would hold back the tick.
    if (counting && !m_countdown->isActive())
        m_countdown->start();
    else if (!counting)
        m_countdown->stop();

    const QString error = store.error().value_or(QString());
    // Worked out before the two lines below overwrite what it compares with. An error counts as
    // new if the row was hidden or the text differs; with the same message still showing, a
    // keystroke does not scroll the column again. isHidden() is used because isVisible() is also
    // false while the whole sheet is not yet on screen.
    const bool newError = store.error().has_value() && (m_errorRow->isHidden() || m_error->text() != error);
    m_errorRow->setVisible(store.error().has_value());
    m_error->setText(error);
    // A new error below a step too tall for the column is scrolled into view once laid out.
    if (newError) {
        // The row gets its new size only when the event loop runs the layout, so scrolling waits
        // for the next turn. By then the error may be gone, hence the second check.
        QTimer::singleShot(0, this, [this] {
            if (m_errorRow->isVisible())
                m_scroll->ensureWidgetVisible(m_errorRow, 0, 0);
        });
    }
    // Showing and hiding also starts and stops the spinner's timer.
    m_spinner->setVisible(loading);
}

void SignInSheet::focusMainField()
{
    if (m_flow->choosingPassword())
        return;
    // Only the email and code steps have a main field; on the others the focus stays where it is.
    SignInField *field = m_flow->step() == SignInStep::email ? m_emailMain
        : m_flow->step() == SignInStep::code                  ? m_codeField
                                                              : nullptr;
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
        // The field may lie outside the visible part when the step is taller than the column.
        m_scroll->ensureWidgetVisible(field);
    }
}

void SignInSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive more than one show event. Only the first clears the error left from
    // earlier and sets the focus, so a later one keeps a current message and the user's place.
    if (m_opened)
        return;
    m_opened = true;
    m_flow->store().setError(std::nullopt);
    focusMainField();
}

// Receives the keys that the focused child did not use, among them Return from fields without
// their own action and from the note.
void SignInSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return runs the default button of what shows, while it is enabled; nothing else.
        event->accept();
        SignInButton *button = defaultButton();
        // With the button disabled, Return does nothing at all: the event is already accepted and
        // does not reach QDialog, which would look for a default button of its own.
        if (button && button->isEnabled() && button->isVisible())
            button->click();
        return;
    }
    // Other keys keep the dialog's usual handling, so Escape still rejects and closes the sheet.
    QDialog::keyPressEvent(event);
}

} // namespace Plenwick
