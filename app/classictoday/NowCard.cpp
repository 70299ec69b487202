#include "app/classictoday/NowCard.h"

#include "app/look/AppIcon.h"
#include "app/look/Card.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/NumericText.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/Widgets.h"
#include "app/shared/SecondClock.h"
#include "app/shared/ViewSupport.h"
#include "app/state/AccountStore.h"
#include "app/state/Limits.h"
#include "app/state/Model.h"
#include "app/state/SampleData.h"
#include "tracking/Instant.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Plenwick {

namespace {

constexpr int frameMs = 50; // at most 20 frames a second

QColor white(double opacity = 1) { return withOpacity(QColor(Qt::white), opacity); }

QColor mix(const QColor &a, const QColor &b, double t)
{
    const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                            float(lerp(a.blueF(), b.blueF())));
}

QLabel *whiteLabel(QWidget *parent, const QFont &font, double opacity = 1)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, white(opacity));
    l->setPalette(p);
    return l;
}

// The time already spent in the current block: a white capsule over a faint track.
class ProgressCapsule : public QWidget {
public:
    explicit ProgressCapsule(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double fraction() const { return m_fraction; }
    void setFraction(double f)
    {
        if (f == m_fraction)
            return;
        m_fraction = f;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF r = rect();
        p.setBrush(white(0.25));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // A block that has not started or is past its end draws no fill, never a negative one.
        const double w = r.width() * std::clamp(m_fraction, 0.0, 1.0);
        if (w > 0) {
            p.setBrush(white());
            p.drawRoundedRect(QRectF(r.left(), r.top(), w, r.height()), r.height() / 2, r.height() / 2);
        }
    }

private:
    double m_fraction = 0;
};

// The sky across the card's middle, where the rounded shape covers every pixel: an opaque
// widget, so that a frame of the sky paints nothing beneath it (the backdrop and the shadows are
// drawn again only along the top and bottom edges, past the rounded corners).
class SkyInterior : public QWidget {
public:
    explicit SkyInterior(NowCard *card) : QWidget(card), m_card(card)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // In the card's own coordinates, so that each pixel comes out as the card draws it.
        QPainter p(this);
        p.translate(-x(), -y());
        m_card->sky().paintRect(p, QRectF(geometry()), QRectF(m_card->rect()));
    }

private:
    NowCard *m_card;
};

// The shadow of a now card, painted on its parent before the parent's children.
class CardShadow : public QObject {
public:
    explicit CardShadow(NowCard *card) : QObject(card), m_card(card)
    {
        if (card->parentWidget())
            card->parentWidget()->installEventFilter(this);
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_card) {
            if (event->type() == QEvent::ParentAboutToChange && m_card->parentWidget())
                m_card->parentWidget()->removeEventFilter(this);
            else if (event->type() == QEvent::ParentChange && m_card->parentWidget())
                m_card->parentWidget()->installEventFilter(this);
            else if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
                updateParent();
            return false;
        }
        if (event->type() == QEvent::Paint && m_card->isVisible()) {
            QPainter p(static_cast<QWidget *>(watched));
            paintShadow(p, QRectF(m_card->geometry()), m_card->radius(), Shadow{Palette::nowCard(), 0.22, 14, 6});
        }
        return false;
    }

private:
    void updateParent()
    {
        if (QWidget *parent = m_card->parentWidget())
            parent->update(m_card->geometry().adjusted(-30, -30, 30, 40));
    }
    NowCard *m_card;
};

} // namespace

