#pragma once

#include "platform/Services.h"

namespace Plenwick {

// The platform services that the process-wide tracker and limits engine are made from.
// The application sets them once at launch, before either is first used; when nothing was set,
// the Linux services are used.
void setSystemServices(const Platform::Services &services);
const Platform::Services &systemServices();

} // namespace Plenwick
