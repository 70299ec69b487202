/*
 * Shows how long each application was used, as a list of clickable rows with bars and as a ring of
 * sectors around a percentage, both filled from a ScreenTimeState. AppsCard::setState keeps one
 * row widget per application id, puts the rows in the state's order and hands each its minutes,
 * the common scale and the picked id. A click only passes that id to the toggle callback; the pick
 * is read back from the next state. MostUsedCard::setState turns minutes into angles, which its
 * Ring paints. Both compare with what is already on show before asking for a repaint.
 */
#include "app/screentime/AppCards.h"

#include "app/look/AppIcon.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/screentime/PlotFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace Plenwick {

namespace {
constexpr int pad = 8;
constexpr int iconEdge = 34;
constexpr int barHeight = 7;
} // namespace

AppUseRow::AppUseRow(const TrackedApp &app, Platform::DesktopEntries &entries, QWidget *parent)
    : QAbstractButton(parent), m_app(app), m_entries(entries)
{
    // barLane() needs this height, and show() can ask for the lane before the first paint, so it
    // is measured here with the same two fonts that paintEvent uses.
    m_textHeight = std::max(QFontMetricsF(Fonts::sized(13, QFont::DemiBold)).height(),
                            QFontMetricsF(Fonts::equalDigits(Fonts::body())).height());
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(app.name);
}

// Takes over new figures and repaints as little as possible: nothing, the bar's lane or the whole
// row. This overload hides QWidget::show(), so callers make the row visible with setVisible().
void AppUseRow::show(const ScreenTimeState::AppRow &row, double scale, const std::optional<qint64> &picked)
{
    const bool isPicked = picked && *picked == row.app.id;
    const double opacity = !picked || isPicked ? 1 : 0.5;
    // barWidth() divides by the scale, so zero or less is replaced by 1.
    const double newScale = scale > 0 ? scale : 1;
    // Only a bar that grew or shrank when the rest looks the same.
    const bool sameLook = row.app == m_app && isPicked == m_picked && opacity == m_opacity
                          && durationText(row.minutes) == durationShown();
    if (sameLook && row.minutes == m_minutes && newScale == m_scale)
        return;
    // Read before m_minutes and m_scale change, or there would be no old width to compare with
    // below.
    const double oldWidth = barWidth();
    m_app = row.app;
    m_minutes = row.minutes;
    m_scale = newScale;
    m_picked = isPicked;
    m_opacity = opacity;
    setChecked(m_picked); // read out as selected
    if (!sameLook) {
        setAccessibleName(m_app.name);
        setAccessibleDescription(durationShown());
        update();
    } else if (barWidth() != oldWidth) {
        update(barLane());
    }
}

// Repeats the layout arithmetic of paintEvent, and the two must be changed together. In a row 50
// high with a text line of 18, the bar starts at x 54 and y 33; the lane is one pixel larger on
// each side to take in the antialiased edges, so it runs from y 32 and is 9 high.
QRect AppUseRow::barLane() const
{
    const double x = pad + iconEdge + 12;
    const double textHeight = m_textHeight;
    const double top = (height() - textHeight - 5 - barHeight) / 2 + textHeight + 5;
    return QRectF(x, top, width() - x, barHeight).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QString AppUseRow::durationShown() const { return durationText(m_minutes); }

// The width left beside the icon and paddings is shared out by minutes over scale. A row 200 wide
// has 138 for the bar, so 30 minutes on a scale of 60 give 69. One minute would give 2.3 and is
// raised to 6, so that a short use still shows. There is no upper limit here; paintEvent applies
// it.
double AppUseRow::barWidth() const
{
    const double area = width() - 2 * pad - iconEdge - 12;
    return std::max(m_minutes * area / m_scale, 6.0);
}

QSize AppUseRow::sizeHint() const { return QSize(200, iconEdge + 2 * pad); }

void AppUseRow::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn for a repaint of the bar alone too, since the strip behind the bar has to be filled
    // again.
    if (m_picked) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Palette::accent(), 0.14));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    p.setOpacity(m_opacity);
    const QRectF icon(pad, (height() - iconEdge) / 2.0, iconEdge, iconEdge);
    // A repaint of the bar alone leaves the icon and the texts out.
    const bool barOnly = barLane().contains(event->rect());
    if (!barOnly)
        paintAppIcon(p, icon, {m_app.name, m_app.bundle, m_app.light, m_app.dark}, m_entries);

    const double x = icon.right() + 12;
    const double w = width() - pad - x;
    const QFont nameFont = Fonts::sized(13, QFont::DemiBold);
    const QFont timeFont = Fonts::equalDigits(Fonts::body());
    const QFontMetricsF nm(nameFont);
    const QFontMetricsF tm(timeFont);
    const double textHeight = std::max(nm.height(), tm.height());
    // Kept for barLane(), so that the next partial update covers the bar where it was really
    // drawn.
    m_textHeight = textHeight;
    const double top = (height() - textHeight - 5 - barHeight) / 2;
    const QString time = durationShown();
    const double timeWidth = tm.horizontalAdvance(time);
    if (!barOnly) {
        p.setFont(nameFont);
        p.setPen(Palette::primary());
        // The name gives way to the time: it is elided to end 8 px before it. With 138 px in all
        // and a time 40 wide, the name gets 90.
        p.drawText(QRectF(x, top, w - timeWidth - 8, textHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   nm.elidedText(m_app.name, Qt::ElideRight, w - timeWidth - 8));
        p.setFont(timeFont);
        p.drawText(QRectF(x, top, w, textHeight), Qt::AlignRight | Qt::AlignVCenter, time);
    }
    const QRectF bar(x, top + textHeight + 5, std::min(barWidth(), w), barHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(appFill(m_app, bar));
    p.drawRoundedRect(bar, barHeight / 2.0, barHeight / 2.0);
}

AppsCard::AppsCard(Platform::DesktopEntries &entries, std::function<void(qint64)> toggle, QWidget *parent)
    : QWidget(parent), m_entries(entries), m_toggle(std::move(toggle))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("Apps"), this);
    title->setFont(Fonts::headline());
    title->setContentsMargins(pad, 0, pad, 0);
    column->addWidget(title);
    auto *hint = new TintLabel(QStringLiteral("Click an app to see it alone in the charts."), [] { return Palette::secondary(); }, this);
    hint->setFont(Fonts::callout());
    hint->setContentsMargins(pad, 0, pad, 6);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // The rows have a layout of their own, apart from the title and hint, so a row's index in it
    // equals its index in the state's list. setState relies on that.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    // The rows take the full width: their highlight reaches 8 px beyond the texts above, whose
    // holder pads this card by only 8 px at the sides.
    m_rows->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_rows);
    column->addStretch(1);
}

