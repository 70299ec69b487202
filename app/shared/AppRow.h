#pragma once

#include "app/state/ViewTypes.h"

#include <QWidget>

class QLabel;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

class AppIcon;
class TintLabel;

// One application with its minutes: icon, name, and the duration at the trailing edge in the
// secondary colour. A picture only: clicks pass through to whatever holds it.
class AppRow : public QWidget {
    Q_OBJECT
public:
    AppRow(const TrackedApp &app, double minutes, int iconSize, Platform::DesktopEntries &entries,
           QWidget *parent = nullptr);

    const TrackedApp &app() const { return m_app; }
    void setMinutes(double minutes);
    QString nameText() const;
    QString minutesText() const;

private:
    TrackedApp m_app;
    AppIcon *m_icon;
    QLabel *m_name;
    TintLabel *m_minutes;
};

} // namespace Plenwick
