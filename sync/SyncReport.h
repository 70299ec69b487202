#pragma once

#include <QStringList>

namespace Sync {

// What one sync round did.
struct SyncReport {
    int pushed = 0;          // rows the server holds in the merged state after a push step
    int conflicts = 0;       // insert/update calls the server refused
    QStringList errors;      // "<table>: <text>" or "<table>/<id>: <text>", in order of failure
    bool pullFailed = false; // the pull of some table failed

    bool operator==(const SyncReport &) const = default;
};

} // namespace Sync
