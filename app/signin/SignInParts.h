#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QTimer;

namespace Plenwick {

class FitLabel;
class TintLabel;

// The building blocks of the sign-in sheet's steps. Every colour is resolved when it is painted.

// A text or password field in the sheet's field style: a faint rounded fill with a hairline border.
// With a Return action the field takes Return itself; without one Return goes on to the sheet's
// default button.
class SignInField : public QLineEdit {
    Q_OBJECT
public:
    explicit SignInField(const QString &placeholder, QWidget *parent = nullptr);
    void setOnReturn(std::function<void()> action) { m_onReturn = std::move(action); }
    // Keeps the text (and the cursor) when it already holds it.
    void syncText(const QString &text);
    QSize sizeHint() const override;
    // As tall as the field style's padding makes it; the line edit's own minimum adds its frame.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onReturn;
};

// A field of several lines in the same style, two lines high and growing to three with its text.
// Return goes on to the default button; Shift+Return starts a new line.
class SignInNoteField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SignInNoteField(const QString &placeholder, QWidget *parent = nullptr);
    void syncText(const QString &text);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
};

// The painted buttons of the sheet. Return is handled by the sheet, so none of them is a default
// button in the dialog's sense.
class SignInButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind {
        primary,  // warm gradient, ink label, full width; 45 % opacity when disabled
        outlined, // hairline border, full width
        link,     // link-coloured label, centred
        back,     // "Back" with a chevron, secondary
        plain,    // secondary label ("Close")
    };
    SignInButton(Kind kind, const QString &title, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    // The label's opacity (the resend control dims while it counts down).
    void setLabelOpacity(double opacity);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    Kind m_kind;
    double m_labelOpacity = 1;
    bool m_keyboardFocus = false;
};

// A step's title (24 px bold, smaller where that would not fit one line) over its wrapping
// secondary subtitle.
class SignInHeader : public QWidget {
    Q_OBJECT
public:
    SignInHeader(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;

private:
    FitLabel *m_title;
    TintLabel *m_subtitle;
};

// A symbol in the link colour on a faint round disc of the same colour, centred in the column.
class SignInBadge : public QWidget {
    Q_OBJECT
public:
    explicit SignInBadge(const QString &symbol, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(68, 68); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};

// The two-segment picker "Sign in" | "Create account".
class SignInModePicker : public QWidget {
    Q_OBJECT
public:
    explicit SignInModePicker(QWidget *parent = nullptr);
    void setCreateAccount(bool createAccount);
    bool createAccount() const { return m_create; }
    QSize sizeHint() const override;

signals:
    void chosen(bool createAccount);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF segment(int index) const;
    bool m_create = false;
};

// A small indeterminate progress indicator; still while motion is off.
class SignInSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SignInSpinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_angle = 0;
};

} // namespace Plenwick