QString countdownText(double minutesLeft)
{
    // Minutes come from millisecond clocks; a rounding error of a microsecond is not a second.
    const double seconds = std::ceil(minutesLeft * 60 - 1e-6);
    // Minutes of a day; anything else is shown as nothing left rather than overflowing.
    const qint64 s = std::isfinite(seconds) ? qint64(std::clamp(seconds, 0.0, 1e9)) : 0;
    if (s < 3600)
        return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

// ---- Sky

Sky::Sky(QWidget *host, Platform::Clock &clock, Platform::Screens &screens)
    : QObject(host), m_host(host), m_clock(clock), m_screens(screens)
{
    m_frames.setSingleShot(true);
    m_frames.setTimerType(Qt::CoarseTimer);
    connect(&m_frames, &QTimer::timeout, this, &Sky::nextFrame);
    host->installEventFilter(this);
}

void Sky::setStill(bool still)
{
    if (still == m_still)
        return;
    m_still = still;
    updateFrames();
    redraw();
}

void Sky::paintedBy(QWidget *widget)
{
    m_painters.append(widget);
}

void Sky::redraw()
{
    // Each widget that paints a part of the sky: an opaque one beneath the host's other
    // children is not drawn again with the host.
    m_host->update();
    for (const QPointer<QWidget> &w : std::as_const(m_painters))
        if (w)
            w->update();
}

void Sky::setFocusing(bool focusing)
{
    if (focusing == m_focusing)
        return;
    m_focusing = focusing;
    if (m_blending)
        m_blending->stop();
    const double target = focusing ? 1 : 0;
    m_blending = Motion::animate(this, m_blend, target, 250, QEasingCurve::InOutQuad, [this](double v) {
        m_blend = v;
        redraw();
    });
}

double Sky::phase(const QDateTime &d, bool still)
{
    return still ? 0 : Tracking::Instant::fromDateTime(d).sinceReference / 5;
}

std::array<QPointF, 9> Sky::points(double t)
{
    // The sine and cosine in double; the products and sums in float, as the mesh stores them.
    const float s = 0.14f * float(std::sin(t));
    const float c = 0.14f * float(std::cos(0.8 * t));
    const auto pt = [](float x, float y) { return QPointF(double(x), double(y)); };
    return {pt(0, 0),        pt(0.5f + s, 0),         pt(1, 0),
            pt(0, 0.5f + c), pt(0.55f + c, 0.5f + s), pt(1, 0.5f - c),
            pt(0, 1),        pt(0.5f - s, 1),         pt(1, 1)};
}

std::array<QColor, 9> Sky::palette(bool focusing)
{
    static constexpr std::array<quint32, 9> normal = {0x0A4B78, 0x0D659C, 0x2A7FB4, 0x084069, 0x0F6BA3,
                                                      0x2F82B2, 0x07385D, 0x0C5B8E, 0x1F74A8};
    static constexpr std::array<quint32, 9> focus = {0x101B33, 0x1B2C52, 0x2A3F70, 0x0E1830, 0x22386A,
                                                     0x34508A, 0x0B1328, 0x182850, 0x2A4478};
    const auto &table = focusing ? focus : normal;
    std::array<QColor, 9> colors;
    for (size_t i = 0; i < table.size(); ++i)
        colors[i] = adaptiveColor(table[i], table[i]);
    return colors;
}

Mesh Sky::mesh(const QDateTime &d) const
{
    Mesh m;
    m.points = points(phase(d, m_still));
    if (m_blend <= 0) {
        m.colors = palette(false);
    } else if (m_blend >= 1) {
        m.colors = palette(true);
    } else {
        const auto from = palette(false);
        const auto to = palette(true);
        for (size_t i = 0; i < from.size(); ++i)
            m.colors[i] = mix(from[i], to[i], m_blend);
    }
    return m;
}

double Sky::moved(const QDateTime &from, const QDateTime &to) const
{
    const auto drawn = points(phase(from, m_still));
    const auto next = points(phase(to, m_still));
    double most = 0;
    for (size_t i = 0; i < next.size(); ++i)
        most = std::max({most, std::abs(next[i].x() - drawn[i].x()) * m_host->width(),
                         std::abs(next[i].y() - drawn[i].y()) * m_host->height()});
    return most;
}

void Sky::scheduleFrame(const QDateTime &now)
{
    // The mesh drifts slowly: most 50 ms steps change nothing that can be seen, so the timer
    // wakes only for the one that does.
    constexpr int mostSteps = 2000 / frameMs;
    int steps = 1;
    while (steps < mostSteps && moved(m_frameTime, now.addMSecs(qint64(steps) * frameMs)) < minimumStep)
        ++steps;
    m_frames.start(steps * frameMs);
}

void Sky::nextFrame()
{
    // A frame is drawn once some point of the mesh has moved a visible distance on the host.
    const QDateTime now = m_clock.now();
    if (moved(m_frameTime, now) >= minimumStep) {
        m_frameTime = now;
        redraw();
    }
    scheduleFrame(now);
}

QDateTime Sky::frameTime() const
{
    // Stopped (nobody can see it), the sky keeps the moment of its last frame: a repaint of
    // something over it (a second of the countdown) then draws no new sky.
    return m_frameTime.isValid() ? m_frameTime : m_clock.now();
}

void Sky::prepare(const QRectF &rect, qreal dpr)
{
    const QDateTime at = frameTime();
    if (!m_frameTime.isValid())
        m_frameTime = at;
    const QSize size = rect.size().toSize();
    // A still sky is the same at every moment.
    const bool sameMoment = m_still ? m_rasterStill : (m_rasterTime == at && !m_rasterStill);
    const QSize device = (QSizeF(size) * dpr).toSize();
    if (!m_raster.isNull() && m_rasterFor == size && m_rasterBlend == m_blend && sameMoment && m_frame.size() == device
        && m_frame.devicePixelRatio() == dpr)
        return;
    // One raster and one picture for the size, drawn over at each frame.
    const QSize raster = skyRasterSize(rect.size());
    if (m_raster.size() != raster)
        m_raster = QImage(raster, QImage::Format_ARGB32_Premultiplied);
    renderMesh(mesh(at), m_raster);
    if (m_frame.size() != device)
        m_frame = QImage(device, QImage::Format_ARGB32_Premultiplied);
    m_frame.setDevicePixelRatio(dpr);
    scaleSkyRaster(m_raster, m_frame);
    m_rasterFor = size;
    m_rasterTime = at;
    m_rasterBlend = m_blend;
    m_rasterStill = m_still;
}

void Sky::paint(QPainter &painter, const QPainterPath &shape, const QRectF &rect)
{
    prepare(rect, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    // The picture as it is: a fill at the card's own scale, the rounded edge antialiased.
    QBrush brush(m_frame);
    brush.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, brush);
    painter.restore();
}

void Sky::paintRect(QPainter &painter, const QRectF &target, const QRectF &rect)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    prepare(rect, dpr);
    // Square parts of the card take the picture's pixels as they are.
    const QRectF source((target.topLeft() - rect.topLeft()) * dpr, target.size() * dpr);
    painter.drawImage(target, m_frame, source);
}

