#include "app/look/NumericText.h"

#include "app/look/Palette.h"

#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Plenwick {

NumericTransition::NumericTransition(QWidget *host, int frameMs, Spring spring)
    : QObject(host), m_host(host), m_frameMs(frameMs), m_spring(spring)
{
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &NumericTransition::nextFrame);
}

void NumericTransition::setText(const QString &text, Count count, bool animate)
{
    if (text == m_text)
        return;
    if (m_run)
        m_run->stop();
    m_frames.stop();
    m_previous = m_text;
    m_text = text;
    m_count = count;
    m_progress = 1;
    // Nobody would see it run: hidden, scrolled away, its window minimised or off the screen,
    // or motion off.
    const QWindow *window = m_host->window()->windowHandle();
    const bool seen = m_host->isVisible() && !m_host->visibleRegion().isEmpty() && window && window->isExposed();
    if (animate && seen && Motion::enabled() && !m_previous.isEmpty() && m_spring.durationMs() > 0) {
        m_progress = 0;
        m_started.start();
        if (m_frameMs > 0) {
            // Paced: a frame of its own every frameMs, rather than the animation clock's 60 a
            // second of which most would not be drawn.
            m_frames.start(m_frameMs);
        } else {
            m_run = Motion::animate(this, 0, 1, m_spring, [this](double v) { advance(v); });
        }
    }
    m_host->update();
}

void NumericTransition::advance(double v)
{
    // The spring's last swings, within a sixty-fourth of the way and of full opacity, move the
    // characters by less than a pixel and their ink by a few levels: nobody sees them, so the
    // transition ends there.
    if (v < 1 && std::abs(1 - v) < 1.0 / 64) {
        v = 1;
        if (m_run)
            m_run->stop();
    }
    m_progress = v;
    if (v >= 1)
        m_frames.stop();
    m_host->update();
}

void NumericTransition::nextFrame()
{
    const int duration = m_spring.durationMs();
    const double at = duration > 0 ? double(m_started.elapsed()) / duration : 1;
    advance(at >= 1 ? 1 : m_spring.at(at));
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
