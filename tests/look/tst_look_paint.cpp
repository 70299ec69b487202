/*
 * Checks the painted look by reading pixels back: the mesh backdrop and its cached rasters, cards
 * and their shadows, app icons with their fallback tiles, and the symbols. Painter functions draw
 * into a transparent image through painted(), widgets are shown and captured through grabbed(),
 * and distance() compares colours with a small tolerance. The dark switch, the raster count and
 * the icon search paths outlive a single test, so tests reset them, compare against a starting
 * value or put them back. Geometry is chosen so that each sampled pixel lies at a known place.
 */
#include "app/look/AppIcon.h"
#include "app/look/ApplicationIcon.h"
#include "app/look/Backdrop.h"
#include "app/look/Card.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "platform/fake/FakeScreens.h"

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// Lets a Mesh be a test data column, which is stored as a QVariant. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Plenwick::Mesh)

using namespace Plenwick;

namespace {

// Counts the lookups that reach the desktop entries.
class CountingEntries final : public Platform::DesktopEntries {
public:
    QList<Platform::DesktopEntry> entries() override { return inner.entries(); }
    // Only find() is counted; listing the entries and searching by window class pass through
    // uncounted.
    std::optional<Platform::DesktopEntry> find(const QString &id) override
    {
        ++finds;
        return inner.find(id);
    }
    std::optional<Platform::DesktopEntry> findByWindowClass(const QString &wmClass) override
    {
        return inner.findByWindowClass(wmClass);
    }
    // Public so that a test can fill the list directly.
    Platform::MemoryDesktopEntries inner;
    int finds = 0;
};

// Numbers the channels so that loops can run over them: 0 to 2 are red, green and blue, and any
// other k gives alpha.
int channel(QRgb c, int k)
{
    return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : k == 2 ? qBlue(c) : qAlpha(c);
}

// The largest difference of any channel between two colours.
int distance(QRgb a, QRgb b)
{
    // Alpha counts as well, so a transparent pixel is far from an opaque one. Example: 0xFF0B5C8F
    // and 0xFF0B5F8D differ by 0, 3, 2 and 0, which gives 3.
    int d = 0;
    for (int k = 0; k < 4; ++k)
        d = std::max(d, std::abs(channel(a, k) - channel(b, k)));
    return d;
}

// Runs paint on a cleared image. A new QImage holds undefined pixels, so without the fill the
// checks for clear corners would read garbage.
QImage painted(QSize size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    return image;
}

// A mesh on a regular grid whose neighbouring values swing up and down: a plain cubic would
// overshoot them.
Mesh swinging()
{
    Mesh m;
    for (int i = 0; i < 9; ++i) {
        // Index i is row * 3 + column; the integer division gives the row, so i = 5 lands at (1,
        // 0.5).
        m.points[i] = QPointF((i % 3) / 2.0, (i / 3) / 2.0);
        // Neighbours differ by 1 or 3 in index, so odd and even alternate along both rows and
        // columns.
        m.colors[i] = (i % 2) ? QColor(150, 60, 200) : QColor(100, 90, 120);
    }
    return m;
}

// Pending events are delivered before the capture, so that changes queued by moves, restyling or
// update() are in the picture. The fixed format lets exact pixel values be compared.
QImage grabbed(QWidget &widget)
{
    widget.show();
    QCoreApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestLookPaint : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. A failed check leaves its slot at once, possibly
    // while the look is still dark, and the next test must not inherit that.
    void init() { Look::setDark(false); }

    void meshPoints_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void meshPoints()
    {
        QFETCH(bool, dark);
        // 61 by 41: every point of the backdrop falls on a pixel centre.
        const Mesh mesh = backdropMesh(dark);
        const QImage image = renderMesh(mesh, QSize(61, 41));
        for (int i = 0; i < 9; ++i) {
            // Scaling by the size minus one puts 0 on the first pixel and 1 on the last: a point
            // at (0.6, 0.5) is read at (36, 20).
            const QPoint at(qRound(mesh.points[i].x() * 60), qRound(mesh.points[i].y() * 40));
            QVERIFY2(distance(image.pixel(at), mesh.colors[i].rgba()) <= 1, qPrintable(QString::number(i)));
        }
        // The loop compares the image with the mesh's own colours and would pass for any palette;
        // these literals fix the actual corner colours.
        QCOMPARE(image.pixel(0, 0), dark ? 0xFF14212Du : 0xFFDCEBF7u);
    }

    void meshStaysInItsPatches_data()
    {
        QTest::addColumn<Mesh>("mesh");
        QTest::newRow("light backdrop") << backdropMesh(false);
        QTest::newRow("dark backdrop") << backdropMesh(true);
        QTest::newRow("swinging") << swinging();
    }

    // Builds the four patches of the 3 by 3 grid as polygons in pixels, then holds every pixel
    // against the corner colours of the patches it touches. This rules out overshoot between the
    // points, and the step check rules out seams.
    void meshStaysInItsPatches()
    {
        QFETCH(Mesh, mesh);
        const QSize size(120, 80);
        const QImage image = renderMesh(mesh, size);
        QList<QPolygonF> patches;
        QList<std::array<int, 4>> corners;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                // The corners go round the quad, 0, 1, 4, 3 for the first patch. Listed row by row
                // they would make a crossed polygon, and containsPoint would miss part of the
                // patch.
                const std::array<int, 4> c{j * 3 + i, j * 3 + i + 1, (j + 1) * 3 + i + 1, (j + 1) * 3 + i};
                QPolygonF quad;
                for (int k : c)
                    quad << QPointF(mesh.points[k].x() * (size.width() - 1), mesh.points[k].y() * (size.height() - 1));
                patches << quad;
                corners << c;
            }
        int maxStep = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // The outer points of these meshes reach the image's edges, so no pixel may be
                // left even partly clear.
                QCOMPARE(qAlpha(pixel), 255);
                // Inside some patch it touches, every channel lies within that patch's corners.
                bool inRange = false;
                for (int p = 0; p < 4 && !inRange; ++p) {
                    bool touches = false;
                    // The half-pixel offsets count a pixel on a shared edge for both patches, and
                    // let pixels on the image's border reach inside a polygon whose edge runs
                    // through them.
                    for (QPointF d : {QPointF(0, 0), QPointF(0.5, 0.5), QPointF(-0.5, 0.5), QPointF(0.5, -0.5), QPointF(-0.5, -0.5)})
                        touches = touches || patches[p].containsPoint(QPointF(x, y) + d, Qt::OddEvenFill);
                    if (!touches)
                        continue;
                    bool all = true;
                    for (int k = 0; k < 3; ++k) {
                        // In the swinging mesh every patch has both colours at its corners, so red
                        // must stay within 100 to 150, green within 60 to 90 and blue within 120
                        // to 200.
                        int lo = 255, hi = 0;
                        for (int c : corners[p]) {
                            lo = std::min(lo, channel(mesh.colors[c].rgba(), k));
                            hi = std::max(hi, channel(mesh.colors[c].rgba(), k));
                        }
                        all = all && channel(pixel, k) >= lo && channel(pixel, k) <= hi;
                    }
                    // One fitting patch is enough, since a pixel on an edge may follow either
                    // neighbour.
                    inRange = all;
                }
                QVERIFY2(inRange, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                // Continuous: no seam where patches meet.
                if (x > 0)
                    maxStep = std::max(maxStep, distance(pixel, image.pixel(x - 1, y)));
                if (y > 0)
                    maxStep = std::max(maxStep, distance(pixel, image.pixel(x, y - 1)));
            }
        // Blue in the swinging mesh changes by 80 levels over half the height, 39.5 pixels, which
        // is about 2 a pixel on average. The limit of 4 leaves room for a steeper middle but not
        // for a jump.
        QVERIFY2(maxStep <= 4, qPrintable(QString::number(maxStep)));
    }

