#include "app/today/DayStrip.h"

#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/ViewSupport.h"
#include "app/state/Model.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {

constexpr double laneBar = 30;   // height of a lane and its bars
constexpr double lowerLane = 38; // top of the lower lane
constexpr double nowLineHeight = 74;
constexpr double labelCentre = 84;
constexpr double barRadius = 7; // of the use bars' rounded ends
const Spring glideSpring{0.5, 0.85};

QString spanText(double start, double end)
{
    return clockText(start) + QStringLiteral(" to ") + clockText(end);
}

// One planned block on the upper lane: a button that asks to open the block. While the block
// moves, it glides from where it was drawn to its new place.
class PlanBar : public QAbstractButton {
public:
    PlanBar(Model &model, const PlanBlock &block, QWidget *parent, std::function<void(PlanBar *)> place)
        : QAbstractButton(parent), m_model(model), m_block(block), m_start(block.start), m_end(block.end),
          m_place(std::move(place))
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        describe();
    }

    const PlanBlock &block() const { return m_block; }
    double shownStart() const { return m_start; }
    double shownEnd() const { return m_end; }

    void setBlock(const PlanBlock &block)
    {
        if (block == m_block)
            return;
        const bool moved = block.start != m_block.start || block.end != m_block.end;
        m_block = block;
        describe();
        update();
        if (!moved)
            return;
        if (m_glide)
            m_glide->stop();
        const double fromStart = m_start;
        const double fromEnd = m_end;
        if (!isVisible()) {
            m_start = block.start;
            m_end = block.end;
            return;
        }
        m_glide = Motion::animate(this, 0, 1, glideSpring, [this, fromStart, fromEnd](double t) {
            m_start = fromStart + (m_block.start - fromStart) * t;
            m_end = fromEnd + (m_block.end - fromEnd) * t;
            m_place(this);
        });
    }

    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

    // Where the title may stand across the bar (the part no bar above covers); none hides it.
    const std::optional<QPair<double, double>> &titleSpan() const { return m_titleSpan; }
    void setTitleSpan(const std::optional<QPair<double, double>> &span)
    {
        if (span == m_titleSpan)
            return;
        m_titleSpan = span;
        update();
    }
    static QFont titleFont() { return Fonts::sized(13, QFont::Medium); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool done = m_model.isDone(m_block);
        QColor fill;
        if (m_block.isBreak)
            fill = withOpacity(Palette::secondary(), 0.18);
        else if (done)
            fill = Palette::accentDeep();
        else
            fill = withOpacity(Palette::accent(), 0.3);
        const QRectF r = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 7, 7);
        if (m_selected || showsFocus(this)) {
            // Inside the shape: the pen runs half a width in from the edge.
            const double w = m_selected ? 2 : 1.5;
            p.setPen(QPen(m_selected ? Palette::accent() : withOpacity(Palette::accent(), 0.6), w));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), 7 - w / 2, 7 - w / 2);
        }
        if (m_titleSpan) {
            p.setFont(titleFont());
            p.setPen(done && !m_block.isBreak ? QColor(Qt::white) : Palette::primary());
            const QRectF text = QRectF(m_titleSpan->first, 0, m_titleSpan->second - m_titleSpan->first, r.height())
                                    .adjusted(8, 0, -8, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(m_block.title, Qt::ElideRight, int(text.width())));
        }
    }

private:
    void describe()
    {
        const QString text = m_block.title + QStringLiteral(", ") + spanText(m_block.start, m_block.end);
        setToolTip(plainTip(text));
        setAccessibleName(text);
    }

    Model &m_model;
    PlanBlock m_block;
    double m_start;
    double m_end;
    bool m_selected = false;
    std::optional<QPair<double, double>> m_titleSpan;
    std::function<void(PlanBar *)> m_place;
    QPointer<QVariantAnimation> m_glide;
};

