#pragma once

#include "account/Supabase.h"

#include "sync/Remote.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace Account {

// The sync engine's remote over the REST interface, for the tables of the synced-table catalogue.
// Server rows carry the table's columns (its catalogue fields and deleted_at) plus id, user_id,
// row_version and field_clocks; nothing else travels as row data in either direction.
class SupabaseRemote final : public Sync::Remote {
public:
    // Yields the access token to send; asked anew before every request (each batch, each page).
    // It may throw a Failure (for instance "You're signed out."), which fails that operation.
    // Pass a plain callable that returns the task of a coroutine, not a coroutine lambda.
    using Token = std::function<QCoro::Task<QString>()>;
    // Asked when the server refused a token (401), with that token: yields the token to send the
    // request once more with, or throws the failure that stands for the refusal. Without it a
    // refusal fails the request as any other error does.
    using Renew = std::function<QCoro::Task<QString>(QString refused)>;

    SupabaseRemote(Supabase server, Token token, Renew renew = {});

    const Supabase &server() const { return m_server; }

    QCoro::Task<Sync::Result<QList<Sync::RemoteRow>>> fetch(QString table, QStringList ids) override;
    // Absent when a row with that id exists already (the server's unique-key violation, 23505).
    QCoro::Task<Sync::Result<std::optional<Sync::RemoteRow>>> insert(QString table, Sync::RemoteRow row) override;
    // Absent when no row matched: the version moved on, the row is gone or is another user's.
    QCoro::Task<Sync::Result<std::optional<Sync::RemoteRow>>> update(QString table, Sync::RemoteRow row,
                                                                     qint64 expectedVersion) override;
    QCoro::Task<Sync::Result<QList<Sync::RemoteRow>>> all(QString table) override;

    // The table's columns; throws AccountError "<table> is not synced." for a table outside the catalogue.
    static QStringList columns(const QString &table);
    // The PostgREST filter for a list of ids: in.("a","b"), each quoted with \ and " escaped.
    static QString idFilter(const QStringList &ids);

    // A page of rows as the server sends it, keeping the given columns as row data: read the
    // quick way, or, where the quick reader declines, as a QJsonDocument, which also throws the
    // DecodingError or AccountError that names what it refuses.
    static QList<Sync::RemoteRow> decodeRows(const QByteArray &body, const QStringList &columns);
    // Its two readers on their own: the quick one (absent where it declines) and the other.
    static std::optional<QList<Sync::RemoteRow>> decodeRowsQuickly(const QByteArray &body, const QStringList &columns);
    static QList<Sync::RemoteRow> decodeRowsFromDocument(const QByteArray &body, const QStringList &columns);

private:
    Supabase m_server;
    Token m_token;
    Renew m_renew;
};

} // namespace Account