QSize skyRasterSize(QSizeF size)
{
    return {std::max(2, int(std::ceil(size.width() / 4))), std::max(2, int(std::ceil(size.height() / 4)))};
}

QImage skyRaster(const Mesh &mesh, QSizeF size)
{
    return renderMesh(mesh, skyRasterSize(size));
}

namespace {

// x weighted a / 256 and y weighted b / 256, a + b = 256, two channels of each pixel at a time.
inline quint32 blend256(quint32 x, quint32 a, quint32 y, quint32 b)
{
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    return (x & 0xff00ff00) | t;
}

} // namespace

void scaleSkyRaster(const QImage &raster, QImage &out)
{
    const int rw = raster.width();
    const int rh = raster.height();
    const int w = out.width();
    const int h = out.height();
    if (rw < 2 || rh < 2 || w < 1 || h < 1 || raster.format() != QImage::Format_ARGB32_Premultiplied
        || out.format() != QImage::Format_ARGB32_Premultiplied) {
        out.fill(Qt::transparent);
        return;
    }
    // The raster's outer pixel centres land on the picture's edges: a pixel centre at x + 0.5
    // samples the raster at (x + 0.5) (rw - 1) / w, between two of its pixel centres, with a
    // weight in 256ths.
    const auto sample = [](int at, int from, int to, int &index, quint32 &weight) {
        const float u = std::clamp((float(at) + 0.5f) * float(from - 1) / float(to), 0.f, float(from - 1));
        index = std::min(int(u), from - 2);
        weight = quint32(std::lround((u - float(index)) * 256));
    };
    std::vector<int> columns(static_cast<size_t>(w));
    std::vector<quint32> across(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        sample(x, rw, w, columns[size_t(x)], across[size_t(x)]);
    // Raster rows stretched across, each once; two are in use at a time.
    std::vector<quint32> stretched[2] = {std::vector<quint32>(size_t(w)), std::vector<quint32>(size_t(w))};
    int held[2] = {-1, -1};
    const auto row = [&](int r) -> const quint32 * {
        for (int k = 0; k < 2; ++k)
            if (held[k] == r)
                return stretched[k].data();
        const int k = held[0] == r - 1 ? 1 : 0; // keep the row just above
        const auto *line = reinterpret_cast<const quint32 *>(raster.constScanLine(r));
        quint32 *into = stretched[k].data();
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at a time, each with a weight of its own.
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= w; x += 4) {
            const int *c = columns.data() + x;
            const quint32 *f = across.data() + x;
            const __m128i p = _mm_set_epi32(int(line[c[3]]), int(line[c[2]]), int(line[c[1]]), int(line[c[0]]));
            const __m128i q = _mm_set_epi32(int(line[c[3] + 1]), int(line[c[2] + 1]), int(line[c[1] + 1]), int(line[c[0] + 1]));
            const __m128i flo = _mm_set_epi16(short(f[1]), short(f[1]), short(f[1]), short(f[1]), short(f[0]), short(f[0]),
                                              short(f[0]), short(f[0]));
            const __m128i fhi = _mm_set_epi16(short(f[3]), short(f[3]), short(f[3]), short(f[3]), short(f[2]), short(f[2]),
                                              short(f[2]), short(f[2]));
            const __m128i all = _mm_set1_epi16(256);
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_sub_epi16(all, flo)),
                                                            _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), flo)), 8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), _mm_sub_epi16(all, fhi)),
                                                            _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), fhi)), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(into + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x) {
            const quint32 f = across[size_t(x)];
            const int c = columns[size_t(x)];
            into[x] = blend256(line[c], 256 - f, line[c + 1], f);
        }
        held[k] = r;
        return into;
    };
    for (int y = 0; y < h; ++y) {
        int r = 0;
        quint32 down = 0;
        sample(y, rh, h, r, down);
        const quint32 *upper = row(r);
        const quint32 *lower = row(r + 1);
        auto *line = reinterpret_cast<quint32 *>(out.scanLine(y));
        const quint32 up = 256 - down;
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at a time: each channel widened to 16 bits, weighted, narrowed again.
        const __m128i zero = _mm_setzero_si128();
        const __m128i wu = _mm_set1_epi16(short(up));
        const __m128i wd = _mm_set1_epi16(short(down));
        for (; x + 4 <= w; x += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(upper + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + x));
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wu),
                                                            _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wd)), 8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wu),
                                                            _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wd)), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(line + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x)
            line[x] = blend256(upper[x], up, lower[x], down);
    }
}

