#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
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
// patches, and never leave the range of a patch's four corner colours. Unit coordinates 0 and 1
// fall on the centres of the first and last pixels; what no patch covers stays transparent.
QImage renderMesh(const Mesh &mesh, QSize size);
// The same into an existing image, for frames drawn again and again: ARGB32_Premultiplied
// (dithered to 8 bits) or RGBA64_Premultiplied (16 bits, for a raster to be scaled up).
void renderMesh(const Mesh &mesh, QImage &image);
// A mesh raster scaled up to `size` (bilinear; its first and last pixels stay on the result's
// first and last), dithered to 8 bits so that dark gradients show no bands.
QImage scaleRaster(const QImage &raster, QSize size);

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

private:
    QPixmap m_scaled; // the raster scaled to the widget, for this size and look
    bool m_scaledDark = false;
};

// The cached quarter-size raster (16 bits) of the backdrop for a size and look, and how many
// rasters have been made so far (tests check the cache).
QImage backdropImage(QSize size, bool dark);
int backdropRasterCount();

} // namespace Plenwick
