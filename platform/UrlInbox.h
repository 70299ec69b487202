#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace Platform {

// The application's callback scheme.
inline constexpr const char *callbackScheme = "wrenfold";
inline constexpr const char *callbackHost = "auth-callback";

// The text as a sign-in callback URL ("wrenfold://auth-callback..."), or absent.
// The text comes from outside the application and is checked strictly.
std::optional<QUrl> readCallbackUrl(const QString &text);

// Callback URLs that the system or a second start of the application hands over.
// Only URLs that readCallbackUrl() accepts are delivered, on the main thread.
class UrlInbox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void urlReceived(const QUrl &url);
    // The application was started again without a URL: bring its window to the front.
    void activationRequested();
};

} // namespace Platform
