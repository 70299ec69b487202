#pragma once

// Shared by the request code of the account package only.

#include "account/AccountError.h"

#include <QNetworkReply>
#include <QPointer>

namespace Account::detail {

inline constexpr int requestTimeoutMs = 60'000;

// The transport failure for a reply that ended without any HTTP response, in wording that never
// quotes the address (a link's address carries its one-time token).
TransportError transportError(QNetworkReply::NetworkError error, bool cancelledByUs);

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

inline TransportError goneError()
{
    return TransportError(TransportError::Kind::Cancelled, QStringLiteral("The request was cancelled."));
}

} // namespace Account::detail