// The now line and the hour labels, above the bars; clicks pass through.
class NowLayer : public QWidget {
public:
    explicit NowLayer(StripLanes *lanes) : QWidget(lanes), m_lanes(lanes)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    static QRectF lineAt(double x) { return QRectF(x, 0, 2, nowLineHeight); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF line = lineAt(m_lanes->nowX());
        if (line.intersects(event->rect()))
            p.fillRect(line, Palette::danger());
        const QFont font = StripLanes::labelFont();
        p.setFont(font);
        p.setPen(Palette::secondary());
        const QFontMetricsF metrics(font);
        const double y = StripLanes::above + labelCentre;
        for (const HourLabel &label : m_lanes->hourLabels()) {
            const double w = metrics.horizontalAdvance(label.text);
            const QRectF box(label.centre - w / 2, y - metrics.height() / 2, w, metrics.height());
            if (box.intersects(event->rect()))
                p.drawText(box, Qt::AlignCenter, label.text);
        }
    }

private:
    StripLanes *m_lanes;
};

PlanBar *asBar(QAbstractButton *b) { return static_cast<PlanBar *>(b); }

} // namespace

// Geometry.

double StripScale::plannedWidth(double start, double end) const
{
    return std::max((end - start) * perMinute() - 2, 6.0);
}

double StripScale::useWidth(double start, double end) const
{
    return std::max((end - start) * perMinute() - 1, 3.0);
}

QList<HourLabel> hourLabels(const StripScale &scale, double labelWidth)
{
    const int h0 = int(scale.first) / 60;
    const int h1 = int(scale.last) / 60;
    const int step = scale.last - scale.first > 780 ? 2 : 1;
    // Not std::clamp: on a card narrower than the gutter and 32 px the bounds cross, and the
    // lower one is kept.
    const double lo = scale.gutter + 16;
    const double hi = scale.width - 16;
    QList<HourLabel> all;
    for (int h = h0; h <= h1; h += step) {
        const double minute = h * 60.0;
        all.append({minute, clockText(minute), std::max(lo, std::min(scale.x(minute), hi))});
    }
    // The first and last are held 16 px inside the lanes, which can push them onto their
    // neighbours; a label too close to the one kept before it, or to the last, is left out.
    const auto clear = [labelWidth](const HourLabel &a, const HourLabel &b) {
        return std::abs(b.centre - a.centre) >= labelWidth + labelGap;
    };
    QList<HourLabel> labels;
    if (all.isEmpty())
        return labels;
    labels.append(all.first());
    const bool lastFits = all.size() > 1 && clear(all.first(), all.last());
    for (qsizetype i = 1; i + 1 < all.size(); ++i) {
        if (clear(labels.last(), all.at(i)) && (!lastFits || clear(all.at(i), all.last())))
            labels.append(all.at(i));
    }
    if (lastFits)
        labels.append(all.last());
    return labels;
}

std::optional<QPair<double, double>> titleSpan(double left, double right, const QList<QPair<double, double>> &above,
                                               double minimum)
{
    // Walk the bar from its left edge, skipping past whatever covers the point reached.
    QList<QPair<double, double>> covers;
    for (const auto &c : above) {
        if (c.second > left && c.first < right)
            covers.append(c);
    }
    std::sort(covers.begin(), covers.end());
    double from = left;
    for (const auto &c : covers) {
        if (c.first > from && c.first - from > minimum)
            return QPair<double, double>(from - left, c.first - left);
        from = std::max(from, c.second);
        if (from >= right)
            return std::nullopt;
    }
    if (right - from > minimum)
        return QPair<double, double>(from - left, right - left);
    return std::nullopt;
}

// Figures.

QList<ActualBlock> mergedActual(const QList<ActualBlock> &actual)
{
    QList<ActualBlock> merged;
    for (const ActualBlock &b : actual) {
        if (!b.app)
            continue;
        if (!merged.isEmpty() && b.start - merged.last().end < 3) {
            merged.last().end = std::max(merged.last().end, b.end);
            continue;
        }
        merged.append(b);
    }
    return merged;
}

