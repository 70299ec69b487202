/*
 * Keeps the current look in one process-wide flag and resolves each two-valued colour against it
 * on every call. setDark() stores the flag first and then emits the notifier's signal, so a slot
 * that asks for a colour already gets the new look's value. primary(), and with it secondary() and
 * hairline(), comes from the application's QPalette instead, so the flag alone does not change
 * those three.
 */
#include "app/look/Palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace Plenwick {

namespace {
bool g_dark = false;
} // namespace

namespace Look {

bool isDark() { return g_dark; }

void setDark(bool dark)
{
    if (g_dark == dark)
        return;
    g_dark = dark;
    emit notifier().changed(dark);
}

Notifier &notifier()
{
    // Built on the first call; every later call returns the same object, so all connections meet
    // on one sender.
    static Notifier n;
    return n;
}

} // namespace Look

QColor adaptiveColor(bool darkLook, quint32 dark, quint32 light)
{
    // Unpacks 0xRRGGBB by shifts: 0x5DB2E4 gives red 93, green 178 and blue 228. Bits above the
    // low 24 are dropped, so an alpha cannot be passed in.
    const quint32 v = darkLook ? dark : light;
    return QColor::fromRgb(int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

QColor adaptiveColor(quint32 dark, quint32 light) { return adaptiveColor(Look::isDark(), dark, light); }

QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

namespace Palette {

QColor accent() { return adaptiveColor(0x5DB2E4, 0x0B5C8F); }
QColor onAccent() { return adaptiveColor(0x1B2126, 0xFFFFFF); }
QColor accentDeep() { return adaptiveColor(0x2474A8, 0x0B5C8F); }
QColor surface() { return adaptiveColor(0x1B2126, 0xFFFFFF); }
QColor surfaceRaised() { return adaptiveColor(0x252D34, 0xF3F6F8); }
QColor danger() { return adaptiveColor(0xFF6B57, 0xD0402B); }
QColor muted() { return adaptiveColor(0x8CA0B2, 0x7C8FA0); }
QColor link() { return adaptiveColor(0xA79DFF, 0x4A3FD0); }
QColor glowYellow() { return adaptiveColor(0xFFD27A, 0xFFD27A); }
QColor glowOrange() { return adaptiveColor(0xFF9A62, 0xFF9A62); }
QColor glowPink() { return adaptiveColor(0xF778B4, 0xF778B4); }
QColor ink() { return adaptiveColor(0x1A1030, 0x1A1030); }
QColor artViolet() { return adaptiveColor(0x5A4DD6, 0x6D5FF0); }
QColor artIndigo() { return adaptiveColor(0x2B2296, 0x3A2FC4); }
QColor artBlue() { return adaptiveColor(0x1D4F73, 0x2A6F9F); }
QColor nowCard() { return adaptiveColor(0x000000, 0x0B5C8F); }
QColor blockFill() { return adaptiveColor(0x1F3A4D, 0xE2EFF8); }
QColor nowMarker() { return adaptiveColor(0xC93A26, 0xC93A26); }
QColor primary() { return QGuiApplication::palette().color(QPalette::WindowText); }
QColor secondary() { return withOpacity(primary(), 0.55); }
QColor hairline() { return withOpacity(primary(), 0.12); }

} // namespace Palette

} // namespace Plenwick
