/*
 * Gives the whole application one style and a dark or light set of widget colours. Look::apply
 * makes sure Fusion is the style, installs the palette that lookPalette builds, and passes the
 * choice on to setDark. It works on the running QApplication and can be called again whenever the
 * look changes.
 */
#include "app/shell/look/Palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace Plenwick {

namespace {

QPalette lookPalette(bool dark)
{
    // Roles that are not set below, such as LinkVisited, keep the values of a default palette.
    QPalette p;
    const QColor accent = adaptiveColor(dark, 0x5DB2E4, 0x0B5C8F);
    if (dark) {
        const QColor window(0x1C, 0x22, 0x28);
        const QColor base(0x15, 0x1A, 0x1F);
        const QColor text(0xEC, 0xEF, 0xF2);
        const QColor button(0x2A, 0x32, 0x3A);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::ToolTipBase, button);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x96, 0xA2));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, button);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        // From Light to Shadow the shades run from lightest to darkest, with the button colour
        // between Midlight and Mid, so raised and sunken edges stay distinct.
        p.setColor(QPalette::Light, QColor(0x3A, 0x44, 0x4E));
        p.setColor(QPalette::Midlight, QColor(0x32, 0x3B, 0x44));
        p.setColor(QPalette::Mid, QColor(0x24, 0x2B, 0x32));
        p.setColor(QPalette::Dark, QColor(0x10, 0x14, 0x18));
        p.setColor(QPalette::Shadow, Qt::black);
        // Setting a role without a group writes it for all groups, so the Disabled shades must
        // come after the plain ones or they would be overwritten.
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6A, 0x74, 0x7E));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6A, 0x74, 0x7E));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6A, 0x74, 0x7E));
    } else {
        const QColor window(0xF4, 0xF6, 0xF8);
        const QColor text(0x1D, 0x23, 0x29);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        // Fields are lighter than the window here, while in the dark look they are darker than it.
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::ToolTipBase, Qt::white);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x94, 0x9E));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, QColor(0xEC, 0xEF, 0xF2));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Light, Qt::white);
        p.setColor(QPalette::Midlight, QColor(0xE2, 0xE6, 0xEA));
        p.setColor(QPalette::Mid, QColor(0xB8, 0xC0, 0xC8));
        p.setColor(QPalette::Dark, QColor(0x9A, 0xA4, 0xAE));
        p.setColor(QPalette::Shadow, QColor(0x60, 0x68, 0x70));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xA0, 0xA8, 0xB0));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA8, 0xB0));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xA0, 0xA8, 0xB0));
    }
    // The accent is the highlight of every list, field and button.
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    return p;
}

} // namespace

void Look::apply(bool dark)
{
    // The style is replaced only when it is not Fusion yet, so a later change of look sets just
    // the colours. The name is compared without regard to case.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Comes after the style, because installing a style can bring back its own standard colours.
    QApplication::setPalette(lookPalette(dark));
    setDark(dark);
}

} // namespace Plenwick
