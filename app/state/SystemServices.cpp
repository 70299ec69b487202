#include "app/state/SystemServices.h"

#include "platform/linux/LinuxServices.h"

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
    // Not set: this system's own services (they need the application object to exist).
    if (!slot())
        slot().emplace(Platform::linuxServices());
    return *slot();
}

} // namespace Plenwick
