#include "app/look/Backdrop.h"

#include "app/look/Palette.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace Plenwick {

namespace {

// The colour of a 3 by 3 mesh is a tensor-product monotone cubic (Fritsch-Carlson) in the grid's
// parameters: first along each row, then down the column of row values. Each cubic segment stays
// between its two end values, so a colour never leaves the range of its patch's four corners,
// and it is continuous with matching slopes across patch edges. The geometry of a patch is the
// bilinear blend of its corner points; patches are cut into small cells whose triangles are
// filled with linear shading.

// Through (0, a), (1, b), (2, c), at x in [0, 2]; monotone between neighbouring values.
inline float monotone3(float a, float b, float c, float x)
{
    const float d0 = b - a;
    const float d1 = c - b;
    const float m1 = d0 * d1 > 0 ? 2 * d0 * d1 / (d0 + d1) : 0.f;
    float p0, p1, t0, t1, u;
    if (x <= 1) {
        p0 = a, p1 = b, t0 = d0, t1 = m1, u = x;
    } else {
        p0 = b, p1 = c, t0 = m1, t1 = d1, u = x - 1;
    }
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * t0 + (3 * u2 - 2 * u3) * p1 + (u3 - u2) * t1;
}

// The four channels of a colour together, computed side by side.
typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

struct Vertex {
    float x, y;
    Float4 c; // straight red, green, blue, alpha, 0..255
};

inline float edge(const Vertex &a, const Vertex &b, float x, float y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Writes 8-bit pixels with an ordered dither of under half a step: dark gradients show no
// bands, and a value that is exactly a whole number (a mesh point's own colour) stays exact.
constexpr float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Dithered8 {
    explicit Dithered8(QImage &image) : bits(image.bits()), stride(image.bytesPerLine()) {}
    uchar *bits;
    qsizetype stride;
    void put(int x, int y, Float4 c) const
    {
        // v + 0.5 + dither is positive and below ceil(v) + 1, so truncation rounds it and the
        // result stays within the corners' whole values.
        const float dither = (bayer[y & 3][x & 3] + 0.5f) / 16 - 0.5f;
        const Int4 out = __builtin_convertvector(c + (0.5f + dither), Int4);
        auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
        line[x] = out[3] == 255 ? qRgb(out[0], out[1], out[2]) : qPremultiply(qRgba(out[0], out[1], out[2], out[3]));
    }
};

// Writes 16-bit pixels, for a raster that is scaled up before it is shown.
struct Fine16 {
    explicit Fine16(QImage &image) : bits(image.bits()), stride(image.bytesPerLine()) {}
    uchar *bits;
    qsizetype stride;
    void put(int x, int y, Float4 c) const
    {
        const auto q = [](float v) { return quint16(v * 257.f + 0.5f); };
        auto *line = reinterpret_cast<QRgba64 *>(bits + y * stride);
        line[x] = QRgba64::fromRgba64(q(c[0]), q(c[1]), q(c[2]), q(c[3])).premultiplied();
    }
};

template <typename Out>
void fillTriangle(const Out &out, int w, int h, const Vertex &v0, const Vertex &v1, const Vertex &v2)
{
    const float area = edge(v0, v1, v2.x, v2.y);
    if (std::abs(area) < 1e-6f)
        return;
    constexpr float eps = 1e-4f;
    const int x0 = std::max(0, int(std::ceil(std::min({v0.x, v1.x, v2.x}) - eps)));
    const int x1 = std::min(w - 1, int(std::floor(std::max({v0.x, v1.x, v2.x}) + eps)));
    const int y0 = std::max(0, int(std::ceil(std::min({v0.y, v1.y, v2.y}) - eps)));
    const int y1 = std::min(h - 1, int(std::floor(std::max({v0.y, v1.y, v2.y}) + eps)));
    if (x0 > x1 || y0 > y1)
        return;
    // Clamping to the corners' range keeps pixels just outside an edge from drifting.
    const auto less = [](Float4 a, Float4 b) { return a < b ? a : b; };
    const auto more = [](Float4 a, Float4 b) { return a > b ? a : b; };
    const Float4 lo = less(less(v0.c, v1.c), v2.c);
    const Float4 hi = more(more(v0.c, v1.c), v2.c);
    const float inv = 1 / area;
    // Barycentric weights change linearly along a row.
    const float dw0 = -(v2.y - v1.y) * inv;
    const float dw1 = -(v0.y - v2.y) * inv;
    const float dw2 = -(v1.y - v0.y) * inv;
    for (int y = y0; y <= y1; ++y) {
        float w0 = edge(v1, v2, float(x0), float(y)) * inv;
        float w1 = edge(v2, v0, float(x0), float(y)) * inv;
        float w2 = edge(v0, v1, float(x0), float(y)) * inv;
        for (int x = x0; x <= x1; ++x, w0 += dw0, w1 += dw1, w2 += dw2) {
            if (w0 < -eps || w1 < -eps || w2 < -eps)
                continue;
            Float4 c = w0 * v0.c + w1 * v1.c + w2 * v2.c;
            c = c < lo ? lo : c;
            c = hi < c ? hi : c;
            out.put(x, y, c);
        }
    }
}

template <typename Out>
void rasterise(const Mesh &mesh, QImage &image, const Out &out)
{
    image.fill(Qt::transparent);
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return;
    float colors[9][4];
    for (int i = 0; i < 9; ++i) {
        const QColor c = mesh.colors[i].toRgb();
        colors[i][0] = float(c.red());
        colors[i][1] = float(c.green());
        colors[i][2] = float(c.blue());
        colors[i][3] = float(c.alpha());
    }
    // Unit coordinates map onto pixel centres, so a point at 0 or 1 lands on the first or last
    // pixel and that pixel has its colour exactly.
    const float sx = float(std::max(1, w - 1));
    const float sy = float(std::max(1, h - 1));
    // Cells of about six pixels per patch side, across and down: finer than the eye can tell
    // from the cubic (a wide, low raster needs few cells down).
    const int cellsX = std::clamp((w + 11) / 12, 2, 32);
    const int cellsY = std::clamp((h + 11) / 12, 2, 32);
    const int n = 2 * cellsX + 1; // vertices across
    const int m = 2 * cellsY + 1; // vertices down
    std::vector<Vertex> vertices(size_t(n) * size_t(m));
    std::vector<float> rows(size_t(n) * 12); // per column: the three row values of each channel
    for (int iu = 0; iu < n; ++iu) {
        const float s = float(iu) / float(cellsX);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                rows[size_t(iu) * 12 + size_t(r) * 4 + size_t(k)] =
                    monotone3(colors[r * 3][k], colors[r * 3 + 1][k], colors[r * 3 + 2][k], s);
    }
    for (int iv = 0; iv < m; ++iv) {
        const float t = float(iv) / float(cellsY);
        const int j = std::min(1, iv / cellsY);
        const float fv = t - float(j);
        for (int iu = 0; iu < n; ++iu) {
            const float s = float(iu) / float(cellsX);
            const int i = std::min(1, iu / cellsX);
            const float fu = s - float(i);
            const QPointF &p00 = mesh.points[j * 3 + i];
            const QPointF &p10 = mesh.points[j * 3 + i + 1];
            const QPointF &p01 = mesh.points[(j + 1) * 3 + i];
            const QPointF &p11 = mesh.points[(j + 1) * 3 + i + 1];
            const float top_x = float(p00.x() + (p10.x() - p00.x()) * fu);
            const float top_y = float(p00.y() + (p10.y() - p00.y()) * fu);
            const float bottom_x = float(p01.x() + (p11.x() - p01.x()) * fu);
            const float bottom_y = float(p01.y() + (p11.y() - p01.y()) * fu);
            Vertex &v = vertices[size_t(iv) * size_t(n) + size_t(iu)];
            v.x = (top_x + (bottom_x - top_x) * fv) * sx;
            v.y = (top_y + (bottom_y - top_y) * fv) * sy;
            const float *row = &rows[size_t(iu) * 12];
            v.c = Float4{monotone3(row[0], row[4], row[8], t), monotone3(row[1], row[5], row[9], t),
                         monotone3(row[2], row[6], row[10], t), monotone3(row[3], row[7], row[11], t)};
        }
    }
    for (int iv = 0; iv + 1 < m; ++iv) {
        for (int iu = 0; iu + 1 < n; ++iu) {
            const Vertex &a = vertices[size_t(iv) * size_t(n) + size_t(iu)];
            const Vertex &b = vertices[size_t(iv) * size_t(n) + size_t(iu) + 1];
            const Vertex &c = vertices[size_t(iv + 1) * size_t(n) + size_t(iu)];
            const Vertex &d = vertices[size_t(iv + 1) * size_t(n) + size_t(iu) + 1];
            fillTriangle(out, w, h, a, b, d);
            fillTriangle(out, w, h, a, d, c);
        }
    }
}

} // namespace

void renderMesh(const Mesh &mesh, QImage &image)
{
    if (image.format() == QImage::Format_RGBA64_Premultiplied)
        rasterise(mesh, image, Fine16(image));
    else
        rasterise(mesh, image, Dithered8(image));
}

QImage renderMesh(const Mesh &mesh, QSize size)
{
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    renderMesh(mesh, image);
    return image;
}

QImage scaleRaster(const QImage &raster, QSize size)
{
    if (raster.isNull() || size.isEmpty())
        return QImage();
    const QImage src = raster.format() == QImage::Format_RGBA64_Premultiplied
                           ? raster
                           : raster.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    const int sw = src.width();
    const int sh = src.height();
    const int w = size.width();
    const int h = size.height();
    // Where each result pixel samples the raster: first and last pixels meet, as the raster's
    // pixel centres stand for unit coordinates 0 and 1.
    const auto samples = [](int from, int to, std::vector<int> &index, std::vector<float> &weight) {
        index.resize(size_t(to));
        weight.resize(size_t(to));
        for (int i = 0; i < to; ++i) {
            const float s = to > 1 ? float(i) * float(from - 1) / float(to - 1) : 0.f;
            const int at = std::clamp(int(s), 0, std::max(0, from - 2));
            index[size_t(i)] = at;
            weight[size_t(i)] = from > 1 ? std::clamp(s - float(at), 0.f, 1.f) : 0.f;
        }
    };
    std::vector<int> xs, ys;
    std::vector<float> fx, fy;
    samples(sw, w, xs, fx);
    samples(sh, h, ys, fy);
    const int step = sw > 1 ? 1 : 0;
    // Rows of the raster stretched to the result's width (four channels each, in 8-bit units),
    // made once each; two are in use at a time as the result's rows go down.
    std::vector<float> rows[2] = {std::vector<float>(size_t(w) * 4), std::vector<float>(size_t(w) * 4)};
    int held[2] = {-1, -1};
    const auto row = [&](int r) -> const float * {
        for (int k = 0; k < 2; ++k)
            if (held[k] == r)
                return rows[k].data();
        const int k = held[0] == r - 1 ? 1 : 0; // keep the row just above
        const auto *line = reinterpret_cast<const QRgba64 *>(src.constScanLine(r));
        float *into = rows[k].data();
        for (int x = 0; x < w; ++x) {
            const QRgba64 p = line[xs[size_t(x)]];
            const QRgba64 q = line[xs[size_t(x)] + step];
            const float u = fx[size_t(x)];
            into[4 * x + 0] = (float(p.red()) + (float(q.red()) - float(p.red())) * u) / 257.f;
            into[4 * x + 1] = (float(p.green()) + (float(q.green()) - float(p.green())) * u) / 257.f;
            into[4 * x + 2] = (float(p.blue()) + (float(q.blue()) - float(p.blue())) * u) / 257.f;
            into[4 * x + 3] = (float(p.alpha()) + (float(q.alpha()) - float(p.alpha())) * u) / 257.f;
        }
        held[k] = r;
        return into;
    };
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const int r = ys[size_t(y)];
        const float *upper = row(r);
        const float *lower = row(std::min(sh - 1, r + 1));
        const float v = fy[size_t(y)];
        // To 8 bits with the dither of under half a step; whole values stay exact. The four
        // channels of a pixel are worked out side by side.
        Float4 dither[4];
        for (int k = 0; k < 4; ++k) {
            const float d = (bayer[y & 3][k] + 0.5f) / 16;
            dither[k] = Float4{d, d, d, d};
        }
        const Float4 weight{v, v, v, v};
        const Int4 top{255, 255, 255, 255};
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            Float4 t, l;
            std::memcpy(&t, upper + 4 * x, sizeof t);
            std::memcpy(&l, lower + 4 * x, sizeof l);
            Int4 c = __builtin_convertvector(t + (l - t) * weight + dither[x & 3], Int4);
            c = c < top ? c : top;
            line[x] = qRgba(c[0], c[1], c[2], c[3]);
        }
    }
    return out;
}

