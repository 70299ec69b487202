#pragma once

#include "app/look/Palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

// Pictures of screens for people to look at: build/shots/<name>-<light|dark>.png.
namespace Shots {

inline QString folder()
{
    // Test binaries live in build/tests/<module>/.
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.cdUp();
    dir.mkpath(QStringLiteral("shots"));
    return dir.filePath(QStringLiteral("shots"));
}

inline QString lookName() { return Plenwick::Look::isDark() ? QStringLiteral("dark") : QStringLiteral("light"); }

// Lays the widget out at its size, paints it, saves it and returns the picture.
inline QImage take(QWidget &widget, const QString &name)
{
    widget.ensurePolished();
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage();
    image.save(folder() + QLatin1Char('/') + name + QLatin1Char('-') + lookName() + QStringLiteral(".png"));
    return image;
}

// Both looks, one after the other: body(dark) runs with the application in that look.
template <typename Body>
void inBothLooks(Body body)
{
    for (bool dark : {false, true}) {
        Plenwick::Look::apply(dark);
        QCoreApplication::processEvents();
        body(dark);
    }
    Plenwick::Look::apply(false);
}

} // namespace Shots
