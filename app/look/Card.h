#pragma once

#include <QRegion>
#include <QWidget>

class QPainter;

namespace Plenwick {

// A soft drop shadow (colour, opacity, blur radius, vertical offset).
struct Shadow {
    QColor color = Qt::black;
    double opacity = 0.15;
    double blur = 10;
    double dy = 4;
};

// Paints the shadow of a rounded rectangle from a cached blurred pixmap.
void paintShadow(QPainter &painter, const QRectF &rect, double radius, const Shadow &shadow = {});
// Only the pieces of the shadow that fall in `region` (the region of a paint event), in the
// painter's coordinates.
void paintShadow(QPainter &painter, const QRectF &rect, double radius, const Shadow &shadow, const QRegion &region);
// Paints the card fill (the surface colour at 0.75) of a rounded rectangle.
void paintCardFill(QPainter &painter, const QRectF &rect, double radius);

// The one card style: a translucent rounded panel with a soft shadow, exactly as large as its
// (padded) content; it adds no padding. Radius 18 for cards, 12 for hover boxes.
// The shadow falls outside the card, so the card's parent paints it beneath its children.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr, double radius = 18);
    double radius() const { return m_radius; }
    void setRadius(double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
};

// Marks a container of its own class that paints nothing as one that only lays cards out, so
// their shadows fall on the surface beneath it rather than being cut at its edges (a plain
// QWidget counts as such without being marked). Call it before its cards are made.
void holdsNoShadows(QWidget *container);

// Makes `widget`'s parent paint `shadow` beneath it (at the widget's geometry, with radius),
// for panels that paint their own fill (the card does this for itself).
void castShadow(QWidget *widget, double radius, const Shadow &shadow = {});

} // namespace Plenwick
