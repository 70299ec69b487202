#pragma once

#include <QColor>
#include <QObject>

namespace Plenwick {

// The application's light or dark look. The shell sets it (from the "look" setting or the
// system); every colour below is resolved from it at the moment it is asked for, so nothing
// caches a colour across a change of look.
namespace Look {
bool isDark();
void setDark(bool dark);
// Makes the whole application light or dark: the Fusion style (with check boxes of its own) and a
// light or dark palette whose highlight is the accent, then setDark().
void apply(bool dark);

class Notifier : public QObject {
    Q_OBJECT
signals:
    // After setDark() changed the look.
    void changed(bool dark);
};
Notifier &notifier();
} // namespace Look

// The 0xRRGGBB value of the current look as an opaque sRGB colour.
QColor adaptiveColor(quint32 dark, quint32 light);
QColor adaptiveColor(bool darkLook, quint32 dark, quint32 light);

// The named colours of the application, each with a dark and a light value.
namespace Palette {
QColor accent();
// Text and marks drawn on the accent fill: the dark background in the dark look (the light accent
// would leave white text at about 2.3:1), white in the light one.
QColor onAccent();
QColor accentDeep();
QColor surface();
QColor surfaceRaised();
QColor danger();
QColor muted();
QColor link();
QColor glowYellow();
QColor glowOrange();
QColor glowPink();
QColor ink();
QColor artViolet();
QColor artIndigo();
QColor artBlue();
QColor nowCard();
QColor blockFill();
QColor nowMarker();
// The look's text colour at 0.12: faint lines and tracks.
QColor hairline();
// The look's own text colours (the QPalette's), for views that mix them with the above.
QColor primary();
QColor secondary();
} // namespace Palette

// c with its alpha multiplied by opacity.
QColor withOpacity(QColor c, double opacity);

} // namespace Plenwick
