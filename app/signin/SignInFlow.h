#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

namespace Platform {
class Clock;
}

namespace Plenwick {

class AccountStore;

// The steps of the sign-in sheet, in the order the sheet knows them.
enum class SignInStep { email, password, code, request, sent, notInvited };

// The sign-in sheet's state and actions, without widgets: which step shows, what the user typed,
// when the last code went out, and the operations that call the account store. One flow lives for
// one showing of the sheet. Store operations run as detached coroutines; each checks after its
// wait that the flow still exists, and a result that arrives later acts on the flow as it is then.
class SignInFlow : public QObject {
    Q_OBJECT
public:
    SignInFlow(AccountStore &store, Platform::Clock &clock, QObject *parent = nullptr);

    AccountStore &store() const { return m_store; }

    SignInStep step() const { return m_step; }
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    const QString &code() const { return m_code; }
    void setCode(const QString &code);
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &note() const { return m_note; }
    void setNote(const QString &note);
    const QString &first() const { return m_first; }
    void setFirst(const QString &first);
    const QString &second() const { return m_second; }
    void setSecond(const QString &second);
    const QDateTime &sentAt() const { return m_sentAt; }

    // The address has an "@" and a "." and nothing runs.
    bool canSend() const;
    // Whether the new-password form stands in place of the step.
    bool choosingPassword() const;

    // Step changes; each clears the store's error, back() also the code and the notice.
    void go(SignInStep step);
    void back(SignInStep step);
    // The mode picker: "Create account" (true) or "Sign in".
    void chooseMode(bool createAccount);

    // Email code.
    void sendCode();
    // Seconds until another code may be asked for, from the clock; 0 once 60 seconds have passed.
    int secondsLeft() const;
    void resend(int secondsLeft);
    void submitCode();
    void signInWithGoogle();

    // Password, reset and new password.
    bool canSignInWithPassword() const;
    void signInWithPassword();
    void forgotPassword();
    bool canSavePassword() const;
    void savePassword();
    void notNow();

    // Access request.
    bool canSendRequest() const;
    void sendRequest();

    static QDateTime distantPast();

signals:
    // Something the sheet shows changed: the step or a field.
    void changed();
    // The step's main field should take keyboard focus.
    void focusRequested();
    // The user is signed in and no new password is asked for: the sheet closes.
    void signedIn();

private:
    void setStep(SignInStep step);
    void assign(QString &member, const QString &value);
    void watch();
    void sendTo(const QString &trimmed);
    static QCoro::Task<void> sending(QPointer<SignInFlow> self, QPointer<AccountStore> store, QString email);
    static QCoro::Task<void> submitting(QPointer<SignInFlow> self, QPointer<AccountStore> store, QString email,
                                        QString code, QString typed);
    static QCoro::Task<void> requesting(QPointer<SignInFlow> self, QPointer<AccountStore> store, QString email,
                                        QString name, QString note);

    AccountStore &m_store;
    Platform::Clock &m_clock;
    SignInStep m_step = SignInStep::email;
    QString m_email;
    QString m_password;
    QString m_code;
    QString m_name;
    QString m_note;
    QString m_first;
    QString m_second;
    QDateTime m_sentAt = distantPast();
    bool m_wasSignedIn = false;
};

} // namespace Plenwick
