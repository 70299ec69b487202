#pragma once

#include "sync/Result.h"
#include "sync/Rows.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QStringList>

#include <optional>

namespace Sync {

// The engine's view of the server. Every operation may fail with a Failure
// whose text is shown to the user; a failed call's effect is unknown.
// An absent insert/update result means the server refused the write.
class Remote {
public:
    virtual ~Remote() = default;

    // The server's current copies of those rows that exist; order free.
    virtual QCoro::Task<Result<QList<RemoteRow>>> fetch(QString table, QStringList ids) = 0;
    // The row as stored, with its new version; absent when a row with that id exists.
    virtual QCoro::Task<Result<std::optional<RemoteRow>>> insert(QString table, RemoteRow row) = 0;
    // Applied only when the server's row still has expectedVersion; absent when nothing matched.
    virtual QCoro::Task<Result<std::optional<RemoteRow>>> update(QString table, RemoteRow row,
                                                                 qint64 expectedVersion) = 0;
    // Every row of the table that the server returns for this user.
    virtual QCoro::Task<Result<QList<RemoteRow>>> all(QString table) = 0;
};

} // namespace Sync
