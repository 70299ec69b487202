/*
 * Paints one day as 24 columns of stacked pieces with a dashed line for the usual use, and floats
 * a box with the details of the hour under the pointer. setState keeps copies of what it draws, so
 * that the next state can be compared with them and only changed columns repainted. Mouse moves go
 * through frame() to an hour, and setHour then fills, places or hides the box and dims the other
 * hours. Painting, hit testing and box placement all use frame(), so they agree at any size. The
 * dash outline is cached in pixels and has to be reset whenever the usual line or the size
 * changes.
 */
#include "app/screentime/HourChart.h"

#include "app/look/AppIcon.h"
#include "app/look/Card.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QVBoxLayout>

namespace Plenwick {

namespace {
// Leaves 6 minutes of space over a full hour.
constexpr double yTop = 66;   // minutes: the scale never changes with the data
constexpr int trailing = 40;  // room for the minute labels
constexpr int below = 22;     // room for the hour labels
constexpr int above = 22;     // room for the caption
} // namespace

// The detail of one hour: its range, the applications used in it and the usual amount.
class HourBox : public Card {
public:
    HourBox(Platform::DesktopEntries &entries, QWidget *parent) : Card(parent, 12), m_entries(entries)
    {
        // The box may lie under the pointer. If it took mouse events, the chart would get a leave
        // event, hide the box and lose the hour.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(12, 12, 12, 12);
        m_layout->setSpacing(6);
        setMinimumWidth(170);
        // An explicit hide keeps the box from appearing together with its parent.
        hide();
    }

