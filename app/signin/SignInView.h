#pragma once

#include "app/signin/SignInFlow.h"

#include <QDialog>
#include <QMap>

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace Plenwick {

class Model;
class SignInButton;
class SignInField;
class SignInHeader;
class SignInModePicker;
class SignInNoteField;
class SignInSpinner;
class TintLabel;

// The sign-in sheet: the art panel beside a column that shows one step of the flow (or the
// new-password form while the store asks for one), the store's error and a footer with "Close".
// Made afresh for every showing; it closes itself once the user is signed in.
class SignInSheet : public QDialog {
    Q_OBJECT
public:
    explicit SignInSheet(Model &model, QWidget *parent = nullptr);

    SignInFlow &flow() const { return *m_flow; }
    // The page shown now: a step's, or the new-password form's (for tests).
    QWidget *currentPage() const;
    QWidget *page(SignInStep step) const { return m_pages.value(step); }
    QWidget *newPasswordPage() const { return m_newPassword; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *newPage(SignInStep step);
    SignInField *emailField(QWidget *page);
    void build();
    void refresh();
    void focusMainField();
    // The default button of what shows now.
    SignInButton *defaultButton() const;

    Model &m_model;
    SignInFlow *m_flow;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_body = nullptr;
    QMap<SignInStep, QWidget *> m_pages;
    QMap<SignInStep, SignInButton *> m_primary;
    QWidget *m_newPassword = nullptr;
    SignInButton *m_savePassword = nullptr;
    QWidget *m_shown = nullptr;

    QList<SignInField *> m_emails;
    QList<SignInModePicker *> m_pickers;
    SignInField *m_emailMain = nullptr;
    SignInField *m_passwordField = nullptr;
    SignInField *m_codeField = nullptr;
    SignInField *m_linkField = nullptr;
    SignInField *m_nameField = nullptr;
    SignInNoteField *m_noteField = nullptr;
    SignInField *m_firstField = nullptr;
    SignInField *m_secondField = nullptr;
    SignInButton *m_google = nullptr;
    SignInButton *m_forgot = nullptr;
    SignInButton *m_continue = nullptr;
    SignInButton *m_resend = nullptr;
    QWidget *m_resetBlock = nullptr;
    TintLabel *m_notice = nullptr;
    SignInHeader *m_codeHeader = nullptr;
    SignInHeader *m_notInvitedHeader = nullptr;
    QWidget *m_errorRow = nullptr;
    TintLabel *m_error = nullptr;
    SignInSpinner *m_spinner = nullptr;
    QTimer *m_countdown = nullptr;
    bool m_opened = false;
};

} // namespace Plenwick
