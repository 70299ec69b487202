#include "app/look/ApplicationIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace Plenwick {

QString applicationIconPath() { return QStringLiteral(":/plenwick/app.plenwick.Plenwick.svg"); }

QIcon applicationIcon()
{
    // Drawn at the sizes desktops ask for, so no icon-engine plugin is needed; other sizes scale
    // from the nearest.
    QIcon icon;
    QSvgRenderer svg(applicationIconPath());
    if (!svg.isValid())
        return icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace Plenwick
