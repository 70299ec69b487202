#include "platform/linux/BrowserSignIn.h"

#include <QDesktopServices>
#include <QTimer>

namespace Platform {

BrowserSignIn::BrowserSignIn(Opener opener) : m_opener(std::move(opener))
{
    if (!m_opener)
        m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

void BrowserSignIn::start(const QUrl &url, const QString &callbackScheme, Completion completion)
{
    cancel();
    m_scheme = callbackScheme;
    m_completion = std::move(completion);
    // Only a web page goes to the browser: any other scheme would start some other program.
    const QString scheme = url.scheme();
    const bool web = url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    if (!web || !m_opener(url)) {
        // Completion always comes after start() has returned, as it does for a sign-in that ends later.
        auto failed = std::move(m_completion);
        m_completion = nullptr;
        QTimer::singleShot(0, [failed] { failed(std::nullopt, WebAuthError::Failed); });
    }
}

bool BrowserSignIn::complete(const QUrl &callback)
{
    if (!m_completion || callback.scheme().compare(m_scheme, Qt::CaseInsensitive) != 0)
        return false;
    finish(callback, WebAuthError::None);
    return true;
}

void BrowserSignIn::cancel()
{
    if (m_completion)
        finish(std::nullopt, WebAuthError::Cancelled);
}

bool BrowserSignIn::isPending() const
{
    return bool(m_completion);
}

void BrowserSignIn::finish(std::optional<QUrl> url, WebAuthError error)
{
    // Cleared before the call, so that the completion may start another sign-in.
    auto done = std::move(m_completion);
    m_completion = nullptr;
    done(std::move(url), error);
}

} // namespace Platform