void paintSky(QPainter &painter, const QPainterPath &shape, const QRectF &rect, const Mesh &mesh)
{
    paintSkyRaster(painter, shape, rect, skyRaster(mesh, rect.size()));
}

void paintSkyRaster(QPainter &painter, const QPainterPath &shape, const QRectF &rect, const QImage &image)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage picture((rect.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull() || image.width() < 2 || image.height() < 2)
        return;
    picture.setDevicePixelRatio(dpr);
    scaleSkyRaster(image, picture);
    QBrush brush(picture);
    brush.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, brush);
    painter.restore();
}

bool Sky::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::ParentChange:
            watchWindow();
            updateFrames();
            break;
        case QEvent::Hide:
            updateFrames();
            break;
        default:
            break;
        }
    } else if ((watched == m_window && event->type() == QEvent::WindowStateChange)
               || (watched == m_handle && event->type() == QEvent::Expose)) {
        updateFrames();
    }
    return false;
}

void Sky::watchWindow()
{
    QWidget *window = m_host->window();
    if (window != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        window->installEventFilter(this);
    }
    QWindow *handle = window->windowHandle();
    if (handle && handle != m_handle) {
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        handle->installEventFilter(this);
        m_screens.watchCovering(handle, this, [this] { updateFrames(); });
    }
}