double totalUsed(const QList<ActualBlock> &actual)
{
    double total = 0;
    for (const ActualBlock &b : actual) {
        if (b.app)
            total += b.end - b.start;
    }
    return total;
}

namespace {

double plannedUse(const QList<PlanBlock> &plan, const QList<ActualBlock> &actual)
{
    // The planned stretches joined where they overlap or touch, so that a minute of use under two
    // blocks is counted once.
    QList<QPair<double, double>> spans;
    for (const PlanBlock &b : plan) {
        if (!b.isBreak && b.end > b.start)
            spans.append({b.start, b.end});
    }
    std::sort(spans.begin(), spans.end());
    QList<QPair<double, double>> joined;
    for (const auto &s : spans) {
        if (!joined.isEmpty() && s.first <= joined.last().second)
            joined.last().second = std::max(joined.last().second, s.second);
        else
            joined.append(s);
    }
    double minutes = 0;
    for (const auto &s : joined) {
        for (const ActualBlock &b : actual) {
            if (b.app)
                minutes += std::max(0.0, std::min(s.second, b.end) - std::max(s.first, b.start));
        }
    }
    return minutes;
}

} // namespace

double plannedUse(const Model &model) { return plannedUse(model.plan(), model.actual()); }

QString usageSentence(double total, double duringPlan)
{
    if (total < 1)
        return QStringLiteral("No computer time counted yet today.");
    const QString part = duringPlan < 1 ? QStringLiteral("None of it") : durationText(duringPlan) + QStringLiteral(" of it");
    return QStringLiteral("You've used this computer for ") + durationText(total) + QStringLiteral(". ") + part
         + QStringLiteral(" was during a planned task.");
}

// Strip.

