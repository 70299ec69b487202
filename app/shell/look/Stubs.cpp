// Minimal bodies of the shared look; replaced piece by piece by the full implementations.
#include "app/shell/look/AppIcon.h"
#include "app/shell/look/Backdrop.h"
#include "app/shell/look/Card.h"
#include "app/shell/look/DateTexts.h"
#include "app/shell/look/Motion.h"
#include "app/shell/look/Palette.h"
#include "app/shell/look/Symbols.h"
#include "app/shell/look/Widgets.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QVariantAnimation>

namespace Plenwick {

namespace Symbols {
QPixmap pixmap(const QString &name, int px, const QColor &color, qreal dpr)
{
    // Sized in device pixels: 32 px at a ratio of 2 makes a 64 by 64 pixmap. With the ratio set
    // before the painter opens, drawing still uses coordinates from 0 to 32.
    QPixmap pm(QSize(px, px) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so it is cleared before the symbol is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, px, px), name, color);
    return pm;
}
QIcon icon(const QString &name, const QColor &color) { return QIcon(pixmap(name, 32, color, 1)); }
void paint(QPainter &p, const QRectF &r, const QString &, const QColor &color)
{
    // Saving and restoring leaves the caller's pen and render hints as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.5));
    // The inset of 2 px keeps the 1.5 px pen inside the rectangle: a square of 18 px gets a ring
    // 14 px across. The name plays no part in the drawing.
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.restore();
}
QStringList names() { return {}; }
} // namespace Symbols

void paintShadow(QPainter &, const QRectF &, double, const Shadow &) {}
void paintCardFill(QPainter &p, const QRectF &r, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Palette::surface(), 0.75));
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}
Card::Card(QWidget *parent, double radius) : QWidget(parent), m_radius(radius) {}
// The radius affects painting only, so a repaint is enough and the layout is not touched.
void Card::setRadius(double radius) { m_radius = radius; update(); }
void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCardFill(p, rect(), m_radius);
}
void castShadow(QWidget *, double, const Shadow &) {}

QImage renderMesh(const Mesh &mesh, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    // One flat colour stands for the mesh; backdropMesh gives all nine points the same colour, so
    // the first represents them all.
    img.fill(mesh.colors[0]);
    return img;
}
Mesh backdropMesh(bool dark)
{
    Mesh m;
    m.colors.fill(dark ? QColor(0x14212D) : QColor(0xDCEBF7));
    return m;
}
Backdrop::Backdrop(QWidget *parent) : QWidget(parent) {}
void Backdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Reads the look at each paint, so a repaint after a change of look picks up the other colour.
    p.fillRect(rect(), backdropMesh(Look::isDark()).colors[0]);
}
QImage backdropImage(QSize size, bool dark) { return renderMesh(backdropMesh(dark), size); }
int backdropRasterCount() { return 0; }

std::optional<QIcon> appIcon(const IconApp &, Platform::DesktopEntries &) { return std::nullopt; }
void paintAppIcon(QPainter &p, const QRectF &r, const IconApp &app, Platform::DesktopEntries &)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(adaptiveColor(app.dark, app.light));
    // The corner radius follows the width: a tile of 50 px gets corners of 12 px.
    p.drawRoundedRect(r, r.width() * 0.24, r.width() * 0.24);
    p.restore();
}
AppIcon::AppIcon(const IconApp &app, double size, Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_app(app), m_size(size), m_entries(entries)
{
    // Runs after m_size is initialised, which sizeHint() needs. The size is fixed from here on, so
    // setApp only has to repaint.
    setFixedSize(sizeHint());
}
void AppIcon::setApp(const IconApp &app) { m_app = app; update(); }
QSize AppIcon::sizeHint() const { return QSize(qRound(m_size), qRound(m_size)); }
void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintAppIcon(p, rect(), m_app, m_entries);
}


} // namespace Plenwick
