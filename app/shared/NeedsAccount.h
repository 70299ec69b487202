#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace Plenwick {

class AccountStore;
class ContentUnavailable;
class Model;
class ScreenHeader;
class TintLabel;

// A small spinning indicator of work under way; it stands still while motion is off.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_step = 0;
    int m_timer = 0;
    void timerEvent(QTimerEvent *event) override;
};

// The first load of a signed-in account: under way, or failed with a way to try again. It
// starts no load of its own except by "Try Again".
class Waiting : public QWidget {
    Q_OBJECT
public:
    explicit Waiting(Model &model, QWidget *parent = nullptr);

    // Whether the failure (rather than the indicator) shows, and its text.
    bool showsError() const;
    QString errorText() const;
    QPushButton *tryAgain() const { return m_tryAgain; }

private:
    void refresh();

    AccountStore &m_store;
    QWidget *m_loading;
    QWidget *m_failed;
    TintLabel *m_error;
    QPushButton *m_tryAgain;
};

// The gate in front of a screen that shows the account's data: an invitation to sign in while
// nobody is signed in, Waiting until the account's first load has succeeded, then the screen.
// The screen is made only on becoming ready, kept while ready (later loads, failed or not, leave
// it alone) and destroyed when the account signs out. The gate's header carries `title` and
// the screen's subtitle and toolbar.
class NeedsAccount : public QWidget {
    Q_OBJECT
public:
    using Maker = std::function<QWidget *()>;
    enum class State { signedOut, loading, ready };
    Q_ENUM(State)

    NeedsAccount(Model &model, const QString &title, Maker maker, QWidget *parent = nullptr);
    ~NeedsAccount() override;

    State state() const { return m_state; }
    QString title() const { return m_title; }
    // What shows now: the invitation, the Waiting view or the screen.
    QWidget *shown() const { return m_shown; }
    // The screen while ready, else null.
    QWidget *content() const { return m_state == State::ready ? m_shown.data() : nullptr; }

private:
    State wanted() const;
    void refresh();
    void display(QWidget *widget);
    void mirror();

    Model &m_model;
    AccountStore &m_store;
    QString m_title;
    Maker m_maker;
    State m_state;
    bool m_first = true;
    ScreenHeader *m_header;
    QPointer<QWidget> m_shown;
    QMetaObject::Connection m_follow;
};

} // namespace Plenwick