DayStrip::DayStrip(Model &model, double gutter, QWidget *parent) : Card(parent, 18), m_model(model)
{
    setObjectName(QStringLiteral("dayStrip"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    // The lanes keep room above them for the now line, which this spacing gives back.
    column->setSpacing(14 - StripLanes::above);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = plainLabel(QStringLiteral("Your day"), this);
    title->setFont(Fonts::sized(18, QFont::DemiBold));
    m_sentence = new TintLabel(&Palette::secondary, this);
    m_sentence->setFont(Fonts::detail());
    m_sentence->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(m_sentence);
    column->addLayout(texts);
    m_lanes = new StripLanes(model, gutter, this);
    column->addWidget(m_lanes);
    connect(m_lanes, &StripLanes::open, this, &DayStrip::open);

    connect(&model, &Model::planChanged, this, &DayStrip::refresh);
    connect(&model, &Model::tasksChanged, m_lanes, qOverload<>(&QWidget::update));
    // Use grows with every tick; the planned bars stay as they are.
    connect(&model, &Model::liveChanged, this, &DayStrip::refreshUse);
    connect(&model, &Model::sourcesChanged, this, &DayStrip::refreshUse);
    // The lanes drew themselves when they were made.
    refreshSentence(m_model.actual());
}

void DayStrip::setNow(double now)
{
    m_now = now;
    m_lanes->setNow(now);
}

void DayStrip::setSelected(const std::optional<QUuid> &selected)
{
    m_selected = selected;
    m_lanes->setSelected(selected);
}

QString DayStrip::sentence() const { return m_sentence->text(); }

void DayStrip::refresh()
{
    const QList<ActualBlock> actual = m_model.actual();
    refreshSentence(actual);
    m_lanes->refresh(actual);
}

void DayStrip::refreshUse()
{
    const QList<ActualBlock> actual = m_model.actual();
    refreshSentence(actual);
    m_lanes->refreshUse(actual);
}

void DayStrip::refreshSentence(const QList<ActualBlock> &actual)
{
    const QString text = usageSentence(totalUsed(actual), plannedUse(m_model.plan(), actual));
    if (m_sentence->text() != text)
        m_sentence->setText(text);
}

// Lanes.

StripLanes::StripLanes(Model &model, double gutter, QWidget *parent) : QWidget(parent), m_model(model), m_gutter(gutter)
{
    setFixedHeight(laneHeight + above);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_overlay = new NowLayer(this);
    refresh(m_model.actual());
}

QSize StripLanes::sizeHint() const { return QSize(600, laneHeight + above); }
QSize StripLanes::minimumSizeHint() const { return QSize(0, laneHeight + above); }

StripScale StripLanes::scale() const { return {m_first, m_last, m_gutter, double(width())}; }

void StripLanes::setNow(double now)
{
    if (now == m_now)
        return;
    const double oldX = nowX();
    m_now = now;
    // The axis follows the clock past its ends; the plan and the use it also spans come with
    // their own signals, so the use at hand serves.
    const auto range = m_model.dayRange(m_actual, now);
    if (range != qMakePair(m_first, m_last)) {
        setRange(range);
        return;
    }
    // Only the strips under the old and the new line are drawn again.
    const QRect old = NowLayer::lineAt(oldX).toAlignedRect();
    const QRect line = NowLayer::lineAt(nowX()).toAlignedRect();
    if (old != line)
        m_overlay->update(QRegion(old) + line);
}

void StripLanes::setRange(const QPair<double, double> &range)
{
    m_first = range.first;
    m_last = range.second;
    placeBars();
    update();
    m_overlay->update();
}

void StripLanes::setSelected(const std::optional<QUuid> &selected)
{
    m_selected = selected;
    for (QAbstractButton *b : std::as_const(m_bars))
        asBar(b)->setSelected(selected && asBar(b)->block().id == *selected);
}

void StripLanes::refresh(const QList<ActualBlock> &actual)
{
    syncBars();
    m_actual = actual;
    m_used = mergedActual(actual);
    setRange(m_model.dayRange());
}

void StripLanes::refreshUse(const QList<ActualBlock> &actual)
{
    const QList<QRectF> before = useBars();
    m_actual = actual;
    m_used = mergedActual(actual);
    const auto range = m_model.dayRange();
    if (range != qMakePair(m_first, m_last)) {
        setRange(range);
        return;
    }
    // The axis stays: only the use bars that grew, came or went are drawn again (the last one
    // grows by a fraction of a pixel a minute, and most ticks change nothing that shows).
    const QList<QRectF> after = useBars();
    QRegion changed;
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        const QRectF was = i < before.size() ? before[i] : QRectF();
        const QRectF is = i < after.size() ? after[i] : QRectF();
        if (was == is)
            continue;
        if (!was.isNull() && !is.isNull() && was.left() == is.left() && was.top() == is.top() && was.height() == is.height()) {
            // A bar that grew or shrank at its end: its rounded end, from where the two ends lie.
            const double from = std::min(was.right(), is.right()) - barRadius;
            const double to = std::max(was.right(), is.right());
            changed += QRectF(from, was.top(), to - from, was.height()).toAlignedRect().adjusted(-1, -1, 1, 1);
        } else {
            changed += was.toAlignedRect().united(is.toAlignedRect()).adjusted(-1, -1, 1, 1);
        }
    }
    if (!changed.isEmpty())
        update(changed.translated(0, above));
}

void StripLanes::syncBars()
{
    // Bars are kept by id, so a moved block's bar glides and a hovered one stays hovered.
    const auto bars = matchById(
        m_bars, m_model.plan(), [](QAbstractButton *b) { return asBar(b)->block().id; },
        [this](const PlanBlock &block) -> QAbstractButton * {
            auto *bar = new PlanBar(m_model, block, this, [this](PlanBar *b) {
                placeBar(b);
                placeTitles();
            });
            connect(bar, &QAbstractButton::clicked, this, [this, bar] { emit open(bar->block().id); });
            bar->show();
            return bar;
        },
        [](QAbstractButton *b, const PlanBlock &block) { asBar(b)->setBlock(block); });
    dropLater(bars.gone);
    m_bars = bars.rows;
    // Later blocks of the plan lie on top of earlier ones; the now line above all.
    for (QAbstractButton *b : std::as_const(m_bars)) {
        asBar(b)->setSelected(m_selected && asBar(b)->block().id == *m_selected);
        b->raise();
    }
    m_overlay->raise();
    placeTitles();
}

void StripLanes::placeBar(QAbstractButton *b)
{
    const StripScale s = scale();
    const PlanBar *bar = asBar(b);
    b->setGeometry(QRectF(s.x(bar->shownStart()), above, s.plannedWidth(bar->shownStart(), bar->shownEnd()), laneBar).toRect());
}

void StripLanes::placeBars()
{
    for (QAbstractButton *b : std::as_const(m_bars))
        placeBar(b);
    placeTitles();
}

void StripLanes::placeTitles()
{
    // Later bars lie on top; a bar's title keeps to the part of it that none of those covers.
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const QRect r = m_bars.at(i)->geometry();
        QList<QPair<double, double>> above;
        for (qsizetype j = i + 1; j < m_bars.size(); ++j) {
            const QRect o = m_bars.at(j)->geometry();
            above.append({double(o.left()), double(o.left() + o.width())});
        }
        asBar(m_bars.at(i))->setTitleSpan(titleSpan(r.left(), r.left() + r.width(), above, minimumTitle));
    }
}