// Lists the rows from top to bottom as they are laid out, which the hash m_byApp could not give.
QList<AppUseRow *> AppsCard::rows() const
{
    QList<AppUseRow *> list;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *row = qobject_cast<AppUseRow *>(m_rows->itemAt(i)->widget()))
            list.append(row);
    return list;
}

void AppsCard::setState(const ScreenTimeState &state)
{
    const auto rows = state.appRows();
    const double scale = state.appScale();
    QSet<qint64> kept;
    for (int i = 0; i < rows.size(); ++i) {
        const qint64 id = rows[i].app.id;
        kept.insert(id);
        AppUseRow *row = m_byApp.value(id);
        if (!row) {
            row = new AppUseRow(rows[i].app, m_entries, this);
            // The id is captured rather than the position, so the click stays right when rows are
            // reordered.
            connect(row, &QAbstractButton::clicked, this, [this, id] {
                if (m_toggle)
                    m_toggle(id);
            });
            m_byApp.insert(id, row);
        }
        row->show(rows[i], scale, state.choice().picked);
        // Only rows out of place are moved. Going from A, B, C to C, A, B moves C to the front,
        // after which A and B already sit at 1 and 2. A new row has index -1 and is simply
        // inserted. Rows about to be dropped are pushed behind the wanted ones.
        if (m_rows->indexOf(row) != i) {
            m_rows->removeWidget(row);
            m_rows->insertWidget(i, row);
        }
        // A child created after its parent was shown starts hidden, so it has to be made visible.
        row->setVisible(true);
    }
    for (auto it = m_byApp.begin(); it != m_byApp.end();) {
        if (!kept.contains(it.key())) {
            m_rows->removeWidget(it.value());
            // Deletion waits for the event loop, so a row dropped while its own click is still
            // being handled is not destroyed under its caller. erase() gives the next valid
            // iterator, which is why the loop advances only in the other branch.
            it.value()->deleteLater();
            it = m_byApp.erase(it);
        } else {
            ++it;
        }
    }
}

