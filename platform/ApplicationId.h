#pragma once

namespace Platform {

// This application's own identifier: its desktop-file id, the D-Bus name it owns and the
// keychain service of its items. A fixed text, never read from the running program.
inline constexpr const char *applicationId = "app.plenwick.Plenwick";

} // namespace Platform
