#pragma once

#include "platform/UrlInbox.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace Platform {

// The URL inbox on the D-Bus session bus: the running application owns the well-known name
// of its application id, and a second start hands its URLs to it there. The session bus
// belongs to the user, and every call's sender is checked to be this same user.
class DBusUrlInbox final : public UrlInbox {
    Q_OBJECT
public:
    explicit DBusUrlInbox(QObject *parent = nullptr);
    ~DBusUrlInbox() override;

    // The process-wide inbox.
    static DBusUrlInbox &instance();

    enum class Claim { Owned, TakenByAnother, NoBus };
    // Takes the well-known name and starts listening. Owned again on a second call.
    Claim claim();
    // Gives the name up (tests; the process keeps it otherwise).
    void release();

    // Checks the text and emits urlReceived(); false when it is not a callback URL.
    bool deliver(const QString &text);

    // The bus name and object path the inbox listens on.
    static QString serviceName();
    static QString objectPath();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// At start: hands the callback URLs among arguments (or, with none, a request to come to the
// front) to an instance that is already running. Returns the exit code when this process is
// done, or absent when it is the first instance; then the URLs are delivered by its own inbox
// once the event loop runs.
std::optional<int> handOffToRunningInstance(const QStringList &arguments);

} // namespace Platform
