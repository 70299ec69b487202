#pragma once

#include "platform/WebAuth.h"

#include <functional>

namespace Platform {

// Web sign-in in the user's browser. The sign-in page ends by opening a callback URL, which the
// desktop hands to this application (a second start forwards it over the session bus); the app
// passes it to complete(). The waiting has no time limit: the user cancels from the app.
class BrowserSignIn final : public WebAuthenticator {
public:
    using Opener = std::function<bool(const QUrl &)>;
    // opener opens an address in the browser; QDesktopServices::openUrl when empty.
    explicit BrowserSignIn(Opener opener = {});

    void start(const QUrl &url, const QString &callbackScheme, Completion completion) override;
    bool complete(const QUrl &callback) override;
    void cancel() override;
    bool isPending() const override;

private:
    void finish(std::optional<QUrl> url, WebAuthError error);
    Opener m_opener;
    QString m_scheme;
    Completion m_completion;
};

} // namespace Platform
