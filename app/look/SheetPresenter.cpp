/*
 * Queues requests for sheets on a window and shows them one after another. present() appends a
 * request and next() turns it into an open dialog; when that dialog ends, its state is cleared,
 * the listeners are told and next() runs again.
 */
#include "app/look/SheetPresenter.h"

#include "app/look/Focus.h"

#include <QWidget>

namespace Plenwick {

SheetPresenter &SheetPresenter::of(QWidget *widget)
{
    QWidget *window = widget->window();
    if (auto *p = window->findChild<SheetPresenter *>(QString(), Qt::FindDirectChildrenOnly))
        return *p;
    return *new SheetPresenter(window);
}

SheetPresenter::SheetPresenter(QWidget *window) : QObject(window), m_window(window) {}

bool SheetPresenter::isPresented(const QString &key) const
{
    if (m_current && m_currentKey == key)
        return true;
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const Request &r) { return r.key == key; });
}

void SheetPresenter::present(const QString &key, Maker make, std::function<void()> onClosed)
{
    if (isPresented(key))
        return;
    m_queue.append(Request{key, std::move(make), std::move(onClosed)});
    if (!m_current)
        next();
}

void SheetPresenter::dismiss(const QString &key)
{
    // Waiting requests are dropped without their onClosed being run. The shown sheet is rejected
    // instead and ends through its finished signal.
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->key == key)
            it = m_queue.erase(it);
        else
            ++it;
    }
    if (m_current && m_currentKey == key)
        m_current->reject();
}

void SheetPresenter::next()
{
    while (!m_current && !m_queue.isEmpty()) {
        Request request = m_queue.takeFirst();
        QDialog *dialog = request.make ? request.make(m_window) : nullptr;
        if (!dialog) {
            // A maker without a dialog counts as closed at once. onClosed may call present() and
            // so re-enter next(), which is why the loop tests m_current again.
            if (request.onClosed)
                request.onClosed();
            continue;
        }
        m_current = dialog;
        m_currentKey = request.key;
        m_currentClosed = std::move(request.onClosed);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        // A sheet ends when it finishes, or when it goes without finishing (its window closed).
        const auto ended = [this, dialog] {
            // Both finished and destroyed lead here; the first clears m_shown and the second
            // returns. m_current could not tell, as a QPointer is already null when destroyed is
            // emitted.
            if (m_shown != dialog)
                return;
            // All state is cleared before the callbacks, since they may present another sheet.
            m_shown = nullptr;
            const QString key = m_currentKey;
            auto closed = std::move(m_currentClosed);
            m_current = nullptr;
            m_currentKey.clear();
            m_currentClosed = nullptr;
            if (closed)
                closed();
            emit this->closed(key);
            next();
            if (!m_current)
                returnFocus(m_window);
        };
        m_shown = dialog;
        connect(dialog, &QDialog::finished, this, ended);
        connect(dialog, &QObject::destroyed, this, ended);
        dialog->open();
        emit shown(dialog);
    }
}

} // namespace Plenwick
