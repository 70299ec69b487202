#pragma once

// Shared by the request code of the account package only.

#include "account/AccountError.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace Account::detail {

// The transport failure for a reply that ended without any HTTP response, in wording that never
// quotes the address (a link's address carries its one-time token).
TransportError transportError(QNetworkReply::NetworkError error, bool cancelledByUs);

// Holds a running reply to a size and a deadline (Supabase::largestReply, deadlineMs): past
// either it is aborted, and `exceeded` says which. Made as the reply is sent; lives with it.
class ReplyLimits {
public:
    ReplyLimits(QNetworkReply *reply, qint64 largestBody, int deadlineMs);
    // The failure to report instead of the aborted reply's own, once a limit was passed.
    const std::optional<TransportError> &exceeded() const { return *m_exceeded; }

private:
    std::shared_ptr<std::optional<TransportError>> m_exceeded = std::make_shared<std::optional<TransportError>>();
};

// Owns a reply until the request has ended; tolerates the reply going away with its manager.
class OwnedReply {
public:
    explicit OwnedReply(QNetworkReply *reply) : m_reply(reply) {}
    ~OwnedReply()
    {
        if (m_reply)
            m_reply->deleteLater();
    }
    OwnedReply(const OwnedReply &) = delete;
    OwnedReply &operator=(const OwnedReply &) = delete;

    QNetworkReply *get() const { return m_reply.data(); }
    QNetworkReply *operator->() const { return m_reply.data(); }
    // Whether the reply still exists (its network access manager may have been destroyed).
    explicit operator bool() const { return !m_reply.isNull(); }

private:
    QPointer<QNetworkReply> m_reply;
};

// Paging through all rows of a table, page after page of `pageSize`, in a way that a server which
// ignores limit or offset (full pages for ever, or the same rows again) cannot keep going: a full
// page that brings no row not seen before in this pull, or a full page at the ceiling, fails the
// pull. Real tables end far below it.
class Paging {
public:
    static constexpr int pageSize = 1000;
    static constexpr int mostPages = 1000;

    // Whether to ask for the next page after one with these row ids; throws AccountError "The
    // server sent more rows than expected." where the server will not stop.
    template <typename Ids>
    bool more(const Ids &ids)
    {
        ++m_pages;
        if (ids.size() < pageSize)
            return false;
        bool fresh = false;
        for (const QString &id : ids) {
            const qsizetype before = m_seen.size();
            m_seen.insert(id);
            fresh = fresh || m_seen.size() != before;
        }
        if (!fresh || m_pages >= mostPages)
            throw AccountError(QStringLiteral("The server sent more rows than expected."));
        return true;
    }

private:
    QSet<QString> m_seen;
    int m_pages = 0;
};

inline TransportError goneError()
{
    return TransportError(TransportError::Kind::Cancelled, QStringLiteral("The request was cancelled."));
}

} // namespace Account::detail
