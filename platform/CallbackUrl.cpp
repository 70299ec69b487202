#include "platform/UrlInbox.h"

namespace Platform {

std::optional<QUrl> readCallbackUrl(const QString &text)
{
    // Anything longer than this is not a sign-in callback; keep odd input from growing without bound.
    constexpr qsizetype longest = 16 * 1024;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > longest)
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String(callbackScheme) || url.host() != QLatin1String(callbackHost))
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.port() != -1)
        return std::nullopt;
    return url;
}

} // namespace Platform
