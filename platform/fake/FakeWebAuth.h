#pragma once

#include "platform/WebAuth.h"

#include <QList>

namespace Platform {

// Records the sign-ins started; the test completes or cancels them by hand.
class FakeWebAuthenticator final : public WebAuthenticator {
public:
    void start(const QUrl &url, const QString &scheme, Completion completion) override
    {
        cancel();
        started.append(url);
        m_scheme = scheme;
        m_completion = std::move(completion);
    }
    bool complete(const QUrl &callback) override
    {
        if (!m_completion || callback.scheme().compare(m_scheme, Qt::CaseInsensitive) != 0)
            return false;
        finish(callback, WebAuthError::None);
        return true;
    }
    void cancel() override
    {
        if (m_completion)
            finish(std::nullopt, WebAuthError::Cancelled);
    }
    bool isPending() const override { return bool(m_completion); }
    // Ends the pending sign-in with a failure (the browser could not be opened).
    void fail()
    {
        if (m_completion)
            finish(std::nullopt, WebAuthError::Failed);
    }

    QList<QUrl> started;

private:
    void finish(std::optional<QUrl> url, WebAuthError error)
    {
        auto done = std::move(m_completion);
        m_completion = nullptr;
        done(std::move(url), error);
    }
    QString m_scheme;
    Completion m_completion;
};

} // namespace Platform
