#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace Platform {

enum class WebAuthError {
    None,
    Cancelled, // the user cancelled, or a newer sign-in replaced this one
    Failed, // the browser could not be opened
};

// A web sign-in: the address opens in the user's browser, and the sign-in completes
// when a URL with the callback scheme comes back to the application.
class WebAuthenticator {
public:
    // Called once per start(), on the main thread: with the callback URL, or with an error.
    using Completion = std::function<void(std::optional<QUrl> callback, WebAuthError error)>;

    virtual ~WebAuthenticator() = default;
    // Starts a sign-in at url. A sign-in still pending is cancelled first.
    virtual void start(const QUrl &url, const QString &callbackScheme, Completion completion) = 0;
    // Hands a URL that reached the application to the pending sign-in. True when it was taken:
    // a sign-in is pending and the URL has its callback scheme.
    virtual bool complete(const QUrl &callback) = 0;
    // The user gave up waiting: the pending sign-in completes as Cancelled. Nothing when none is pending.
    virtual void cancel() = 0;
    virtual bool isPending() const = 0;
};

} // namespace Platform
