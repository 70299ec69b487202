#include "platform/linux/BrowserSignIn.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

namespace Platform {

namespace {

// xdg-open runs in the background of a shell that waits for it, so its exit status tells whether
// a browser came up (it exits non-zero when it finds none, or is missing). The address is a
// parameter of the shell, never part of its command. Ending the shell, when Plenwick quits, leaves
// xdg-open and the browser it started alone; both run in a session of their own, as a detached
// start would.
BrowserSignIn::Opener xdgOpen(QObject *runs)
{
    return [runs](const QUrl &url, std::function<void()> failed) {
        auto *run = new QProcess(runs);
        run->setProgram(QStringLiteral("/bin/sh"));
        run->setArguments({QStringLiteral("-c"), QStringLiteral("xdg-open \"$1\" & wait $!"), QStringLiteral("sh"),
                           url.toString(QUrl::FullyEncoded)});
        run->setStandardInputFile(QProcess::nullDevice());
        run->setStandardOutputFile(QProcess::nullDevice());
        run->setStandardErrorFile(QProcess::nullDevice());
        run->setChildProcessModifier([] { ::setsid(); });
        QObject::connect(run, &QProcess::finished, run, [run, failed](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0)
                failed();
            run->deleteLater();
        });
        QObject::connect(run, &QProcess::errorOccurred, run, [run, failed](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            failed();
            run->deleteLater();
        });
        run->start();
        return true;
    };
}

} // namespace

BrowserSignIn::BrowserSignIn(Opener opener)
    : m_opener(std::move(opener)), m_self(std::make_shared<BrowserSignIn *>(this)), m_runs(std::make_unique<QObject>())
{
    if (!m_opener)
        m_opener = xdgOpen(m_runs.get());
}

BrowserSignIn::~BrowserSignIn()
{
    *m_self = nullptr;
    // The waiting shells end quietly; what they started runs on.
    for (QProcess *run : m_runs->findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        QObject::disconnect(run, nullptr, nullptr, nullptr);
        if (run->state() != QProcess::NotRunning) {
            run->kill();
            run->waitForFinished(1000);
        }
    }
}

void BrowserSignIn::start(const QUrl &url, const QString &callbackScheme, Completion completion)
{
    cancel();
    m_scheme = callbackScheme;
    m_completion = std::move(completion);
    const quint64 started = ++m_started;
    // Only a web page goes to the browser: any other scheme would start some other program.
    const QString scheme = url.scheme();
    const bool web = url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    const std::weak_ptr<BrowserSignIn *> self = m_self;
    // Ends this sign-in, if it is still the pending one, after the caller has returned.
    const auto failedLater = [self, started] {
        QTimer::singleShot(0, [self, started] {
            const auto alive = self.lock();
            BrowserSignIn *signIn = alive ? *alive : nullptr;
            if (signIn && signIn->m_started == started && signIn->m_completion)
                signIn->finish(std::nullopt, WebAuthError::Failed);
        });
    };
    if (!web || !m_opener(url, failedLater)) {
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
