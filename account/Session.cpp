/*
 * Reads the user id out of the access token and converts a session to JSON bytes and back. toJson
 * and fromJson must agree on the key names and on the 2001 reference instant, or stored sessions
 * stop loading.
 */
#include "account/Session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace Account {

std::optional<QString> Session::userId() const
{
    const QStringList pieces = accessToken.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    // The token uses the URL alphabet of Base64 without padding, while the strict decoding below
    // runs with the standard alphabet. So the two differing characters are swapped and "=" is
    // added up to a multiple of four: 10 characters become 12.
    QString middle = pieces[1];
    middle.replace(u'-', u'+').replace(u'_', u'/');
    while (middle.size() % 4 != 0)
        middle += u'=';
    const auto decoded = QByteArray::fromBase64Encoding(middle.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue sub = doc.object().value(QStringLiteral("sub"));
    if (!sub.isString())
        return std::nullopt;
    return sub.toString();
}

QByteArray Session::toJson() const
{
    // An expiry of 1.5 seconds after the reference instant is 978307201500 ms; divided by 1000 and
    // less 978307200 it is written as 1.5.
    const double seconds = double(expiresAt.toMSecsSinceEpoch()) / 1000.0 - double(referenceEpochOffset);
    const QJsonObject object{
        {QStringLiteral("accessToken"), accessToken},
        {QStringLiteral("refreshToken"), refreshToken},
        {QStringLiteral("expiresAt"), seconds},
        {QStringLiteral("email"), email},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Session> Session::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue access = o.value(QStringLiteral("accessToken"));
    const QJsonValue refresh = o.value(QStringLiteral("refreshToken"));
    const QJsonValue expires = o.value(QStringLiteral("expiresAt"));
    const QJsonValue email = o.value(QStringLiteral("email"));
    if (!access.isString() || !refresh.isString() || !expires.isDouble() || !email.isString())
        return std::nullopt;
    const double seconds = expires.toDouble();
    // Far outside any real expiry; QDateTime could not hold it.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        return std::nullopt;
    // Rounds instead of truncating, because a fraction such as 0.001 has no exact double and could
    // otherwise lose a millisecond.
    const qint64 ms = qint64(std::llround((seconds + double(referenceEpochOffset)) * 1000.0));
    return Session{access.toString(), refresh.toString(),
                   QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()), email.toString()};
}

} // namespace Account