// The ring: one sector per application, 112 by 112, with the top application's share in the middle.
class MostUsedCard::Ring : public QWidget {
public:
    explicit Ring(QWidget *parent) : QWidget(parent) { setFixedSize(112, 112); }
    QList<Sector> sectors;
    QString share = QStringLiteral("0%");

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One pixel is kept free for antialiasing, leaving a ring 110 across: the outer radius is
        // 55 and the inner 36.3.
        const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double ro = outer.width() / 2;
        const double ri = ro * 0.66;
        const QPointF c = outer.center();
        constexpr double corner = 4;
        constexpr double inset = 1.5; // px between neighbouring sectors
        for (const Sector &s : sectors) {
            // The sector is inset by the corner radius and then widened by it, which rounds its corners;
            // one filled outline, so a faded sector shows no seam.
            const double mid = (ro + ri) / 2;
            // Half the space between neighbours plus the corner radius, turned into degrees at the
            // middle of the band. Here it is 4.75 / 45.65 radians, about 6 degrees taken off each
            // end.
            const double gap = (inset / 2 + corner) / mid * 180 / std::numbers::pi;
            double a0 = s.start + gap;
            double span = s.span - 2 * gap;
            // A sector under about 12 degrees has nothing left after both gaps. It collapses to
            // its middle angle, and the corner radius alone still gives it a shape 8 px wide.
            if (span <= 0) {
                a0 = s.start + s.span / 2;
                span = 0;
            }
            const double r1 = ro - corner, r0 = ri + corner;
            // The sector from r0 to r1 widened by the corner radius all round: the outer and inner
            // arcs at ro and ri, a quarter circle round each corner and the sides moved out.
            const double b = a0 + span;
            const auto at = [&](double radius, double degrees) {
                const double t = (degrees - 90) * std::numbers::pi / 180; // 0 at the top, clockwise
                return QPointF(c.x() + radius * std::cos(t), c.y() + radius * std::sin(t));
            };
            const auto round = [&](double radius, double degrees) {
                const QPointF m = at(radius, degrees);
                return QRectF(m.x() - corner, m.y() - corner, 2 * corner, 2 * corner);
            };
            QPainterPath rounded;
            rounded.moveTo(at(ro, a0));
            // arcTo counts degrees anticlockwise from three o'clock, so an angle a from the top
            // becomes 90 - a and a clockwise sweep is negative. The outline runs clockwise along
            // the outer arc, round the two corners at the far end, back along the inner arc and
            // round the two corners at the start. arcTo adds the straight sides itself by joining
            // each arc to the last point.
            rounded.arcTo(QRectF(c.x() - ro, c.y() - ro, 2 * ro, 2 * ro), 90 - a0, -span);
            rounded.arcTo(round(r1, b), 90 - b, -90);
            rounded.arcTo(round(r0, b), -b, -90);
            rounded.arcTo(QRectF(c.x() - ri, c.y() - ri, 2 * ri, 2 * ri), 90 - b, span);
            rounded.arcTo(round(r0, a0), -90 - a0, -90);
            rounded.arcTo(round(r1, a0), 180 - a0, -90);
            rounded.closeSubpath();
            p.setOpacity(s.opacity);
            p.fillPath(rounded, appColor(s.app));
        }
        // Without this the percentage would be as faded as the last sector.
        p.setOpacity(1);
        p.setPen(Palette::primary());
        p.setFont(Fonts::equalDigits(Fonts::sized(17, QFont::Bold)));
        p.drawText(rect(), Qt::AlignCenter, share);
    }
};

MostUsedCard::MostUsedCard(QWidget *parent) : QWidget(parent), m_ring(new Ring(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    row->addWidget(m_ring);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("Most used"), this);
    title->setFont(Fonts::headline());
    column->addWidget(title);
    m_sentence = new TintLabel([] { return Palette::secondary(); }, this);
    m_sentence->setWordWrap(true);
    column->addWidget(m_sentence);
    column->addStretch(1);
    auto *texts = new QWidget(this);
    texts->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    row->addWidget(texts, 1);
    m_ring->setAccessibleName(QStringLiteral("Most used"));
}

void MostUsedCard::setState(const ScreenTimeState &state)
{
    const auto most = state.mostUsed();
    QList<Sector> sectors;
    // An empty range draws no ring: there is no angle to share out.
    if (most.all > 0) {
        double start = 0;
        for (const auto &row : most.rows) {
            // Each sector starts where the one before it ended. Of 120 minutes, 90 take 270
            // degrees from 0 and the next 30 take 90 degrees from 270. The guard above also keeps
            // a zero total out of this division.
            const double span = row.minutes / most.all * 360;
            const auto &picked = state.choice().picked;
            sectors.append({row.app, start, span, !picked || *picked == row.app.id ? 1.0 : 0.25});
            start += span;
        }
    }
    const QString share = QString::number(most.share) + QLatin1Char('%');
    // sectors holds the picked fading too, so a changed pick alone is enough to repaint.
    if (sectors != m_ring->sectors || share != m_ring->share) {
        m_ring->sectors = sectors;
        m_ring->share = share;
        m_ring->update();
        m_ring->setAccessibleDescription(share);
    }
    if (most.sentence != m_sentence->text())
        m_sentence->setText(most.sentence);
}

// The ring holds the only copy of the share and the sectors, so these getters report what it
// paints.
QString MostUsedCard::shareText() const { return m_ring->share; }
QString MostUsedCard::sentence() const { return m_sentence->text(); }
QList<MostUsedCard::Sector> MostUsedCard::sectors() const { return m_ring->sectors; }

} // namespace Plenwick
