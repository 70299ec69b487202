/*
 * Maps screens to their titles and back. The reverse lookup tries the listed screens through the
 * forward mapping, so titles are written only once.
 */
#include "app/state/Screen.h"

namespace Plenwick {

const QList<Screen> &allScreens()
{
    // A screen missing here can't be found by screenFromRaw(), even if it has a title.
    static const QList<Screen> screens{Screen::today,  Screen::planner,  Screen::screenTime, Screen::limits,
                                       Screen::habits, Screen::projects, Screen::reports};
    return screens;
}

QString rawValue(Screen screen)
{
    switch (screen) {
    case Screen::today:
        return QStringLiteral("Today");
    case Screen::planner:
        return QStringLiteral("Planner");
    case Screen::screenTime:
        return QStringLiteral("Screen time");
    case Screen::limits:
        return QStringLiteral("Limits and focus");
    case Screen::habits:
        return QStringLiteral("Habits");
    case Screen::projects:
        return QStringLiteral("Projects");
    case Screen::reports:
        return QStringLiteral("Reports");
    }
    // Reached only by a value outside the enumerators, which gets a null string.
    return {};
}

std::optional<Screen> screenFromRaw(const QString &text)
{
    for (Screen screen : allScreens()) {
        // Titles must stay distinct: with two alike, the earlier screen in the list would win.
        if (rawValue(screen) == text)
            return screen;
    }
    return std::nullopt;
}

} // namespace Plenwick
