#pragma once

namespace Plenwick {

// Turns SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl+C) into a normal quit of the event loop,
// so everything connected to the application's aboutToQuit still runs. Call once, after the
// application object exists; returns false when the handlers could not be installed.
bool quitOnEndSignals();

} // namespace Plenwick
