#include "app/look/Card.h"

#include "app/look/Palette.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Plenwick {

namespace {

// ---- The blurred shadow picture

// A Gaussian of `sigma` over an alpha plane, both ways; outside the plane is clear.
void blur(std::vector<float> &alpha, int w, int h, double sigma)
{
    if (sigma <= 0)
        return;
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float &k : kernel)
        k /= sum;
    std::vector<float> pass(alpha.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int i = std::max(-radius, -x); i <= std::min(radius, w - 1 - x); ++i)
                v += kernel[size_t(i + radius)] * alpha[size_t(y) * size_t(w) + size_t(x + i)];
            pass[size_t(y) * size_t(w) + size_t(x)] = v;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int i = std::max(-radius, -y); i <= std::min(radius, h - 1 - y); ++i)
                v += kernel[size_t(i + radius)] * pass[size_t(y + i) * size_t(w) + size_t(x)];
            alpha[size_t(y) * size_t(w) + size_t(x)] = v;
        }
}

// How far the blur reaches past the shape, in device pixels.
int reach(const Shadow &shadow, qreal dpr) { return int(std::ceil(3 * shadow.blur * dpr)); }

QRect shadowBounds(const QRect &card, int pad, int dy)
{
    return card.adjusted(-pad, -pad, pad, pad).translated(0, dy).united(card);
}

// The shadow of a card of `card` (device pixels) with the card itself cut out, so it only shows
// around the card, never through its translucent fill. Positioned at shadowBounds().
QImage shadowImage(const QRect &card, int radius, const Shadow &shadow, qreal dpr)
{
    const int pad = reach(shadow, dpr);
    const int dy = int(std::lround(shadow.dy * dpr));
    const QRect bounds = shadowBounds(card, pad, dy);
    QImage shape(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(card.translated(-bounds.topLeft()).translated(0, dy)), radius, radius);
    }
    const int w = shape.width();
    const int h = shape.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(line[x])) / 255.f;
    }
    blur(alpha, w, h, shadow.blur * dpr);
    QColor color = shadow.color;
    const float strength = float(std::clamp(color.alphaF() * shadow.opacity, 0.0, 1.0));
    QImage out(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = int(alpha[size_t(y) * size_t(w) + size_t(x)] * strength * 255.f + 0.5f);
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), std::clamp(a, 0, 255)));
        }
    }
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(card.translated(-bounds.topLeft())), radius, radius);
    return out;
}

QString shadowKey(const char *kind, QSize size, int radius, const Shadow &shadow, qreal dpr)
{
    return QStringLiteral("plenwick-shadow:%1:%2x%3:%4:%5:%6:%7:%8:%9")
        .arg(QLatin1String(kind))
        .arg(size.width())
        .arg(size.height())
        .arg(radius)
        .arg(shadow.blur)
        .arg(shadow.dy)
        .arg(shadow.opacity)
        .arg(shadow.color.rgba())
        .arg(dpr);
}

} // namespace

void paintShadow(QPainter &painter, const QRectF &rect, double radius, const Shadow &shadow)
{
    paintShadow(painter, rect, radius, shadow, QRegion());
}

