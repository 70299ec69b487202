/*
 * Displays the title, subtitle and toolbar of whichever screen header it is given. show() moves
 * the signal connection to the new header, and a change in that header, the palette or the look
 * leads to the same refresh(), which rewrites the texts and rebuilds the buttons. The strip owns
 * the buttons but not the actions behind them.
 */
#include "app/shell/HeaderStrip.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Plenwick {

namespace {
constexpr int stripHeight = 52;
}

HeaderStrip::HeaderStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("headerStrip"));
    setFixedHeight(stripHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 6, 16, 6);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    // Markup in a title is shown as typed and not interpreted.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Fonts::sized(15, QFont::Bold));
    m_subtitle = new TintLabel([] { return Palette::secondary(); }, this);
    m_subtitle->setObjectName(QStringLiteral("headerSubtitle"));
    m_subtitle->setFont(Fonts::caption());
    texts->addStretch();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch();
    row->addLayout(texts);
    row->addStretch(1);
    m_tools = new QHBoxLayout;
    m_tools->setSpacing(4);
    row->addLayout(m_tools);
    connect(&Look::notifier(), &Look::Notifier::changed, this, &HeaderStrip::refresh);
}

void HeaderStrip::show(ScreenHeader *header, const QString &fallbackTitle)
{
    // Without this the previous header would go on triggering refreshes. On the first call the
    // connection is empty and this does nothing.
    disconnect(m_follow);
    // The guarded pointer turns null when the header is destroyed, and the next refresh() then
    // uses the fallback title.
    m_header = header;
    m_fallback = fallbackTitle;
    if (header)
        m_follow = connect(header, &ScreenHeader::changed, this, &HeaderStrip::refresh);
    refresh();
}

QString HeaderStrip::title() const { return m_title->text(); }
QString HeaderStrip::subtitle() const { return m_subtitle->text(); }

void HeaderStrip::changeEvent(QEvent *event)
{
    // Symbol icons are drawn in the palette's colour at the time, so they have to be made again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void HeaderStrip::refresh()
{
    const QString before = m_title->text();
    const QString title = m_header && !m_header->title().isEmpty() ? m_header->title() : m_fallback;
    m_title->setText(title);
    const QString subtitle = m_header ? m_header->subtitle() : QString();
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());

    // Taking an item shifts the rest down, so index 0 is read until the layout is empty. A layout
    // item does not own its widget, hence the two deletes.
    while (QLayoutItem *item = m_tools->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_header) {
        for (QAction *action : m_header->actions()) {
            const QString symbol = action->property("symbol").toString();
            // An action without a symbol name keeps the icon it came with.
            if (!symbol.isEmpty())
                action->setIcon(Symbols::icon(symbol, Palette::primary()));
            auto *button = new QToolButton(this);
            button->setDefaultAction(action);
            button->setAutoRaise(true);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setFont(Fonts::body());
            button->setFocusPolicy(Qt::TabFocus);
            button->setIconSize(QSize(16, 16));
            m_tools->addWidget(button);
        }
    }
    // Sent last, when the strip is fully updated, and not for a change of subtitle or actions
    // alone.
    if (title != before)
        emit titleChanged(title);
}

} // namespace Plenwick
