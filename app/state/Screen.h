#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace Plenwick {

// The main window's screens; the raw value is the screen's title.
enum class Screen { today, planner, screenTime, limits, habits, projects, reports };

// Every screen, in sidebar order.
const QList<Screen> &allScreens();
QString rawValue(Screen screen);
// The screen whose title is exactly text (case and spaces count).
std::optional<Screen> screenFromRaw(const QString &text);

// A screen hashes as its title.
inline size_t qHash(Screen screen, size_t seed = 0) { return ::qHash(rawValue(screen), seed); }

} // namespace Plenwick