QList<HourLabel> StripLanes::hourLabels() const
{
    const QFontMetricsF metrics(labelFont());
    return Plenwick::hourLabels(scale(), metrics.horizontalAdvance(QStringLiteral("00:00")));
}

QFont StripLanes::labelFont() { return Fonts::equalDigits(Fonts::sized(12)); }

std::optional<QPair<double, double>> StripLanes::titleSpanOf(const QAbstractButton *bar) const
{
    return static_cast<const PlanBar *>(bar)->titleSpan();
}

QList<QAbstractButton *> StripLanes::plannedBars() const { return m_bars; }

QAbstractButton *StripLanes::barFor(const QUuid &id) const
{
    for (QAbstractButton *b : m_bars) {
        if (asBar(b)->block().id == id)
            return b;
    }
    return nullptr;
}

QList<QRectF> StripLanes::useBars() const
{
    const StripScale s = scale();
    QList<QRectF> rects;
    for (const ActualBlock &b : m_used)
        rects.append(QRectF(s.x(b.start), lowerLane, s.useWidth(b.start, b.end), laneBar));
    return rects;
}

QString StripLanes::useTipAt(const QPointF &at) const
{
    const QPointF lane = at - QPointF(0, above);
    const QList<QRectF> rects = useBars();
    // The topmost (last drawn) bar under the point.
    for (qsizetype i = rects.size() - 1; i >= 0; --i) {
        if (rects[i].contains(lane))
            return QStringLiteral("Computer in use, ") + spanText(m_used[i].start, m_used[i].end);
    }
    return {};
}

void StripLanes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
    placeBars();
}

bool StripLanes::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = useTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), plainTip(tip), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void StripLanes::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, above);
    const double w = width();
    p.setFont(Fonts::detail());
    p.setPen(Palette::secondary());
    p.drawText(QRectF(0, 0, m_gutter, laneBar), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Planned"));
    // "On this computer" would not fit the gutter beside the lane.
    p.drawText(QRectF(0, lowerLane, m_gutter, laneBar), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Computer"));
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Palette::primary(), 0.05));
    for (double y : {0.0, lowerLane})
        p.drawRoundedRect(QRectF(m_gutter, y, std::max(0.0, w - m_gutter), laneBar), 8, 8);
    p.setBrush(Palette::muted());
    for (const QRectF &r : useBars())
        p.drawRoundedRect(r, barRadius, barRadius);
}

} // namespace Plenwick
