#pragma once

#include "tracking/LimitSettings.h"
#include "tracking/UsageStore.h"

#include <QList>
#include <QLocale>
#include <QWidget>

class QPainter;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

// The applications a user may pick for a limit, focus or bedtime, sorted by name as a file
// browser sorts (case ignored, numbers by value, the locale's rules). The desktop entries are
// read afresh first, so an application installed a moment ago is offered. Entries marked
// NoDisplay are left out; applications the tracker has counted but that have no entry are added
// with their recorded name (an entry's own name wins); applications never closed are dropped.
QList<Tracking::LimitedApp> installedApps(Platform::DesktopEntries &entries,
                                          const QList<Tracking::AppRecord> &tracked, const QLocale &locale);

// Paints an application's icon in rect: its desktop entry's icon, or the "app.dashed" symbol when
// it has none or is not installed. Nothing is kept between calls.
void paintInstalledIcon(QPainter &painter, const QRectF &rect, const QString &id, Platform::DesktopEntries &entries);

// A square of `size` showing an application's icon, looked up by id at every paint.
// Hidden from accessibility: the row's name carries the meaning.
class InstalledIcon : public QWidget {
    Q_OBJECT
public:
    InstalledIcon(const QString &id, double size, Platform::DesktopEntries &entries, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    void setId(const QString &id);
    QSize sizeHint() const override;
    // Whether the desktop entry gives an icon now (else the symbol is drawn).
    bool found() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    double m_size;
    Platform::DesktopEntries &m_entries;
};

} // namespace Plenwick
