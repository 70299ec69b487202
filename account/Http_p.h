#pragma once

// Shared by the request code of the account package only.

#include "account/AccountError.h"

#include <QNetworkReply>

namespace Account::detail {

inline constexpr int requestTimeoutMs = 60'000;

// The transport failure for a reply that ended without any HTTP response, in wording that never
// quotes the address (a link's address carries its one-time token).
TransportError transportError(QNetworkReply::NetworkError error, bool cancelledByUs);

struct LaterDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

} // namespace Account::detail
