#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <array>

namespace Plenwick {

// A 3 by 3 mesh of colours: points in unit coordinates of the area (0 = left or top), row order.
struct Mesh {
    std::array<QPointF, 9> points;
    std::array<QColor, 9> colors;
};

// Rasterises the mesh into an image of `size`: colours blend smoothly and continuously across
// patches, and never leave the range of a patch's four corner colours.
QImage renderMesh(const Mesh &mesh, QSize size);

// The backdrop mesh of the detail column for a look.
Mesh backdropMesh(bool dark);

// The background of the main window's detail column: the backdrop mesh, rasterised at about a
// quarter of the size (cached per size and look) and scaled smoothly.
class Backdrop : public QWidget {
    Q_OBJECT
public:
    explicit Backdrop(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The cached quarter-size raster of the backdrop for a size and look, and how many rasters have
// been made so far (tests check the cache).
QImage backdropImage(QSize size, bool dark);
int backdropRasterCount();

} // namespace Plenwick
