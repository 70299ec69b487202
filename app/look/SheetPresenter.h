#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace Plenwick {

// One sheet at a time on a window: each sheet is a window-modal dialog, opened with open(), never
// exec(). A sheet asked for while another shows waits until that one has closed.
class SheetPresenter : public QObject {
    Q_OBJECT
public:
    using Maker = std::function<QDialog *(QWidget *window)>;

    // The presenter of the window that holds `widget` (made on first use).
    static SheetPresenter &of(QWidget *widget);

    explicit SheetPresenter(QWidget *window);

    // Shows the dialog that make() returns now or after the current sheet has closed;
    // onClosed runs once when it has closed (any way). A key already shown or waiting is not
    // asked for twice.
    void present(const QString &key, Maker make, std::function<void()> onClosed = {});
    // Closes the sheet of key, or drops it from the queue.
    void dismiss(const QString &key);
    bool isPresented(const QString &key) const; // shown or waiting
    QDialog *current() const { return m_current; }
    QString currentKey() const { return m_currentKey; }

signals:
    void shown(QDialog *dialog);
    void closed(const QString &key);

private:
    void next();
    struct Request {
        QString key;
        Maker make;
        std::function<void()> onClosed;
    };
    QWidget *m_window;
    QList<Request> m_queue;
    QPointer<QDialog> m_current;
    QDialog *m_shown = nullptr; // the same dialog, also while it is being destroyed
    QString m_currentKey;
    std::function<void()> m_currentClosed;
};

} // namespace Plenwick