void paintShadow(QPainter &painter, const QRectF &rect, double radius, const Shadow &shadow, const QRegion &region)
{
    if (rect.isEmpty() || shadow.opacity <= 0)
        return;
    // An empty region stands for everywhere.
    const bool everywhere = region.isEmpty();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Work in whole device pixels; the shadow is soft enough that rounding is never seen.
    const QRect card = QRectF(rect.topLeft() * dpr, rect.size() * dpr).toAlignedRect();
    const int r = int(std::lround(std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2) * dpr));
    const int pad = reach(shadow, dpr);
    const int dy = int(std::lround(shadow.dy * dpr));
    const QRect bounds = shadowBounds(card, pad, dy);
    // Beneath a small region only the part of a piece that the region reaches is drawn: a piece
    // is either copied as it is or stretched from a strip that is the same all along, so the part
    // takes the matching part of the picture, or the whole strip where it is stretched.
    const QRect reach = everywhere ? QRect() : QRectF(QPointF(region.boundingRect().topLeft()) * dpr,
                                                      QSizeF(region.boundingRect().size()) * dpr)
                                                   .toAlignedRect()
                                                   .adjusted(-1, -1, 1, 1);
    const auto draw = [&](const QRect &whole, const QPixmap &pm, const QRect &picture) {
        if (whole.isEmpty() || picture.isEmpty())
            return;
        QRect target = whole;
        QRect source = picture;
        if (!everywhere) {
            target = whole & reach;
            if (target.isEmpty())
                return;
            if (whole.width() == picture.width()) {
                source.moveLeft(picture.left() + target.left() - whole.left());
                source.setWidth(target.width());
            }
            if (whole.height() == picture.height()) {
                source.moveTop(picture.top() + target.top() - whole.top());
                source.setHeight(target.height());
            }
        }
        const QRectF logical(QPointF(target.topLeft()) / dpr, QSizeF(target.size()) / dpr);
        if (everywhere || region.intersects(logical.toAlignedRect()))
            painter.drawPixmap(logical, pm, source);
    };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // Cards of every size share one picture of a small card, cut in nine: the corners as they
    // are, the edges and the middle stretched from a strip in which nothing changes along it.
    const QSize small(2 * (r + pad) + 2, 2 * (r + pad) + std::abs(dy) + 2);
    if (card.width() >= small.width() && card.height() >= small.height()) {
        const QString key = shadowKey("nine", small, r, shadow, dpr);
        QPixmap pm;
        if (!QPixmapCache::find(key, &pm)) {
            pm = QPixmap::fromImage(shadowImage(QRect(QPoint(), small), r, shadow, dpr));
            QPixmapCache::insert(key, pm);
        }
        const QRect smallBounds = shadowBounds(QRect(QPoint(), small), pad, dy);
        // Strip positions measured from the picture's edges, the same for the small card and this one.
        const int left = -smallBounds.left() + r + pad;
        const int right = smallBounds.right() + 1 - small.width() + r + pad;
        const int top = std::max(dy + r + pad, r) - smallBounds.top();
        const int bottom = smallBounds.bottom() + 1 - std::min(small.height() + dy - r - pad, small.height() - r);
        const int sw = pm.width();
        const int sh = pm.height();
        const int xs[4] = {0, left, sw - right, sw};
        const int ys[4] = {0, top, sh - bottom, sh};
        const int xt[4] = {bounds.left(), bounds.left() + left, bounds.right() + 1 - right, bounds.right() + 1};
        const int yt[4] = {bounds.top(), bounds.top() + top, bounds.bottom() + 1 - bottom, bounds.bottom() + 1};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                draw(QRect(QPoint(xt[col], yt[row]), QPoint(xt[col + 1] - 1, yt[row + 1] - 1)), pm,
                     QRect(QPoint(xs[col], ys[row]), QPoint(xs[col + 1] - 1, ys[row + 1] - 1)));
    } else {
        const QString key = shadowKey("whole", card.size(), r, shadow, dpr);
        QPixmap pm;
        if (!QPixmapCache::find(key, &pm)) {
            pm = QPixmap::fromImage(shadowImage(QRect(QPoint(), card.size()), r, shadow, dpr));
            QPixmapCache::insert(key, pm);
        }
        draw(bounds, pm, pm.rect());
    }
    painter.restore();
}

void paintCardFill(QPainter &painter, const QRectF &rect, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The material of the platform's cards, without the blur of what lies behind.
    painter.setBrush(withOpacity(Palette::surface(), 0.75));
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    painter.drawRoundedRect(rect, r, r);
    painter.restore();
}

// ---- Shadows painted by the holder

namespace {

class ShadowCaster;

// Lives on a widget whose children cast shadows. The shadows go between the holder's own
// painting and its children: the holder's paint event is sent on from here first, then the
// shadows are painted over it, and Qt paints the children after both.
class ShadowHolder final : public QObject {
public:
    explicit ShadowHolder(QWidget *holder) : QObject(holder), m_holder(holder) { holder->installEventFilter(this); }

    static ShadowHolder *of(QWidget *holder)
    {
        // Plain objects, not QObject classes of their own, so looked for by type.
        for (QObject *child : holder->children())
            if (auto *h = dynamic_cast<ShadowHolder *>(child))
                return h;
        return new ShadowHolder(holder);
    }

    void add(ShadowCaster *caster) { m_casters.append(caster); }
    void remove(ShadowCaster *caster) { m_casters.removeAll(caster); }
    QWidget *holder() const { return m_holder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_holder;
    QList<QPointer<ShadowCaster>> m_casters;
    bool m_inside = false;
};

const char holdsNoShadowsProperty[] = "plenwickHoldsNoShadows";

// A container that only lays out its children and paints nothing of its own.
bool paintsNothing(const QWidget *w)
{
    const bool bare = w->metaObject() == &QWidget::staticMetaObject || w->property(holdsNoShadowsProperty).toBool();
    return bare && !w->isWindow() && !w->autoFillBackground() && !w->testAttribute(Qt::WA_StyledBackground);
}

// Where a widget's shadow is painted: not in the bare containers that merely lay it out (whose
// bounds would clip the shadow), but on the first ancestor that is a surface of its own, or on
// the scrolled content of a scroll area.
QWidget *holderFor(QWidget *widget)
{
    QWidget *holder = widget->parentWidget();
    while (holder && paintsNothing(holder)) {
        QWidget *up = holder->parentWidget();
        if (!up)
            break;
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up)
            break; // holder is the scroll area's content
        holder = up;
    }
    return holder;
}

class ShadowCaster final : public QObject {
public:
    explicit ShadowCaster(QWidget *widget) : QObject(widget), m_widget(widget) { attach(); }
    ~ShadowCaster() override
    {
        if (!m_holder)
            return;
        m_holder->remove(this);
        // The holder may be going too; a queued update is dropped with it.
        QWidget *holder = m_holder->holder();
        const QRect painted = m_painted;
        QTimer::singleShot(0, holder, [holder, painted] { holder->update(painted); });
    }

