#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace Account {

// The signed-in session with the backend.
struct Session {
    QString accessToken;  // bearer token (a JSON Web Token)
    QString refreshToken; // for the refresh_token grant
    QDateTime expiresAt;  // when the access token stops being valid
    QString email;        // as the server reported it; empty when it sent none

    // The `sub` claim of the access token, read on every call; absent when the token is not three
    // dot-separated pieces, not base64, not JSON or without a text `sub`. Neither signature nor
    // expiry is examined. Not verified: reduce it to safe characters before it names a file or key.
    std::optional<QString> userId() const;

    // One compact JSON object with exactly the keys accessToken, refreshToken, expiresAt (seconds
    // since 2001-01-01 00:00:00 UTC, fractions allowed) and email.
    QByteArray toJson() const;
    // All four keys are required with their types; other keys are ignored.
    static std::optional<Session> fromJson(const QByteArray &json);

    friend bool operator==(const Session &, const Session &) = default;
};

// Seconds between 1970 and the 2001 reference instant of the application's own JSON.
inline constexpr qint64 referenceEpochOffset = 978307200;

} // namespace Account
