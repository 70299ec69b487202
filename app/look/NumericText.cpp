#include "app/look/NumericText.h"

#include "app/look/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace Plenwick {

NumericTransition::NumericTransition(QWidget *host, int frameMs, Spring spring)
    : QObject(host), m_host(host), m_frameMs(frameMs), m_spring(spring)
{
}

void NumericTransition::setText(const QString &text, Count count, bool animate)
{
    if (text == m_text)
        return;
    if (m_run)
        m_run->stop();
    m_previous = m_text;
    m_text = text;
    m_count = count;
    m_progress = 1;
    // Nobody would see it run: hidden, scrolled away, or motion off.
    const bool seen = m_host->isVisible() && !m_host->visibleRegion().isEmpty();
    if (animate && seen && Motion::enabled() && !m_previous.isEmpty()) {
        m_progress = 0;
        m_drawn.start();
        m_run = Motion::animate(this, 0, 1, m_spring, [this](double v) {
            m_progress = v;
            if (v == 1 || m_drawn.elapsed() >= m_frameMs) {
                m_drawn.restart();
                m_host->update();
            }
        });
    }
    m_host->update();
}

void NumericTransition::paint(QPainter &p, const QRectF &box, Qt::Alignment alignment, const QColor &ink) const
{
    const QFontMetricsF fm(p.font());
    const double baseline = box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
    const auto origin = [&](const QString &s) {
        const double w = fm.horizontalAdvance(s);
        if (alignment & Qt::AlignRight)
            return box.right() - w;
        if (alignment & Qt::AlignHCenter)
            return box.left() + (box.width() - w) / 2;
        return box.left();
    };
    const double newX = origin(m_text);
    if (m_progress >= 1 || m_previous.isEmpty()) {
        p.setPen(ink);
        p.drawText(QPointF(newX, baseline), m_text);
        return;
    }
    const double oldX = origin(m_previous);
    const auto at = [&](const QString &s, double x, qsizetype i) { return x + fm.horizontalAdvance(s.left(i)); };
    const double t = std::clamp(m_progress, 0.0, 1.0);
    const double travel = fm.height() * 0.6 * (m_count == Count::down ? 1 : -1);

    // Which characters the two texts share: of equal length, each place that holds the same
    // character (digits keep their places); else the common start and end.
    const qsizetype oldLen = m_previous.size();
    const qsizetype newLen = m_text.size();
    qsizetype prefix = 0;
    qsizetype suffix = 0;
    if (oldLen != newLen) {
        while (prefix < std::min(oldLen, newLen) && m_previous.at(prefix) == m_text.at(prefix))
            ++prefix;
        while (suffix < std::min(oldLen, newLen) - prefix &&
               m_previous.at(oldLen - 1 - suffix) == m_text.at(newLen - 1 - suffix))
            ++suffix;
    }
    const bool sameLength = oldLen == newLen;
    const auto oldShared = [&](qsizetype i) {
        return sameLength ? m_previous.at(i) == m_text.at(i) : i < prefix || i >= oldLen - suffix;
    };
    const auto newShared = [&](qsizetype j) {
        return sameLength ? m_previous.at(j) == m_text.at(j) : j < prefix || j >= newLen - suffix;
    };
    p.save();
    p.setClipRect(box.adjusted(-1, 0, 1, 0));
    // The old text: shared characters glide to their new places, the others leave.
    for (qsizetype i = 0; i < oldLen; ++i) {
        const QString c = m_previous.mid(i, 1);
        const double from = at(m_previous, oldX, i);
        if (oldShared(i)) {
            const qsizetype j = sameLength || i < prefix ? i : i - oldLen + newLen;
            p.setPen(ink);
            p.drawText(QPointF(from + (at(m_text, newX, j) - from) * t, baseline), c);
            continue;
        }
        p.setPen(withOpacity(ink, ink.alphaF() * (1 - t)));
        p.drawText(QPointF(from, baseline + travel * t), c);
    }
    // The new text's other characters come in from the opposite side.
    for (qsizetype j = 0; j < newLen; ++j) {
        if (newShared(j))
            continue;
        p.setPen(withOpacity(ink, ink.alphaF() * t));
        p.drawText(QPointF(at(m_text, newX, j), baseline - travel * (1 - t)), m_text.mid(j, 1));
    }
    p.restore();
}

NumericLabel::NumericLabel(std::function<QColor()> color, Qt::Alignment alignment, QWidget *parent, int frameMs)
    : QWidget(parent), m_color(std::move(color)), m_alignment(alignment),
      m_transition(new NumericTransition(this, frameMs))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void NumericLabel::setText(const QString &text, NumericTransition::Count count, bool animate)
{
    if (text == this->text())
        return;
    const bool resized = text.size() != this->text().size();
    m_transition->setText(text, count, animate);
    setAccessibleName(text);
    if (resized)
        updateGeometry();
}

QSize NumericLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()), fm.height()};
}

void NumericLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    m_transition->paint(p, QRectF(rect()), m_alignment, m_color ? m_color() : palette().color(QPalette::WindowText));
}

} // namespace Plenwick