bool Sky::canMove() const
{
    if (m_still || !m_host->isVisible() || !m_window || m_window->isMinimized())
        return false;
    // Minimised or on another desktop the window is not exposed; covered whole, the window
    // system says so where it can.
    return m_handle && m_handle->isExposed() && !m_screens.isCovered(m_handle);
}

void Sky::updateFrames()
{
    if (!canMove()) {
        m_frames.stop();
        m_moving = false;
        return;
    }
    if (m_moving)
        return;
    m_moving = true;
    // Seen again: the sky as it is now at once, then its frames from here.
    m_frameTime = m_clock.now();
    redraw();
    scheduleFrame(m_frameTime);
}

// ---- SkyButton

SkyButton::SkyButton(const QString &text, const QString &symbol, QWidget *parent)
    : QPushButton(text, parent), m_symbol(symbol)
{
    setFont(Fonts::sized(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, this, [this] { pressMotion(true); });
    connect(this, &QAbstractButton::released, this, [this] { pressMotion(false); });
}

void SkyButton::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

QSize SkyButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int symbolWidth = m_symbol.isEmpty() ? 0 : 16 + 6;
    return {12 + symbolWidth + fm.horizontalAdvance(text()) + 12, 30};
}

bool SkyButton::hitButton(const QPoint &pos) const
{
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return capsule.contains(pos);
}

void SkyButton::pressMotion(bool down)
{
    Motion::animate(this, m_scale, down ? 0.97 : 1.0, 150, QEasingCurve::OutQuad, [this](double v) {
        m_scale = v;
        update();
    });
}

void SkyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.scale(m_scale, m_scale);
    p.translate(-centre);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(white(isDown() ? 0.34 : 0.2));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor ink = palette().color(QPalette::ButtonText);
    double x = 12;
    if (!m_symbol.isEmpty()) {
        Symbols::paint(p, QRectF(x, (r.height() - 16) / 2, 16, 16), m_symbol, ink);
        x += 16 + 6;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRectF(x, 0, r.width() - x - 12, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text());
    if (showsFocus(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(0.8), 1.5));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
    }
}

// ---- Countdown

Countdown::Countdown(double px, QWidget *parent) : NumericLabel({}, Qt::AlignRight, parent, frameMs)
{
    setFont(Fonts::equalDigits(Fonts::sized(px, QFont::DemiBold)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Countdown::setText(const QString &text, bool animated)
{
    NumericLabel::setText(text, NumericTransition::Count::down, animated);
}

QSize Countdown::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text().isEmpty() ? QStringLiteral("00:00") : text()), fm.height()};
}

// ---- NowCard

