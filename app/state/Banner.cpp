/*
 * Builds and places the floating warning panel, one fresh widget per message. Each showing retires
 * the previous panel, lays out two wrapped labels, fits the height to the text, moves the panel to
 * the top right corner and starts the single-shot timer that later closes it. The guarded pointer
 * to the last panel is shared by showing, closing and the destructor, so a panel that is already
 * gone reads as null.
 */
#include "app/state/Banner.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace Plenwick {

namespace {

// A rounded, slightly translucent card; everything outside the rounded corners stays clear.
class BannerPanel final : public QWidget {
public:
    BannerPanel()
        : QWidget(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                      | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        // Closing only hides the panel, so its labels can still be read through panel() until the
        // next banner replaces it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("banner"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlpha(235);
        p.fillPath(path, fill);
    }
};

} // namespace

// An empty function falls back to the primary screen; a test can pass its own area and a short
// life.
Banner::Banner(VisibleFrame visibleFrame, int life, QObject *parent)
    : QObject(parent)
    , m_visibleFrame(visibleFrame ? std::move(visibleFrame) : VisibleFrame(&Banner::primaryVisibleFrame))
{
    m_hide.setSingleShot(true);
    m_hide.setInterval(life);
    connect(&m_hide, &QTimer::timeout, this, &Banner::closePanel);
}

Banner::~Banner()
{
    // The panel is a top-level widget without a parent, so nothing else deletes it with the
    // banner.
    delete m_panel.data();
}

std::optional<QRect> Banner::primaryVisibleFrame()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

bool Banner::isShowing() const
{
    return m_panel && m_panel->isVisible();
}

void Banner::closePanel()
{
    if (m_panel)
        m_panel->close();
}

void Banner::show(const QString &title, const QString &message)
{
    // A timer left running from the previous banner would close the new one too early.
    m_hide.stop();
    if (m_panel) {
        m_panel->close();
        // Deletion waits for the event loop, so a handler of the old panel that is still running
        // can finish.
        m_panel->deleteLater();
    }
    m_title = title;
    m_message = message;

    auto *panel = new BannerPanel;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(3);
    // Plain text only: application names come from other programs.
    auto *titleLabel = new QLabel(title, panel);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("title"));
    QFont headline = titleLabel->font();
    headline.setBold(true);
    titleLabel->setFont(headline);
    auto *messageLabel = new QLabel(message, panel);
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel *label : {titleLabel, messageLabel}) {
        label->setWordWrap(true);
        label->setFixedWidth(width - 2 * margin);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(label, 0, Qt::AlignLeft);
    }
    panel->setFixedWidth(width);
    panel->adjustSize();
    // The height follows from the wrapped labels, which is why their width is fixed first.
    const QSize size(width, panel->sizeHint().height());
    panel->resize(size);

    QPoint origin(0, 0);
    // For an area at (0, 25) that is 1920 wide, the panel lands at x = 1920 - 332 - 16 = 1572 and
    // y = 41. Without a screen it stays at (0, 0).
    if (const std::optional<QRect> frame = m_visibleFrame())
        origin = QPoint(frame->x() + frame->width() - size.width() - margin, frame->y() + margin);
    panel->move(origin);
    panel->show();
    panel->raise();

    m_panel = panel;
    m_hide.start();
}

} // namespace Plenwick