    static ShadowCaster *of(QWidget *widget)
    {
        for (QObject *child : widget->children())
            if (auto *c = dynamic_cast<ShadowCaster *>(child))
                return c;
        return nullptr;
    }

    void set(double radius, const Shadow &shadow)
    {
        m_radius = radius;
        m_shadow = shadow;
        changed();
    }

    // Repaints of a small part of the holder (a clock, a progress line) skip the shadows elsewhere.
    void paint(QPainter &painter, const QRegion &region) const
    {
        if (const QRect r = rectInHolder(); !r.isNull() && region.intersects(area()))
            paintShadow(painter, r, m_radius, m_shadow, region);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ParentChange:
            attach();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            changed();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The widget in its holder's coordinates; null while it is not shown with its holder (also
    // right when the holder is rendered before it was ever shown).
    QRect rectInHolder() const
    {
        if (!m_holder || !m_widget->isVisibleTo(m_holder->holder()))
            return {};
        return QRect(m_widget->mapTo(m_holder->holder(), QPoint(0, 0)), m_widget->size());
    }

    // The holder area the shadow takes (a pixel to spare).
    QRect area() const
    {
        const QRect r = rectInHolder();
        if (r.isNull())
            return {};
        const int pad = int(std::ceil(3 * m_shadow.blur)) + 1;
        const int dy = int(std::ceil(std::abs(m_shadow.dy)));
        return r.adjusted(-pad, -pad - dy, pad, pad + dy);
    }

    // Finds the holder again, and watches the widget and the containers between it and the
    // holder: any of them moving moves the shadow.
    void attach()
    {
        for (const QPointer<QWidget> &w : std::as_const(m_watched))
            if (w)
                w->removeEventFilter(this);
        m_watched.clear();
        QWidget *holderWidget = holderFor(m_widget);
        for (QWidget *w = m_widget; w && w != holderWidget; w = w->parentWidget()) {
            w->installEventFilter(this);
            m_watched.append(w);
        }
        if (m_holder && m_holder->holder() != holderWidget) {
            m_holder->remove(this);
            m_holder->holder()->update(m_painted);
            m_holder = nullptr;
        }
        if (!m_holder && holderWidget) {
            m_holder = ShadowHolder::of(holderWidget);
            m_holder->add(this);
        }
        m_painted = QRect();
        changed();
    }

    void changed()
    {
        const QRect now = area();
        if (m_holder)
            m_holder->holder()->update(m_painted.united(now));
        m_painted = now;
    }

    QWidget *m_widget;
    QPointer<ShadowHolder> m_holder;
    QList<QPointer<QWidget>> m_watched;
    double m_radius = 18;
    Shadow m_shadow;
    QRect m_painted;
};

bool ShadowHolder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_holder || event->type() != QEvent::Paint || m_inside)
        return false;
    m_casters.removeAll(nullptr);
    if (m_casters.isEmpty())
        return false;
    m_inside = true;
    QCoreApplication::sendEvent(m_holder, event);
    m_inside = false;
    QPainter painter(m_holder);
    const QRegion region = static_cast<QPaintEvent *>(event)->region();
    for (const auto &caster : std::as_const(m_casters))
        caster->paint(painter, region);
    return true;
}

} // namespace

void holdsNoShadows(QWidget *container) { container->setProperty(holdsNoShadowsProperty, true); }

void castShadow(QWidget *widget, double radius, const Shadow &shadow)
{
    ShadowCaster *caster = ShadowCaster::of(widget);
    if (!caster)
        caster = new ShadowCaster(widget);
    caster->set(radius, shadow);
}

Card::Card(QWidget *parent, double radius) : QWidget(parent), m_radius(radius) { castShadow(this, radius); }

void Card::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    castShadow(this, radius);
    update();
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCardFill(p, rect(), m_radius);
}

} // namespace Plenwick