Mesh backdropMesh(bool dark)
{
    Mesh m;
    m.points = {QPointF(0, 0),    QPointF(0.5, 0),  QPointF(1, 0),    QPointF(0, 0.45), QPointF(0.6, 0.5),
                QPointF(1, 0.55), QPointF(0, 1),    QPointF(0.45, 1), QPointF(1, 1)};
    static constexpr quint32 darkColors[9] = {0x14212D, 0x182A3A, 0x1B3A52, 0x141D26, 0x17293A,
                                              0x173044, 0x122230, 0x1A242C, 0x15293A};
    static constexpr quint32 lightColors[9] = {0xDCEBF7, 0xEAF3FA, 0xC9E0F2, 0xF3F7FA, 0xE3EEF7,
                                               0xD5E6F3, 0xDFE9F3, 0xF4F1E8, 0xE1EDF6};
    for (int i = 0; i < 9; ++i)
        m.colors[i] = adaptiveColor(dark, darkColors[i], lightColors[i]);
    return m;
}

namespace {

struct Raster {
    QSize size;
    bool dark;
    QImage image;
};

// The few latest rasters; a window being resized makes a new one for each size it passes.
std::deque<Raster> &rasters()
{
    static std::deque<Raster> cache;
    return cache;
}

int g_rasterCount = 0;

} // namespace

