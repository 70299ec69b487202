#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

namespace Plenwick {

// The symbols the screens use, by their names ("sun.max", "checkmark.circle.fill", ...), drawn
// from the desktop's symbolic icon theme in one colour; a name without an icon gets a plain
// painted glyph, so a symbol is never blank.
namespace Symbols {
// A square pixmap of px device-independent pixels in color.
QPixmap pixmap(const QString &name, int px, const QColor &color, qreal devicePixelRatio = 1);
// An icon that draws the symbol in color (for buttons, actions and menus); disabled, it is faint.
QIcon icon(const QString &name, const QColor &color);
// The same with the colour asked for at each paint, so it follows the look (&Palette::accent).
QIcon icon(const QString &name, std::function<QColor()> color);
// Paints the symbol centred in rect.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// Every symbol name the application uses.
QStringList names();
} // namespace Symbols

} // namespace Plenwick