    void meshLeavesUncoveredClear()
    {
        Mesh mesh = swinging();
        // Shrinks the mesh to the middle half, from 0.25 to 0.75, which is pixels 10 to 30 of 41.
        // The corner and the right edge are then outside it and the centre is inside.
        for (QPointF &p : mesh.points)
            p = QPointF(0.25 + p.x() / 2, 0.25 + p.y() / 2);
        const QImage image = renderMesh(mesh, QSize(41, 41));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(40, 20)), 0);
        QCOMPARE(qAlpha(image.pixel(20, 20)), 255);
        // A size with an empty side gives a null image, so callers must be ready for one.
        QVERIFY(renderMesh(mesh, QSize(0, 10)).isNull());
    }

    void scaledRasterKeepsItsColours()
    {
        // The raster has 30 by 20 steps between its outer pixels and the target 600 by 400, so
        // both directions grow by the same factor of 20. The 16-bit channels keep fractions of an
        // 8-bit level for the dither to work from.
        QImage raster(31, 21, QImage::Format_RGBA64_Premultiplied);
        renderMesh(backdropMesh(true), raster);
        const QImage big = scaleRaster(raster, QSize(601, 401));
        QCOMPARE(big.size(), QSize(601, 401));
        // The corners land on the raster's corners, which are the mesh's corner colours.
        QCOMPARE(big.pixel(0, 0), 0xFF14212Du);
        QCOMPARE(big.pixel(600, 0), 0xFF1B3A52u);
        QCOMPARE(big.pixel(600, 400), 0xFF15293Au);
        // The dither moves no 4 by 4 block off its smooth value by as much as half a step.
        const QImage smooth = raster.scaled(601, 401, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGBA64);
        for (int y = 100; y < 300; y += 50)
            for (int x = 100; x < 500; x += 50) {
                // Dithering shifts single pixels on purpose, so only block averages can be
                // compared with the smooth picture. Sums of 720 and 728 over the 16 pixels, for
                // instance, are half a level apart, within the limit of 0.75.
                double mean = 0;
                double want = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) {
                        mean += qBlue(big.pixel(x + dx, y + dy));
                        want += smooth.pixelColor(x + dx, y + dy).blueF() * 255;
                    }
                QVERIFY2(std::abs(mean - want) / 16 < 0.75, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        QVERIFY(scaleRaster(QImage(), QSize(10, 10)).isNull());
    }

    void oneRasterPerSizeAndLook()
    {
        // The count runs on through the whole process and other tests add to it, so only
        // differences from this starting value mean anything.
        const int before = backdropRasterCount();
        const QImage a = backdropImage(QSize(733, 411), false);
        QCOMPARE(backdropRasterCount(), before + 1);
        // The quarter is rounded up: 733 / 4 = 183.25 gives 184, and 411 / 4 = 102.75 gives 103.
        QCOMPARE(a.size(), QSize(184, 103)); // about a quarter each way
        backdropImage(QSize(733, 411), false);
        // 734 / 4 = 183.5 and 412 / 4 = 103 lead to 184 by 103 again, so the raster is reused.
        backdropImage(QSize(734, 412), false); // the same quarter-size raster
        QCOMPARE(backdropRasterCount(), before + 1);
        // Light and dark rasters are kept apart even at the same size.
        backdropImage(QSize(733, 411), true);
        QCOMPARE(backdropRasterCount(), before + 2);
        // 737 / 4 = 184.25 rounds up to 185, one pixel wider, so this needs a raster of its own.
        backdropImage(QSize(737, 411), false);
        QCOMPARE(backdropRasterCount(), before + 3);

        // Painting the widget again and again makes no new raster.
        Backdrop backdrop;
        // A size whose raster no earlier line here has made, so the first paint must add exactly
        // one.
        backdrop.resize(521, 333);
        const int shown = backdropRasterCount();
        grabbed(backdrop);
        grabbed(backdrop);
        backdrop.update();
        grabbed(backdrop);
        QCOMPARE(backdropRasterCount(), shown + 1);
    }

    // One widget is captured through a change to dark and back, so a raster held from the previous
    // look would show up as the wrong corner colour.
    void backdropFollowsTheLook()
    {
        Backdrop backdrop;
        backdrop.resize(400, 260);
        QCOMPARE(grabbed(backdrop).pixel(0, 0), 0xFFDCEBF7u);
        Look::setDark(true);
        QCOMPARE(grabbed(backdrop).pixel(0, 0), 0xFF14212Du);
        Look::setDark(false);
        const QImage light = grabbed(backdrop);
        QCOMPARE(light.pixel(0, 0), 0xFFDCEBF7u);
        // The scaled raster keeps the mesh's colours at its points (the point at 0.6, 0.5 here).
        QVERIFY(distance(light.pixel(qRound(0.6 * 399), qRound(0.5 * 259)), 0xFFE3EEF7u) <= 2);
    }

    void cardOnItsHolder_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void cardOnItsHolder()
    {
        QFETCH(bool, dark);
        Look::setDark(dark);
        // An empty backdrop of the same size is the reference: whatever differs from it in the
        // other picture comes from the card.
        Backdrop bare;
        bare.resize(320, 220);
        const QImage plain = grabbed(bare);

        Backdrop holder;
        holder.resize(320, 220);
        auto *card = new Card(&holder);
        // The card covers x 60 to 259 and y 40 to 139. The samples follow from that: (160, 90) is
        // its middle, y 144 the fifth row below it and y 36 the fourth row above.
        card->setGeometry(60, 40, 200, 100);
        const QImage shot = grabbed(holder);

        // The fill: the surface at 0.75 over the backdrop, with no shadow showing through.
        const QColor surface = Palette::surface();
        const QRgb under = plain.pixel(160, 90);
        // The card is translucent, so a shadow painted underneath would darken the result.
        // Example: a surface channel of 255 over 220 gives 191.25 + 55, rounded to 246.
        const auto mix = [](int s, int b) { return qRound(0.75 * s + 0.25 * b); };
        const QRgb expected = qRgb(mix(surface.red(), qRed(under)), mix(surface.green(), qGreen(under)),
                                   mix(surface.blue(), qBlue(under)));
        QVERIFY2(distance(shot.pixel(160, 90), expected) <= 2, qPrintable(QString::number(shot.pixel(160, 90), 16)));
        // The shadow falls below the card, darker there than on either side; none far away.
        const auto darker = [&](int x, int y) { return qGray(plain.pixel(x, y)) - qGray(shot.pixel(x, y)); };
        QVERIFY(darker(160, 144) >= 2);
        QVERIFY(darker(160, 144) > darker(160, 36));
        QVERIFY(darker(30, 90) >= 0 && darker(30, 90) < darker(160, 144));
        // Exactly 0, not nearly: beyond the shadow's reach the backdrop must be untouched.
        QCOMPARE(darker(5, 215), 0);
        // Rounded: the very corner shows the backdrop, not the fill.
        QVERIFY(distance(shot.pixel(60, 40), expected) > 4);

        // Square corners at radius 0.
        card->setRadius(0);
        QVERIFY(distance(grabbed(holder).pixel(60, 40), expected) <= 3);

        // Moved away, nothing of its old shadow stays.
        card->move(60, 100);
        QCoreApplication::processEvents();
        const QImage moved = grabbed(holder);
        QCOMPARE(moved.pixel(160, 60), plain.pixel(160, 60));
        QVERIFY(qGray(plain.pixel(160, 204)) - qGray(moved.pixel(160, 204)) >= 2);

        // Hidden, it casts nothing.
        card->hide();
        QCOMPARE(grabbed(holder).pixel(160, 204), plain.pixel(160, 204));
    }

    // A repaint of part of the holder (a ticking clock, a progress line) paints there exactly
    // what a whole repaint paints, shadows included.
    void partRepaintsKeepTheShadows_data()
    {
        QTest::addColumn<QRegion>("region");
        QTest::newRow("inside a card") << QRegion(100, 80, 60, 8);
        QTest::newRow("across a shadow's edge") << QRegion(0, 143, 320, 3);
        QTest::newRow("a corner of the shadow") << QRegion(250, 130, 20, 20);
        // Two separate rectangles, so the region is smaller than its bounding box and clipping to
        // the box would not be the same thing.
        QTest::newRow("between both cards") << QRegion(QRect(150, 140, 20, 40)) + QRegion(QRect(10, 10, 4, 4));
    }
    void partRepaintsKeepTheShadows()
    {
        QFETCH(QRegion, region);
        Backdrop holder;
        holder.resize(320, 220);
        auto *card = new Card(&holder);
        card->setGeometry(60, 40, 200, 100);
        auto *other = new Card(&holder, 10);
        other->setGeometry(40, 170, 240, 40);
        const QImage whole = grabbed(holder);

        // Only pixels inside the region are compared, and the clear fill makes any of them that
        // render() skips fail. Passing the region's top left corner as the target offset keeps
        // holder coordinates, so both images are read at the same x and y.
        QImage part(whole.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        // The region's corner goes where it was.
        holder.render(&part, region.boundingRect().topLeft(), region);
        for (const QRect &r : region)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    QVERIFY2(part.pixel(x, y) == whole.pixel(x, y), qPrintable(QStringLiteral("at %1, %2: %3 %4").arg(x).arg(y).arg(part.pixel(x, y), 0, 16).arg(whole.pixel(x, y), 0, 16)));
    }

    // A card's shadow falls outside the card, so a widget further up has to paint it. The steps
    // cover a parent that paints nothing, that parent being moved, and a parent that is itself a
    // card.
    void shadowPassesBareContainers()
    {
        Backdrop bare;
        bare.resize(320, 220);
        const QImage plain = grabbed(bare);

        // A card filling a container that only lays it out: the shadow is not cut at the
        // container's edge, as the backdrop paints it.
        Backdrop holder;
        holder.resize(320, 220);
        // A plain QWidget paints nothing of its own here. The card fills it completely, so the
        // whole shadow lies beyond the column's edges.
        auto *column = new QWidget(&holder);
        column->setGeometry(60, 40, 200, 100);
        auto *card = new Card(column);
        card->setGeometry(0, 0, 200, 100);
        const auto darker = [&](const QImage &shot, int x, int y) { return qGray(plain.pixel(x, y)) - qGray(shot.pixel(x, y)); };
        QVERIFY(darker(grabbed(holder), 160, 144) >= 2);

        // The container moving takes the shadow along.
        column->move(60, 100);
        QCoreApplication::processEvents();
        const QImage moved = grabbed(holder);
        QCOMPARE(moved.pixel(160, 60), plain.pixel(160, 60));
        QCOMPARE(moved.pixel(48, 60), plain.pixel(48, 60)); // where the old shadow fell beside it
        QVERIFY(darker(moved, 160, 204) >= 2);

        // A container that paints is the card's surface, and holds its shadow itself.
        auto *surface = new Card(&holder);
        surface->setGeometry(20, 10, 120, 60);
        auto *inner = new Card(surface, 12);
        inner->setGeometry(10, 10, 60, 30);
        // Children added to a parent that is already visible stay hidden until they are shown.
        surface->show();
        inner->show();
        const QImage nested = grabbed(holder);
        // In holder coordinates the inner card covers y 20 to 49, so (60, 55) is just below it
        // while (130, 62) is well to its side. Both lie on the outer card, so the difference can
        // only be the inner shadow.
        QVERIFY(qGray(nested.pixel(60, 55)) < qGray(nested.pixel(130, 62)) - 1);
    }

    // Uses castShadow on plain widgets, without a Card. The holder is filled with opaque white, so
    // any grey on it is shadow.
    void castShadowForOwnFill()
    {
        QWidget holder;
        holder.setAutoFillBackground(true);
        QPalette pal = holder.palette();
        pal.setColor(QPalette::Window, Qt::white);
        holder.setPalette(pal);
        holder.resize(200, 160);
        // Without a parent at first, so the shadow is requested before there is anything to paint
        // it on; setParent below has to connect the two.
        auto *panel = new QWidget;
        castShadow(panel, 12, Shadow{Qt::black, 0.5, 6, 4});
        // Given a holder only later, as a layout does.
        panel->setParent(&holder);
        panel->setGeometry(50, 40, 100, 60);
        const QImage shot = grabbed(holder);
        QVERIFY(qGray(shot.pixel(100, 104)) < 250);
        // The panel paints nothing, so the holder's own white shows through it. A shadow drawn
        // across the full area would be visible here.
        QCOMPARE(shot.pixel(100, 70), 0xFFFFFFFFu); // cut out under the panel itself
        QCOMPARE(shot.pixel(5, 5), 0xFFFFFFFFu);
        // The small panel takes the path for cards too small to cut in nine.
        auto *chip = new QWidget(&holder);
        castShadow(chip, 12, Shadow{Qt::black, 0.5, 6, 4});
        chip->setGeometry(20, 120, 20, 16);
        // The holder is on screen by now, so a new child needs its own show().
        chip->show();
        QVERIFY(qGray(grabbed(holder).pixel(30, 139)) < 250);
    }

    void shadowIsTheSameAtAnySize()
    {
        // The nine-part picture and a whole one agree.
        const Shadow shadow;
        // Leaves 50 pixels around the card on each side, so the card starts at (50, 50) and its
        // shadow has room.
        const auto shot = [&](QSize card) {
            return painted(card + QSize(100, 100), [&](QPainter &p) {
                paintShadow(p, QRectF(QPointF(50, 50), QSizeF(card)), 18, shadow);
            });
        };
        const QImage big = shot(QSize(240, 140));
        const QImage small = shot(QSize(100, 80)); // whole picture, too small to cut
        // The top left corners match, as do the middles of the bottom edges.
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 90; ++x)
                QVERIFY2(distance(big.pixel(x, y), small.pixel(x, y)) <= 1, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // Bottom edges are at 50 + 140 = 190 and 50 + 80 = 130, and their middles at x 50 + 120 =
        // 170 and 50 + 50 = 100. The 50 rows below each must fade alike.
        for (int y = 0; y < 50; ++y)
            QVERIFY(distance(big.pixel(170, 190 + y), small.pixel(100, 130 + y)) <= 1);
    }

    // An icon that was found is kept, so later paints ask the entries nothing. A miss is not kept,
    // so an app installed while the program runs can still get its icon.
    void appIconLooksUpOnceWhenFound()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("app.png"));
        QImage magenta(48, 48, QImage::Format_ARGB32);
        magenta.fill(Qt::magenta);
        QVERIFY(magenta.save(png));
        CountingEntries entries;
        // The first two entries lead to an icon, by file path and by theme name. The other three
        // exist but yield none: an empty icon, a path that climbs out of its folder and a file
        // that is not there.
        entries.inner.list = {
            {QStringLiteral("org.example.Found"), QStringLiteral("Found"), png, {}, false},
            {QStringLiteral("org.example.Themed"), QStringLiteral("Themed"), QStringLiteral("folder-symbolic"), {}, false},
            {QStringLiteral("org.example.NoIcon"), QStringLiteral("NoIcon"), QString(), {}, false},
            {QStringLiteral("org.example.Climbs"), QStringLiteral("Climbs"), QStringLiteral("../../etc/icon"), {}, false},
            {QStringLiteral("org.example.Gone"), QStringLiteral("Gone"), dir.filePath(QStringLiteral("gone.png")), {}, false},
        };
        const IconApp found{QStringLiteral("Found"), QStringLiteral("org.example.Found"), 0x0B5C8F, 0x3A93CC};
        for (int i = 0; i < 5; ++i) {
            const QImage shot = painted(QSize(40, 40), [&](QPainter &p) { paintAppIcon(p, QRectF(0, 0, 40, 40), found, entries); });
            QCOMPARE(shot.pixel(20, 20), QColor(Qt::magenta).rgba());
            // A found image fills the frame to its corners, whereas the fallback tile further down
            // leaves them clear.
            QCOMPARE(shot.pixel(0, 0), QColor(Qt::magenta).rgba()); // stretched to the frame, no tile corners
        }
        QCOMPARE(entries.finds, 1);

        const IconApp themed{QStringLiteral("Themed"), QStringLiteral("org.example.Themed"), 0, 0};
        QVERIFY(appIcon(themed, entries).has_value());
        QVERIFY(appIcon(themed, entries).has_value());
        // The count still includes the lookup for the first app, so two means one more for two
        // calls.
        QCOMPARE(entries.finds, 2);

        // Misses are asked again every time.
        for (const char *id : {"org.example.Missing", "org.example.NoIcon", "org.example.Climbs", "org.example.Gone"}) {
            entries.finds = 0;
            const IconApp app{QStringLiteral("Missing"), QString::fromLatin1(id), 0x0B5C8F, 0x3A93CC};
            for (int i = 0; i < 3; ++i) {
                QVERIFY(!appIcon(app, entries));
                const QImage shot = painted(QSize(40, 40), [&](QPainter &p) { paintAppIcon(p, QRectF(0, 0, 40, 40), app, entries); });
                QCOMPARE(shot.pixel(6, 20), 0xFF0B5C8Fu); // the tile in the app's light colour
                QCOMPARE(qAlpha(shot.pixel(0, 0)), 0);     // with rounded corners
            }
            // Three rounds, each with one lookup from appIcon and one from paintAppIcon.
            QCOMPARE(entries.finds, 6);
        }
        entries.finds = 0;
        // An empty id is answered without asking the entries.
        QVERIFY(!appIcon(IconApp{QStringLiteral("Nameless"), QString(), 0, 0}, entries));
        QCOMPARE(entries.finds, 0);
    }

    void fallbackTile()
    {
        const auto tile = [](const QString &name, bool dark) {
            // The tile is painted in the requested look, and light is restored before returning,
            // so calls do not affect each other.
            Look::setDark(dark);
            const QImage image = painted(QSize(64, 64), [&](QPainter &p) {
                paintAppTile(p, QRectF(0, 0, 64, 64), IconApp{name, {}, 0xD9A72E, 0xE3B94F});
            });
            Look::setDark(false);
            return image;
        };
        const QImage empty = tile(QString(), false);
        const QImage notes = tile(QStringLiteral("notes"), false);
        QCOMPARE(empty.pixel(32, 32), 0xFFD9A72Eu);
        QCOMPARE(tile(QString(), true).pixel(32, 32), 0xFFE3B94Fu);
        // An empty name has no letter: the whole tile is the app's colour.
        int white = 0;
        // The tile's colour has a grey value of about 165, so pixels above 245 can only come from
        // the letter. The empty name must have none of them.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                white += qGray(notes.pixel(x, y)) > 245;
                QVERIFY(qGray(empty.pixel(x, y)) <= 245);
            }
        QVERIFY(white > 20);
        // The first character as it is: "notes" shows "n", not "N".
        QCOMPARE(notes, tile(QStringLiteral("n"), false));
        QVERIFY(notes != tile(QStringLiteral("N"), false));
        // The emoji takes two UTF-16 units, so its first character is not a single QChar. It must
        // not be skipped in favour of the letter after it.
        QVERIFY(tile(QStringLiteral("\U0001F600x"), false) != tile(QStringLiteral("x"), false));
    }

    void appIconWidget()
    {
        // The entries are empty, so the widget has no icon to find and must paint the tile.
        Platform::MemoryDesktopEntries entries;
        AppIcon icon(IconApp{QStringLiteral("Xcode"), QStringLiteral("com.apple.dt.Xcode"), 0x0B5C8F, 0x3A93CC}, 24,
                     entries);
        QCOMPARE(icon.size(), QSize(24, 24));
        QCOMPARE(grabbed(icon).pixel(3, 12), 0xFF0B5C8Fu);
        // The icon is marked invisible to assistive tools, so a screen reader need not stop at it.
        QVERIFY(QAccessible::queryAccessibleInterface(&icon)->state().invisible);
    }

    void symbols_data()
    {
        QTest::addColumn<QString>("name");
        // Every symbol the screens name.
        for (const char *name :
             {"sun.max", "calendar", "chart.bar.xaxis", "hourglass", "checkmark.circle", "folder",
              "chart.line.uptrend.xyaxis", "person.crop.circle", "magnifyingglass", "arrow.clockwise", "plus",
              "sidebar.trailing", "pause.circle.fill", "record.circle", "moon", "moon.fill", "checkmark",
              "checkmark.circle.fill", "circle", "xmark", "arrow.up", "arrow.down", "pencil", "trash", "repeat",
              "flag", "chevron.left", "chevron.right", "exclamationmark.triangle", "cup.and.saucer",
              "line.3.horizontal", "stop.fill", "app.dashed", "dumbbell.fill", "book.fill", "drop.fill",
              "brain.head.profile", "chevron.left.forwardslash.chevron.right", "figure.walk", "heart.fill",
              "leaf.fill", "sparkles", "sun.max.fill"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void symbols()
    {
        QFETCH(QString, name);
        // Checked apart from the pixmap, because an unknown name still draws a ring and would pass
        // the checks below.
        QVERIFY(Symbols::names().contains(name));
        const QColor color(0x0B5C8F);
        const auto check = [&](const QPixmap &pm) {
            QVERIFY(!pm.isNull());
            const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
            int covered = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    // Faint edge pixels are skipped: converting from premultiplied storage loses
                    // colour precision at low alpha.
                    if (qAlpha(c) < 128)
                        continue;
                    ++covered;
                    // One colour, whatever the icon's own colours were.
                    QVERIFY2(distance(c | 0xFF000000u, color.rgb()) <= 3, qPrintable(QString::number(c, 16)));
                }
            QVERIFY(covered > 5);
        };
        check(Symbols::pixmap(name, 24, color));
        check(Symbols::pixmap(name, 16, color, 2));
        // Without any icon folders every symbol is still drawn.
        const QStringList paths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths({});
        check(Symbols::pixmap(name, 24, color));
        QIcon::setThemeSearchPaths(paths);
    }

    // Symbols that the icon theme drew as another symbol: a bare person for the one in a circle,
    // chevrons for arrows, filled shapes for outlined ones. Points are in the 24-unit design box:
    // some must be drawn, some must stay clear.
    void symbolsReadAsTheirNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QPointF>>("drawn");
        QTest::addColumn<QList<QPointF>>("clear");
        // The first three drawn points lie 9.6 units from the centre (12, 12), on the ring. A bare
        // person would leave them clear.
        QTest::newRow("person in a circle") << "person.crop.circle" << QList<QPointF>{{12, 2.4}, {2.4, 12}, {21.6, 12}, {12, 6.1}}
                                            << QList<QPointF>{{6, 7}, {18, 7}, {12, 9.4}};
        QTest::newRow("outlined flag") << "flag" << QList<QPointF>{{5, 17}, {19.5, 9}, {12.5, 4.5}}
                                       << QList<QPointF>{{12, 8.8}, {16, 9}};
        // The drawn points run down the shaft at x = 12, which a chevron does not have.
        QTest::newRow("arrow up, not a chevron") << "arrow.up" << QList<QPointF>{{12, 18}, {12, 12}, {12, 4.5}}
                                                 << QList<QPointF>{{6, 18}, {18, 18}};
        QTest::newRow("arrow down, not a chevron") << "arrow.down" << QList<QPointF>{{12, 6}, {12, 12}, {12, 19.5}}
                                                   << QList<QPointF>{{6, 6}, {18, 6}};
        // Two drawn points are 4.2 units from the centre, on the disc's outline, and (12, 20.4) is
        // on a ray. The clear points inside tell the outline from a filled sun.
        QTest::newRow("outlined sun") << "sun.max" << QList<QPointF>{{12, 7.8}, {16.2, 12}, {12, 20.4}}
                                      << QList<QPointF>{{12, 12}, {13, 11}};
        QTest::newRow("outlined warning sign") << "exclamationmark.triangle" << QList<QPointF>{{12, 11.5}, {12, 16.7}, {12, 19.8}}
                                               << QList<QPointF>{{8, 17}, {16, 17}};
        QTest::newRow("a filled leaf") << "leaf.fill" << QList<QPointF>{{14, 14}, {10, 9}, {17, 7}}
                                       << QList<QPointF>{{4, 4}, {20, 20}, {11.5, 12.5}};
    }
    void symbolsReadAsTheirNames()
    {
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, drawn);
        QFETCH(QList<QPointF>, clear);
        const QImage image = Symbols::pixmap(name, 48, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
        // The pixmap has 48 pixels for 24 units, so coordinates double: (12, 2.4) is read at pixel
        // (24, 5).
        const auto alpha = [&](QPointF at) { return qAlpha(image.pixel(QPoint(qRound(at.x() * 2), qRound(at.y() * 2)))); };
        for (QPointF at : drawn)
            QVERIFY2(alpha(at) > 128, qPrintable(QStringLiteral("%1,%2 not drawn").arg(at.x()).arg(at.y())));
        // The gap between 40 and 128 makes a half-covered pixel fail either way, so sample points
        // must sit clearly on or off the shape.
        for (QPointF at : clear)
            QVERIFY2(alpha(at) < 40, qPrintable(QStringLiteral("%1,%2 drawn").arg(at.x()).arg(at.y())));
    }

    // Plenwick's own icon reads at 16 px: the violet panel, the warm ring and the white dot.
    void applicationIcon()
    {
        const QIcon icon = Plenwick::applicationIcon();
        QVERIFY(!icon.isNull());
        for (int side : {16, 32, 256}) {
            const QImage image = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(side, side));
            int warm = 0, white = 0, panel = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Blended edge pixels belong to no colour group and are left out.
                    if (c.alpha() < 250)
                        continue;
                    // White is tested first, since a slightly bluish white would otherwise count
                    // as panel.
                    if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
                        ++white;
                    else if (c.red() > 230 && c.green() > 110 && c.blue() < 200)
                        ++warm;
                    else if (c.blue() > c.red() && c.blue() > c.green())
                        ++panel;
                }
            // The shares are integer divisions: at 16 px the area is 256, so more than 12 warm, 2
            // white and 64 panel pixels are needed.
            const int area = side * side;
            QVERIFY2(warm > area / 20 && white > area / 100 && panel > area / 4,
                     qPrintable(QStringLiteral("%1 px: %2 warm, %3 white, %4 panel").arg(side).arg(warm).arg(white).arg(panel)));
        }
        // The corners are clear: a rounded tile.
        QCOMPARE(qAlpha(icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 0);
    }

    // Draws the same symbol with and without the theme folders. The pictures must differ, or the
    // theme was not used, and the first must return with the paths, so nothing drawn in between
    // may stick. This needs an icon theme that has the symbol.
    void themeIconsAreUsed()
    {
        const QImage themed = Symbols::pixmap(QStringLiteral("plus"), 24, Qt::black).toImage();
        const QStringList paths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths({});
        const QImage bare = Symbols::pixmap(QStringLiteral("plus"), 24, Qt::black).toImage();
        QIcon::setThemeSearchPaths(paths);
        QVERIFY(themed != bare);
        QCOMPARE(Symbols::pixmap(QStringLiteral("plus"), 24, Qt::black).toImage(), themed);
        // A name of no symbol is drawn as a plain ring.
        QVERIFY(!Symbols::pixmap(QStringLiteral("no.such.symbol"), 24, Qt::black).isNull());
    }

    void symbolIcon()
    {
        // Declared before the icon, so it outlives the function that holds a reference to it.
        QColor now(0x0B5C8F);
        const QIcon icon = Symbols::icon(QStringLiteral("checkmark"), [&now] { return now; });
        const QImage normal = icon.pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled =
            icon.pixmap(QSize(20, 20), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(normal.size(), QSize(20, 20));
        // The checkmark must be fully opaque somewhere when enabled, while the disabled one must
        // stay below half opacity at every pixel.
        int strongest = 0;
        int strongestDisabled = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                strongest = std::max(strongest, qAlpha(normal.pixel(x, y)));
                strongestDisabled = std::max(strongestDisabled, qAlpha(disabled.pixel(x, y)));
            }
        QCOMPARE(strongest, 255);
        QVERIFY(strongestDisabled < 128);
        // The colour is asked for at each paint.
        now = QColor(0xD0402B);
        // The same icon at the same size: a pixmap kept from the first request would make the two
        // images equal.
        const QImage later = icon.pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(later != normal);
    }
};

// Creates a QApplication, which the widgets and pixmaps here need. The moc include must follow the
// class, since Q_OBJECT is used in a source file.
QTEST_MAIN(TestLookPaint)
#include "tst_look_paint.moc"