NowCard::NowCard(Model &model, const Platform::Services &services, bool compact, QWidget *parent)
    : QWidget(parent), m_model(model), m_services(services), m_compact(compact)
{
    setObjectName(QStringLiteral("nowCard"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, white());
    pal.setColor(QPalette::ButtonText, white());
    pal.setColor(QPalette::Text, white());
    setPalette(pal);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_sky = new Sky(this, model.clock(), services.screens);
    m_interior = new SkyInterior(this); // made first: beneath every other part
    m_sky->paintedBy(m_interior);

    const int padding = compact ? 14 : 20;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(compact ? 10 : 14);

    // Headline: title and subtitle, then the countdown at the trailing edge.
    auto *headline = new QHBoxLayout;
    headline->setSpacing(8);
    m_headlineText = new QWidget(this);
    auto *texts = new QVBoxLayout(m_headlineText);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    m_title = whiteLabel(m_headlineText, Fonts::sized(compact ? 15 : 22, QFont::Bold));
    m_title->setObjectName(QStringLiteral("nowTitle"));
    m_title->setWordWrap(true);
    m_subtitle = whiteLabel(m_headlineText, compact ? Fonts::body() : Fonts::detail(), 0.9);
    m_subtitle->setObjectName(QStringLiteral("nowSubtitle"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    headline->addWidget(m_headlineText, 1);

    m_countdownColumn = new QWidget(this);
    auto *right = new QVBoxLayout(m_countdownColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_countdown = new Countdown(compact ? 24 : 44, m_countdownColumn);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    right->addWidget(m_countdown, 0, Qt::AlignRight);
    m_left = whiteLabel(m_countdownColumn, compact ? Fonts::body() : Fonts::detail(), 0.9);
    m_left->setObjectName(QStringLiteral("left"));
    m_left->setText(QStringLiteral("left"));
    m_left->setVisible(!compact);
    right->addWidget(m_left, 0, Qt::AlignRight);
    headline->addWidget(m_countdownColumn, 0, Qt::AlignTop);
    stack->addLayout(headline);

    auto *progress = new ProgressCapsule(this);
    progress->setObjectName(QStringLiteral("progress"));
    m_progress = progress;
    stack->addWidget(progress);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_markDone = new SkyButton(QStringLiteral("Mark Done"), QStringLiteral("checkmark"), this);
    m_markDone->setObjectName(QStringLiteral("markDone"));
    connect(m_markDone, &QAbstractButton::clicked, this, &NowCard::markDone);
    buttons->addWidget(m_markDone);
    m_focus = new SkyButton(QStringLiteral("Focus"), QStringLiteral("moon"), this);
    m_focus->setObjectName(QStringLiteral("focus"));
    connect(m_focus, &QAbstractButton::clicked, this, [this] { m_model.setScreen(Screen::limits); });
    buttons->addWidget(m_focus);
    buttons->addStretch(1);

    m_appLine = new QWidget(this);
    m_appLine->setObjectName(QStringLiteral("appLine"));
    auto *appRow = new QHBoxLayout(m_appLine);
    appRow->setContentsMargins(0, 0, 0, 0);
    appRow->setSpacing(8);
    m_appIcon = new AppIcon(iconApp(sampleApps().at(0)), 24, services.desktopEntries, m_appLine);
    appRow->addWidget(m_appIcon);
    m_appText = whiteLabel(m_appLine, compact ? Fonts::body() : Fonts::detail());
    m_appText->setObjectName(QStringLiteral("appText"));
    appRow->addWidget(m_appText);
    buttons->addWidget(m_appLine);
    stack->addLayout(buttons);

    connect(&model, &Model::planChanged, this, &NowCard::refresh);
    connect(&model, &Model::tasksChanged, this, &NowCard::refresh);
    connect(&model, &Model::liveChanged, this, &NowCard::refresh);
    connect(&model, &Model::sourcesChanged, this, &NowCard::refresh);
    connect(&model.limits(), &Limits::settingsChanged, this, &NowCard::refresh);
    connect(&services.appearance, &Platform::Appearance::changed, this, &NowCard::refresh);
    refresh();
}

NowCard::~NowCard() = default;

bool NowCard::still() const
{
    return !Motion::enabled() || m_services.appearance.reduceMotion();
}

bool NowCard::focusing(const QDateTime &now) const
{
    const auto &session = m_model.limits().settings().session;
    return session && session->until > Tracking::Instant::fromDateTime(now);
}

void NowCard::refresh()
{
    const QDateTime now = m_model.clock().now();
    const double minute = m_model.nowMinute(now);
    const auto current = m_model.block(minute);
    const bool signedIn = isSignedIn(m_model);
    const bool calm = still();
    m_sky->setStill(calm);
    const bool focus = focusing(now);
    m_sky->setFocusing(focus);

    QFont titleFont = m_title->font();
    titleFont.setStrikeOut(m_model.isDone(current));
    m_title->setFont(titleFont);
    if (current) {
        m_title->setText(current->title);
        QString sub = clockText(current->start) + QStringLiteral(" to ") + clockText(current->end);
        if (!current->project.isEmpty())
            sub += QStringLiteral(", ") + current->project;
        m_subtitle->setText(sub);
        const double left = current->end - minute;
        const QString text = countdownText(left);
        const int seconds = int(std::ceil(left * 60 - 1e-6));
        // The slide only where it can be seen: under a covering window or minimised it would
        // run its frames for nobody.
        m_countdown->setText(text, m_sky->canMove() && m_seconds && *m_seconds != seconds);
        m_seconds = seconds;
        static_cast<ProgressCapsule *>(m_progress)
            ->setFraction((minute - current->start) / (current->end - current->start));
    } else {
        m_title->setText(QStringLiteral("Nothing planned right now"));
        if (const auto next = m_model.nextBlock(minute))
            m_subtitle->setText(QStringLiteral("Next is ") + next->title + QStringLiteral(" at ") +
                                clockText(next->start));
        else
            m_subtitle->setText(QStringLiteral("The rest of the day is free"));
        m_seconds.reset();
    }
    m_countdownColumn->setVisible(current.has_value());
    m_progress->setVisible(current.has_value());

    m_markDone->setVisible(!signedIn);
    m_markDone->setEnabled(current.has_value());
    const bool done = m_model.isDone(current);
    m_markDone->setText(done ? QStringLiteral("Done") : QStringLiteral("Mark Done"));
    m_focus->setText(focus ? QStringLiteral("Focusing") : QStringLiteral("Focus"));
    m_focus->setSymbol(focus ? QStringLiteral("moon.fill") : QStringLiteral("moon"));

    m_appLine->setVisible(!signedIn && !m_compact);
    m_appText->setText(QStringLiteral("In Xcode for ") + durationText(m_model.live() + 20));
    alignHeadline();
}

void NowCard::alignHeadline()
{
    // The title stands on the countdown's baseline while there is one.
    int top = 0;
    if (m_countdownColumn->isVisibleTo(this))
        top = std::max(0, QFontMetrics(m_countdown->font()).ascent() - QFontMetrics(m_title->font()).ascent());
    m_headlineText->layout()->setContentsMargins(0, top, 0, 0);
}

void NowCard::markDone()
{
    // The minute of the click, not of the last redraw.
    const double minute = m_model.nowMinute(m_model.clock().now());
    if (const auto block = m_model.block(minute))
        m_model.toggleDone(*block);
    refresh();
}

void NowCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPainterPath shape;
    const QRectF r = rect();
    shape.addRoundedRect(r, radius(), radius());
    m_sky->paint(p, shape, r);
}

void NowCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int r = int(std::ceil(radius()));
    m_interior->setGeometry(0, r, width(), std::max(0, height() - 2 * r));
}

void NowCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    if (!m_beat) {
        m_beat = new SecondClock(m_model.tracker(), this);
        connect(m_beat, &SecondClock::beat, this, &NowCard::refresh);
    }
}

void NowCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    delete m_beat;
}

void NowCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

void castNowCardShadow(NowCard *card) { new CardShadow(card); }

} // namespace Plenwick