    void show(const ScreenTimeState &state, int hour)
    {
        // The same lines again (a new snapshot that changed nothing in this hour) keep the box.
        if (isVisible() && hour == m_hour && state.hourLines(hour) == m_rows && state.usual() == m_usual)
            return;
        m_hour = hour;
        m_rows = state.hourLines(hour);
        m_usual = state.usual();
        // takeAt() hands over the item, and deleting an item does not delete its widget. The
        // widgets inside a nested row are therefore deleted first, then the item, which for a row
        // is the layout itself.
        while (QLayoutItem *item = m_layout->takeAt(0)) {
            if (QLayout *row = item->layout()) {
                while (QLayoutItem *inner = row->takeAt(0)) {
                    delete inner->widget();
                    delete inner;
                }
            }
            delete item->widget();
            delete item;
        }
        m_lines.clear();
        const QString title = clockText(hour * 60.0) + QStringLiteral(" to ") + clockText(hour * 60.0 + 60);
        auto *head = new QLabel(title, this);
        head->setTextFormat(Qt::PlainText);
        head->setFont(Fonts::headline());
        m_layout->addWidget(head);
        // m_lines repeats the box's text line by line, for boxLines().
        m_lines << title;
        const auto &lines = m_rows;
        for (const auto &line : lines) {
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(new AppIcon({line.app.name, line.app.bundle, line.app.light, line.app.dark}, 18, m_entries, this));
            auto *name = new QLabel(line.app.name, this);
            // A label guesses its format by default, so a name that looks like markup would be
            // rendered as such.
            name->setTextFormat(Qt::PlainText);
            row->addWidget(name);
            row->addSpacing(20);
            row->addStretch(1);
            auto *minutes = new QLabel(durationText(line.minutes), this);
            minutes->setFont(Fonts::equalDigits(font()));
            row->addWidget(minutes);
            m_layout->addLayout(row);
            m_lines << line.app.name + QStringLiteral(" ") + durationText(line.minutes);
        }
        if (lines.isEmpty()) {
            m_layout->addWidget(new TintLabel(QStringLiteral("Nothing in this hour"), [] { return Palette::secondary(); }, this));
            m_lines << QStringLiteral("Nothing in this hour");
        }
        // The usual list is optional and may be shorter than the day; without a value for this
        // hour the line is left out.
        if (const auto &usual = state.usual(); usual && hour < usual->size()) {
            const QString text = QStringLiteral("Usually ") + durationText(usual->at(hour));
            m_layout->addWidget(new TintLabel(text, [] { return Palette::secondary(); }, this));
            m_lines << text;
        }
        adjustSize();
        QWidget::show();
    }
    QStringList lines() const { return m_lines; }

private:
    Platform::DesktopEntries &m_entries;
    QVBoxLayout *m_layout;
    QStringList m_lines;
    // The hour, rows and usual values the box was last built from, compared at the start of
    // show().
    int m_hour = -1;
    QList<ScreenTimeState::AppRow> m_rows;
    std::optional<QList<double>> m_usual;
};

HourChart::HourChart(Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_box(new HourBox(entries, this))
{
    // Without tracking, moves arrive only while a button is held down.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Minutes used in each hour"));
}

HourChart::~HourChart() = default;

QWidget *HourChart::box() const { return m_box; }
// The box keeps its lines when hidden, so visibility decides whether there are any to report.
QStringList HourChart::boxLines() const { return m_box->isVisible() ? m_box->lines() : QStringList(); }

void HourChart::setBoxHost(QWidget *host)
{
    // The host owns the box from here on and has to be an ancestor of the chart, as placeBox()
    // maps positions up to it. Qt hides a widget that gets a new parent, so a box on show returns
    // with the next state or change of hour.
    m_box->setParent(host ? host : this);
    placeBox();
}

void HourChart::setState(std::shared_ptr<const ScreenTimeState> state)
{
    const bool first = !m_state;
    m_state = std::move(state);
    QList<ScreenTimeState::Piece> pieces = m_state ? m_state->pieces() : QList<ScreenTimeState::Piece>();
    std::optional<QList<double>> usual = m_state ? m_state->usual() : std::nullopt;
    QString caption = m_state ? m_state->hourCaption() : QString();
    // The usual line and the caption span many columns, so a change in either repaints everything.
    if (first || usual != m_usual || caption != m_caption) {
        m_dashes.reset();
        update();
    } else {
        // Only the hours whose pieces changed; as the day goes on that is the hour at hand. The
        // pieces are listed hour by hour, so each hour is a run of the list.
        const auto run = [](const QList<ScreenTimeState::Piece> &list, qsizetype &at, int hour) {
            // Moves the cursor past the pieces of one hour and returns their range. With pieces in
            // hours 9, 9 and 10, hour 9 gives 0 to 2, hour 10 gives 2 to 3 and other hours give an
            // empty range. Hours have to be asked for in ascending order, each one, or the cursor
            // gets stuck.
            const qsizetype from = at;
            while (at < list.size() && list[at].hour == hour)
                ++at;
            return std::pair(from, at);
        };
        qsizetype a = 0, b = 0;
        for (int h = 0; h < 24; ++h) {
            const auto [a0, a1] = run(pieces, a, h);
            const auto [b0, b1] = run(m_pieces, b, h);
            // Runs of different length compare as unequal, so an added or removed piece is noticed
            // too.
            if (!std::equal(pieces.cbegin() + a0, pieces.cbegin() + a1, m_pieces.cbegin() + b0, m_pieces.cbegin() + b1))
                update(column(h));
        }
    }
    m_pieces = std::move(pieces);
    m_usual = std::move(usual);
    m_caption = std::move(caption);
    // The new state may change the hour on show; HourBox::show() returns early if it does not.
    if (m_hour && m_state)
        m_box->show(*m_state, *m_hour);
    placeBox();
}

QRect HourChart::column(int hour) const
{
    const PlotFrame f = frame();
    return QRectF(QPointF(f.xPos(hour), 0), QPointF(f.xPos(hour + 1), height())).toAlignedRect();
}

PlotFrame HourChart::frame() const
{
    PlotFrame f;
    // A chart of 640 by 244 gets a plot of 600 by 200 starting at y 22. Sizes smaller than the
    // margins give an empty plot, not a negative one.
    f.plot = QRectF(0, above, std::max(0, width() - trailing), std::max(0, height() - above - below));
    f.xMin = 0;
    f.xMax = 24;
    f.yMin = 0;
    f.yMax = yTop;
    return f;
}

void HourChart::paintEvent(QPaintEvent *event)
{
    if (!m_state)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PlotFrame f = frame();
    const double fade = m_fade;
    p.setOpacity(fade);
    const QFont callout = Fonts::callout();
    p.setFont(callout);
    const QFontMetricsF fm(callout);

    // Minute lines on the trailing side.
    const QRegion &dirty = event->region();
    paintValueLines(p, f, {0.0, 30.0, 60.0}, [](double v) { return durationText(v); }, dirty);
    // Hour labels below.
    p.setPen(Palette::secondary());
    // Widened by a pixel so that antialiased edges count as touched.
    const auto touches = [&dirty](const QRectF &r) { return dirty.intersects(r.toAlignedRect().adjusted(-1, -1, 1, 1)); };
    for (int h = 0; h < 24; h += 2) {
        const double x = f.xPos(h);
        // Centred on its hour, but never cut off at the chart's left edge.
        const QString text = clockText(h * 60.0);
        const double w = fm.horizontalAdvance(text);
        const QRectF label(std::max(0.0, x - w / 2), f.plot.bottom() + 4, w + 2, fm.height());
        if (touches(label))
            p.drawText(label, Qt::AlignLeft | Qt::AlignTop, text);
    }

    for (const auto &piece : m_pieces) {
        // Cuts 0.6 minutes off the top, which leaves a gap below the next piece in the stack. A
        // piece from 10 to 25 is drawn up to 24.4; one shorter than 0.6 ends up with no height.
        const double top = std::max(piece.from, piece.to - 0.6);
        const QRectF r(QPointF(f.xPos(piece.hour + 0.12), f.yPos(top)), QPointF(f.xPos(piece.hour + 0.88), f.yPos(piece.from)));
        if (!touches(r))
            continue;
        // m_dim runs from 0 to 1 and takes the other hours from full opacity to 0.4; halfway they
        // are at 0.7.
        p.setOpacity(fade * (m_hour && piece.hour != *m_hour ? 1 - 0.6 * m_dim : 1));
        p.setPen(Qt::NoPen);
        p.setBrush(appFill(piece.app, r));
        const double radius = std::min({4.0, r.width() / 2, r.height() / 2});
        p.drawRoundedRect(r, radius, radius);
    }
    // The last piece may have been dimmed, which must not carry over to the line and caption.
    p.setOpacity(fade);

    if (const auto &usual = m_usual) {
        // The dashes are made into an outline and filled: a pen's dashes would start afresh at the
        // edge of a repainted hour and no longer meet those around it.
        const QPen pen = dashedGuidePen();
        if (!m_dashes) {
            QList<QPointF> points;
            // Each value sits in the middle of its hour.
            for (int h = 0; h < 24 && h < usual->size(); ++h)
                points.append(QPointF(f.xPos(h + 0.5), f.yPos(usual->at(h))));
            m_dashes = QPainterPathStroker(pen).createStroke(PlotFrame::monotoneLine(points));
        }
        p.fillPath(*m_dashes, pen.brush());
        const QRectF caption(0, 0, width(), above);
        if (touches(caption)) {
            p.setPen(Palette::secondary());
            p.drawText(caption, Qt::AlignLeft | Qt::AlignTop, m_caption);
        }
    }
}

void HourChart::mouseMoveEvent(QMouseEvent *event)
{
    const auto value = frame().xValue(event->position().x());
    // A position without a value or an hour clears the hour, just as leaving the chart does.
    setHour(value ? ScreenTimeState::hourAt(*value) : std::nullopt);
}

void HourChart::leaveEvent(QEvent *) { setHour(std::nullopt); }

void HourChart::resizeEvent(QResizeEvent *)
{
    // The cached outline is in pixels of the old size.
    m_dashes.reset();
    placeBox();
}

void HourChart::setHour(std::optional<int> hour)
{
    // Moves within one hour end here, so they neither rebuild the box nor restart the fade.
    if (hour == m_hour)
        return;
    // Read before m_hour is overwritten: only coming from no hour starts the fade, while going
    // from hour to hour dims at once.
    const bool wasSet = m_hour.has_value();
    m_hour = hour;
    if (hour && m_state)
        m_box->show(*m_state, *hour);
    else
        m_box->hide();
    placeBox();
    if (!hour) {
        m_dim = 0;
        update();
    } else if (!wasSet) {
        Motion::animate(this, 0, 1, 150, QEasingCurve::OutCubic, [this](double t) {
            m_dim = t;
            update();
        });
    } else {
        m_dim = 1;
        update();
    }
}

void HourChart::placeBox()
{
    if (!m_hour || !m_box->isVisible())
        return;
    const PlotFrame f = frame();
    const double p = f.xPos(*m_hour + 0.5) - f.plot.left();
    // The box's centre goes 125 px right of an hour in the left half and 125 px left of one in the
    // right half, so it sits beside the hour. In a plot 600 wide, an hour centred at 80 gives 205
    // and one at 560 gives 435. The centre is then kept 100 px from both edges; in a chart
    // narrower than 200 the right limit wins, being applied last.
    double x = f.plot.left() + p + (p <= f.plot.width() / 2 ? 125 : -125);
    x = std::max(x, 100.0);
    x = std::min(x, width() - 100.0);
    const QSize size = m_box->sizeHint().expandedTo(m_box->minimumSize());
    m_box->resize(size);
    // The position is in the chart's coordinates, but move() expects the parent's, and that may be
    // another host.
    const QPoint centre = mapTo(m_box->parentWidget(), QPoint(int(x), 82));
    m_box->move(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    m_box->raise();
}

} // namespace Plenwick

namespace Plenwick {

// paintEvent multiplies its opacities by m_fade, so the fade combines with the dimming of hours.
void HourChart::fadeIn()
{
    Motion::animate(this, 0, 1, 200, QEasingCurve::InOutQuad, [this](double t) {
        m_fade = t;
        update();
    });
}

} // namespace Plenwick