QImage backdropImage(QSize size, bool dark)
{
    // About a quarter of the size each way: the mesh is smooth enough to scale up unseen.
    const QSize small(std::max(2, (size.width() + 3) / 4), std::max(2, (size.height() + 3) / 4));
    auto &cache = rasters();
    const auto found = std::find_if(cache.begin(), cache.end(),
                                    [&](const Raster &r) { return r.size == small && r.dark == dark; });
    if (found != cache.end())
        return found->image;
    ++g_rasterCount;
    // Kept at 16 bits, so scaling it up loses nothing before the last step dithers it.
    QImage image(small, QImage::Format_RGBA64_Premultiplied);
    renderMesh(backdropMesh(dark), image);
    cache.push_front({small, dark, image});
    if (cache.size() > 6)
        cache.pop_back();
    return cache.front().image;
}

int backdropRasterCount() { return g_rasterCount; }

Backdrop::Backdrop(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Look::notifier(), &Look::Notifier::changed, this, qOverload<>(&QWidget::update));
}

void Backdrop::paintEvent(QPaintEvent *event)
{
    const bool dark = Look::isDark();
    const qreal dpr = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    if (device.isEmpty())
        return;
    if (m_scaled.size() != device || m_scaledDark != dark || m_scaled.devicePixelRatio() != dpr) {
        m_scaled = QPixmap::fromImage(scaleRaster(backdropImage(size(), dark), device));
        m_scaled.setDevicePixelRatio(dpr);
        m_scaledDark = dark;
    }
    QPainter p(this);
    p.drawPixmap(event->rect(), m_scaled, QRectF(QRectF(event->rect()).topLeft() * dpr, QSizeF(event->rect().size()) * dpr));
}

} // namespace Plenwick
