#include "app/state/SystemServices.h"

#include <QtGlobal>

#include <optional>

namespace Plenwick {

namespace {
std::optional<Platform::Services> &slot()
{
    static std::optional<Platform::Services> services;
    return services;
}
} // namespace

void setSystemServices(const Platform::Services &services)
{
    slot().emplace(services);
}

const Platform::Services &systemServices()
{
    if (!slot())
        qFatal("The platform services were used before the application set them");
    return *slot();
}

} // namespace Plenwick
