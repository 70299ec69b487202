#pragma once

#include "app/look/Backdrop.h"
#include "app/look/NumericText.h"
#include "platform/Services.h"

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPainter;
class QPainterPath;
class QVariantAnimation;
class QWindow;

namespace Plenwick {

class AppIcon;
class Model;
class SecondClock;
struct PlanBlock;

// The whole seconds left (the ceiling of minutesLeft × 60) as "%02d:%02d" below an hour and as
// "%d:%02d:%02d" from an hour on: 1.5 -> "01:30", 0.01 -> "00:01", 61.5 -> "1:01:30".
QString countdownText(double minutesLeft);

// One frame of the sky: the mesh rasterised at about a quarter of `size`, and that raster filling
// `shape` (inside `rect`), scaled smoothly.
QImage skyRaster(const Mesh &mesh, QSizeF size);
QSize skyRasterSize(QSizeF size);
// The raster scaled smoothly to fill `out` (both ARGB32_Premultiplied), its outer pixel centres
// on the edges of `out`.
void scaleSkyRaster(const QImage &raster, QImage &out);
void paintSkyRaster(QPainter &painter, const QPainterPath &shape, const QRectF &rect, const QImage &raster);
void paintSky(QPainter &painter, const QPainterPath &shape, const QRectF &rect, const Mesh &mesh);

// The now card's background: a 3 by 3 mesh in blues whose inner points drift, or in the night
// palette while a focus session runs. It repaints its host at most 20 times a second, and only
// when the mesh has moved a visible distance, while the sky is not still and the host can be
// seen: shown, in a window that is on screen (not minimised, not wholly covered by others).
class Sky : public QObject {
    Q_OBJECT
public:
    Sky(QWidget *host, Platform::Clock &clock, Platform::Screens &screens);

    bool still() const { return m_still; }
    // Still: the mesh frozen at phase 0 and no frames.
    void setStill(bool still);
    bool focusing() const { return m_focusing; }
    // A change blends the two palettes over a quarter of a second.
    void setFocusing(bool focusing);
    // Frames are being drawn: the sky moves and can be seen.
    bool animating() const { return m_moving; }
    // The least movement of a mesh point, in points of the host, that draws a new frame. The
    // palettes' colours lie close together: a point must move about 8 points before any pixel
    // of the card changes by more than one level of 255, so a new frame at 6 points still moves
    // every pixel in steps of at most one level, the finest there are.
    static constexpr double minimumStep = 6;

    // The phase at d: 0 when still, else the seconds since 1 January 2001 UTC over 5.
    static double phase(const QDateTime &d, bool still);
    // The nine points at phase t, row by row from the top-left, in unit coordinates.
    static std::array<QPointF, 9> points(double t);
    // The nine colours of the normal or the focus table; the same in both looks.
    static std::array<QColor, 9> palette(bool focusing);
    // The mesh at d, with the palettes blended as far as a change of focusing has gone.
    Mesh mesh(const QDateTime &d) const;

    // The moment the current frame shows: taken at each frame, so that other repaints of the
    // host (a ticking countdown) reuse the frame's raster.
    QDateTime frameTime() const;
    // Fills `shape` (inside `rect`) with the current frame.
    void paint(QPainter &painter, const QPainterPath &shape, const QRectF &rect);
    // The same for a square part of the card, `target` inside `rect`: the frame's pixels copied.
    void paintRect(QPainter &painter, const QRectF &target, const QRectF &rect);
    // The frame timer's body; public so that tests can drive it with a fake clock.
    void nextFrame();
    // A widget beside the host that paints part of the sky (and is drawn again with each frame).
    void paintedBy(QWidget *widget);
    // Not still, and on the screen where somebody can see it (shown, its window exposed, not
    // minimised, not covered whole): what moves on the card may move.
    bool canMove() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The raster and the picture of the frame for a card of `rect`, made when out of date.
    void prepare(const QRectF &rect, qreal dpr);
    void redraw();
    void watchWindow();
    void updateFrames();
    // The farthest any mesh point has moved on the host between two moments, in points.
    double moved(const QDateTime &from, const QDateTime &to) const;
    // The frame timer to the first moment, 50 ms apart, at which the mesh will have moved far
    // enough (at most two seconds on).
    void scheduleFrame(const QDateTime &now);

    QWidget *m_host;
    Platform::Clock &m_clock;
    Platform::Screens &m_screens;
    bool m_still = false;
    bool m_focusing = false;
    bool m_moving = false;
    double m_blend = 0; // 0 the normal palette, 1 the focus palette
    QPointer<QVariantAnimation> m_blending;
    QTimer m_frames;
    QDateTime m_frameTime;
    QList<QPointer<QWidget>> m_painters; // besides the host
    QPointer<QWidget> m_window;  // the host's window, watched for minimising
    QPointer<QWindow> m_handle;  // ... and its native window, for exposure and covering
    // The last raster, scaled to the card in m_frame, and what they were made for.
    QImage m_raster;
    QImage m_frame;
    QSize m_rasterFor;
    QDateTime m_rasterTime;
    double m_rasterBlend = -1;
    bool m_rasterStill = false;
};

// A capsule button of the now card: white at 0.2 (0.34 pressed), 30 high, shrinking a little
// while pressed. Its symbol and text take the card's white.
class SkyButton : public QPushButton {
    Q_OBJECT
public:
    SkyButton(const QString &text, const QString &symbol, QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void pressMotion(bool down);

    QString m_symbol;
    double m_scale = 1;
};

// The countdown of the now card: equal-width digits in the card's white; a change of the text
// counts down with the numeric-text transition, drawn at most 20 times a second like the sky
// beneath it, and at once while still.
class Countdown : public NumericLabel {
    Q_OBJECT
public:
    Countdown(double px, QWidget *parent = nullptr);
    void setText(const QString &text, bool animated);
    QSize sizeHint() const override;
};

// The now card: what the plan holds for the present minute over the sky, with buttons to mark
// the block done (sample data) and to go to the focus screen. Compact in the menu-bar panel.
// Its parent paints its shadow.
class NowCard : public QWidget {
    Q_OBJECT
public:
    NowCard(Model &model, const Platform::Services &services, bool compact, QWidget *parent = nullptr);
    ~NowCard() override;

    bool compact() const { return m_compact; }
    double radius() const { return m_compact ? 12 : 18; }
    Sky &sky() { return *m_sky; }
    // Reads the model at the clock's present moment and shows it (every second and on changes).
    void refresh();
    // Reduce motion, or animations switched off.
    bool still() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void markDone();
    bool focusing(const QDateTime &now) const;
    void alignHeadline();

    Model &m_model;
    const Platform::Services m_services;
    const bool m_compact;
    Sky *m_sky = nullptr;
    QWidget *m_interior = nullptr; // the sky where the card is square, see SkyInterior
    // While shown: the once-a-second refresh, on the tracker's own tick.
    QPointer<SecondClock> m_beat;
    QWidget *m_headlineText = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_countdownColumn = nullptr;
    Countdown *m_countdown = nullptr;
    QLabel *m_left = nullptr;
    QWidget *m_progress = nullptr;
    SkyButton *m_markDone = nullptr;
    SkyButton *m_focus = nullptr;
    QWidget *m_appLine = nullptr;
    AppIcon *m_appIcon = nullptr;
    QLabel *m_appText = nullptr;
    std::optional<int> m_seconds; // the countdown shown, for its animation key
};

// Paints a now card's shadow beneath it, on its parent, in the look's colour at each paint.
void castNowCardShadow(NowCard *card);

} // namespace Plenwick
