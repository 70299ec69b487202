#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

// What an application icon is drawn from.
struct IconApp {
    QString name;
    QString bundle; // the desktop-file id; only ever a key for the desktop-entry lookup
    quint32 light = 0;
    quint32 dark = 0;
};

// The installed application's icon (from its desktop entry: a theme name or an absolute path),
// or absent. Found icons are kept for the life of the process; misses are looked up again.
std::optional<QIcon> appIcon(const IconApp &app, Platform::DesktopEntries &entries);
// The icon, or the fallback tile (the app's colour, its name's first character in white),
// in the square centred in rect.
void paintAppIcon(QPainter &painter, const QRectF &rect, const IconApp &app, Platform::DesktopEntries &entries);
// The fallback tile alone.
void paintAppTile(QPainter &painter, const QRectF &rect, const IconApp &app);

// A square of `size` showing the application's icon. Hidden from accessibility.
class AppIcon : public QWidget {
    Q_OBJECT
public:
    AppIcon(const IconApp &app, double size, Platform::DesktopEntries &entries, QWidget *parent = nullptr);
    void setApp(const IconApp &app);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconApp m_app;
    double m_size;
    Platform::DesktopEntries &m_entries;
};

} // namespace Plenwick
