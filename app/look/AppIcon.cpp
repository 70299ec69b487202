#include "app/look/AppIcon.h"

#include "app/look/Fonts.h"
#include "app/look/IconThemes.h"
#include "app/look/Palette.h"
#include "app/look/Widgets.h"
#include "platform/DesktopEntries.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <cmath>

namespace Plenwick {

namespace {

// Icons found, by desktop-file id, for the life of the process; misses are not kept.
QHash<QString, QIcon> &foundIcons()
{
    static QHash<QString, QIcon> icons;
    return icons;
}

bool draws(const QIcon &icon) { return !icon.isNull() && !icon.pixmap(QSize(32, 32)).isNull(); }

// The icon an entry's Icon= names: an absolute path to an image, or a name in the icon themes.
QIcon entryIcon(const QString &value)
{
    if (value.isEmpty())
        return {};
    if (value.startsWith(QLatin1Char('/'))) {
        const QFileInfo file(QDir::cleanPath(value));
        if (!file.isFile() || !file.isReadable())
            return {};
        const QIcon icon(file.filePath());
        return draws(icon) ? icon : QIcon();
    }
    // A theme name is a plain name; anything with a folder in it is neither form.
    if (value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\')))
        return {};
    useDesktopIconThemes();
    QIcon icon = QIcon::fromTheme(value);
    if (!draws(icon)) {
        // Some entries name the file ("app.png") rather than the icon.
        static const QStringList extensions{QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".xpm")};
        for (const QString &ext : extensions)
            if (value.endsWith(ext, Qt::CaseInsensitive))
                icon = QIcon::fromTheme(value.chopped(ext.size()));
    }
    return draws(icon) ? icon : QIcon();
}

QRectF centredSquare(const QRectF &rect)
{
    const qreal side = std::min(rect.width(), rect.height());
    return {rect.center().x() - side / 2, rect.center().y() - side / 2, side, side};
}

} // namespace

std::optional<QIcon> appIcon(const IconApp &app, Platform::DesktopEntries &entries)
{
    if (app.bundle.isEmpty())
        return std::nullopt;
    auto &icons = foundIcons();
    if (const auto found = icons.constFind(app.bundle); found != icons.constEnd())
        return *found;
    // The id is only ever a key for the lookup, never part of a path.
    const auto entry = entries.find(app.bundle);
    if (!entry)
        return std::nullopt;
    const QIcon icon = entryIcon(entry->icon);
    if (icon.isNull())
        return std::nullopt;
    icons.insert(app.bundle, icon);
    return icon;
}

void paintAppTile(QPainter &painter, const QRectF &rect, const IconApp &app)
{
    const QRectF square = centredSquare(rect);
    const qreal size = square.width();
    if (size <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(adaptiveColor(app.dark, app.light));
    painter.drawRoundedRect(square, size * 0.24, size * 0.24);
    // The first character as the reader sees it (a whole emoji or accented letter), unchanged.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, app.name);
    const qsizetype end = graphemes.toNextBoundary();
    if (end > 0) {
        painter.setPen(Qt::white);
        painter.setFont(Fonts::sized(size / 2, QFont::DemiBold));
        painter.drawText(square, Qt::AlignCenter, app.name.left(end));
    }
    painter.restore();
}

void paintAppIcon(QPainter &painter, const QRectF &rect, const IconApp &app, Platform::DesktopEntries &entries)
{
    const auto icon = appIcon(app, entries);
    if (!icon) {
        paintAppTile(painter, rect, app);
        return;
    }
    const QRectF square = centredSquare(rect);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int side = int(std::ceil(square.width()));
    const QPixmap pm = icon->pixmap(QSize(side, side), dpr);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the square, as the icon of an application is.
    painter.drawPixmap(square, pm, QRectF(pm.rect()));
    painter.restore();
}

AppIcon::AppIcon(const IconApp &app, double size, Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_app(app), m_size(size), m_entries(entries)
{
    setFixedSize(sizeHint());
    hideFromAccessibility(this);
}

void AppIcon::setApp(const IconApp &app)
{
    m_app = app;
    update();
}

QSize AppIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF frame((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    paintAppIcon(p, frame, m_app, m_entries);
}

} // namespace Plenwick
