/*
 * Holds the title, subtitle and actions of one screen and emits changed() when they are set, which
 * is also how one header mirrors another.
 */
#include "app/look/ScreenHeader.h"

#include "app/look/Palette.h"
#include "app/look/Symbols.h"

#include <QWidget>

namespace Plenwick {

ScreenHeader::ScreenHeader(QWidget *screen) : QObject(screen) {}

ScreenHeader *ScreenHeader::of(const QWidget *screen)
{
    return screen ? screen->findChild<ScreenHeader *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ScreenHeader::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void ScreenHeader::setSubtitle(const QString &subtitle)
{
    if (m_subtitle == subtitle)
        return;
    m_subtitle = subtitle;
    emit changed();
}

void ScreenHeader::setActions(const QList<QAction *> &actions)
{
    // Unlike the texts, the list is not compared first, so every call emits changed().
    m_actions = actions;
    emit changed();
}

QAction *ScreenHeader::addAction(const QString &text, const QString &symbol, const QString &help)
{
    auto *action = new QAction(text, this);
    if (!symbol.isEmpty())
        action->setProperty("symbol", symbol);
    if (!help.isEmpty())
        action->setToolTip(help);
    m_actions.append(action);
    emit changed();
    return action;
}

void ScreenHeader::follow(ScreenHeader *other)
{
    // Dropping the old connection first keeps this header to one source. After a null, the values
    // copied last stay.
    disconnect(m_follow);
    m_followed = other;
    if (!other)
        return;
    const auto copy = [this, other] {
        m_title = other->title();
        m_subtitle = other->subtitle();
        // Only the pointers are copied: an action made by addAction() stays a child of the header
        // that made it.
        m_actions = other->actions();
        emit changed();
    };
    m_follow = connect(other, &ScreenHeader::changed, this, copy);
    copy();
}

} // namespace Plenwick
