#pragma once

#include "platform/WebAuth.h"

#include <functional>
#include <memory>

class QObject;

namespace Platform {

// Web sign-in in the user's browser. The sign-in page ends by opening a callback URL, which the
// desktop hands to this application (a second start forwards it over the session bus); the app
// passes it to complete(). The waiting has no time limit: the user cancels from the app. When no
// browser comes up the sign-in ends at once as Failed.
class BrowserSignIn final : public WebAuthenticator {
public:
    // Opens an address in the browser; false when that cannot even be tried. An opener that learns
    // only afterwards that no browser came up calls failed(), on the main thread.
    using Opener = std::function<bool(const QUrl &url, std::function<void()> failed)>;
    // opener opens an address in the browser; xdg-open when empty.
    explicit BrowserSignIn(Opener opener = {});
    ~BrowserSignIn() override;

    void start(const QUrl &url, const QString &callbackScheme, Completion completion) override;
    bool complete(const QUrl &callback) override;
    void cancel() override;
    bool isPending() const override;

private:
    void finish(std::optional<QUrl> url, WebAuthError error);
    Opener m_opener;
    QString m_scheme;
    Completion m_completion;
    // Which start() a late failure belongs to; a newer one is not ended by it.
    quint64 m_started = 0;
    // Lets a late failure find this object, or learn that it is gone.
    std::shared_ptr<BrowserSignIn *> m_self;
    // Owns the xdg-open runs still going.
    std::unique_ptr<QObject> m_runs;
};

} // namespace Platform
