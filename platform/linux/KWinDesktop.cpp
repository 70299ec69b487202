/*
 * Has KWin run a script that calls back over the session bus, and hands what it reports to
 * HelperDesktop's window list. The constructor claims a bus name, writes the script to a file and
 * starts load(), which goes through unloadScript, loadScript and start by asynchronous calls. The
 * script's reports then set the windows and the focus, and its open question NextCloses() is
 * answered once there are windows to close or 20 seconds have passed. When KWin's owner on the bus
 * changes, forget() drops the old exchange and load() begins again if there is a new owner.
 */
#include "platform/linux/KWinDesktop.h"

#include "platform/ApplicationId.h"
#include "platform/linux/DesktopChoice.h"
#include "platform/linux/ReportedWindows.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

namespace Platform {

namespace {

const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
// Where the script reports; the same names stand in the script.
const QString ownService = QStringLiteral("app.plenwick.Plenwick.KWin");
const QString ownPath = QStringLiteral("/app/plenwick/Plenwick/KWin");

constexpr int callTimeoutMs = 5000;
// The script waits 25 seconds for an answer to its question for windows to close; it gets one before.
constexpr int pollAnswerMs = 20000;
// A script that KWin took but that has not reported by then does not run.
constexpr int firstReportMs = 5000;
constexpr int unloadTimeoutMs = 1000;
// How long, in steps, KWin may take from holding its name to answering for its scripting.
constexpr int scriptingWaitMs = 250;
// 40 waits of 250 ms give KWin about ten seconds; the 41st early answer sets the state to Absent.
constexpr int scriptingWaitTries = 40;

// A window without an id is left out, since closing goes by the id alone; for the focus it means
// none.
std::optional<ReportedWindow> windowOf(const QVariantMap &window)
{
    const QString id = window.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return std::nullopt;
    return ReportedWindow{id, KWinDesktop::windowFacts(window)};
}

// The object the script calls. Every call must come from the connection that holds KWin's name.
class KWinReports final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.plenwick.Plenwick.KWin")
public:
    explicit KWinReports(QObject *parent) : QObject(parent) {}

    // These are called without a check for being set, so all three must be filled before the
    // object is registered on the bus.
    std::function<void(const QVariantList &)> windows;
    std::function<void(const QVariantMap &)> activated;
    // The question for windows to close, answered later with the message given.
    std::function<void(const QDBusMessage &)> poll;

public Q_SLOTS:
    // The slots' names are the D-Bus method names the script calls, and Q_SCRIPTABLE is what
    // exports them under ExportScriptableSlots.
    Q_SCRIPTABLE void Windows(const QVariantList &list)
    {
        if (fromKWin())
            windows(list);
    }
    Q_SCRIPTABLE void Activated(const QVariantMap &window)
    {
        if (fromKWin())
            activated(window);
    }
    Q_SCRIPTABLE QStringList NextCloses()
    {
        // The delayed reply keeps the empty list below from being sent; answer() replies to the
        // stored message later. After a refusal the error takes the list's place.
        if (fromKWin()) {
            setDelayedReply(true);
            poll(message());
        }
        return {};
    }

private:
    bool fromKWin()
    {
        // Asked anew on each call, so that a restarted KWin is recognised. Both sides are unique
        // connection names, such as ":1.42", and the bus itself fills in the sender's.
        const QDBusConnectionInterface *bus = connection().interface();
        if (bus) {
            const QDBusReply<QString> owner = bus->serviceOwner(kwinService);
            if (owner.isValid() && owner.value() == message().service())
                return true;
        }
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin reports windows here."));
        return false;
    }
};

} // namespace

struct KWinDesktop::Impl {
    QDBusConnection bus = QDBusConnection::sessionBus();
    KWinReports *reports = nullptr;
    bool registered = false;
    QString scriptFile;
    // A script of this process may be loaded in KWin.
    bool loaded = false;
    // Each load counts; the answers of an older one are dropped.
    quint64 attempt = 0;
    int earlyTries = 0;
    QTimer firstReport;
    // Ids that found no question waiting. This list and polls are never both filled: whichever
    // comes second is matched with the first at once.
    QStringList toClose;
    struct Poll {
        quint64 key;
        QDBusMessage call;
    };
    QList<Poll> polls;
    quint64 pollCount = 0;
};

namespace {

// The script, written where only this user can reach it, for KWin to read.
QString writeScript()
{
    QFile source(QStringLiteral(":/platform/kwin/windows.js"));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = source.readAll();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString dir = runtime + QLatin1Char('/') + QLatin1String(applicationId);
    if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QString path = dir + QStringLiteral("/kwin-windows.js");
    // QSaveFile puts the file in place only on commit(), so KWin never reads half a script, and a
    // failed write leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return {};
    return path;
}

} // namespace

KWinDesktop::KWinDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot, QObject *parent)
    : HelperDesktop(entries, fallback, std::move(procRoot),
                    QStringLiteral("KDE did not run Plenwick's window script, so only X11 windows are counted."), parent),
      d(std::make_unique<Impl>())
{
    d->firstReport.setSingleShot(true);
    d->firstReport.setInterval(firstReportMs);
    connect(&d->firstReport, &QTimer::timeout, this, [this] { setState(State::Absent); });

    d->reports = new KWinReports(this);
    d->reports->windows = [this](const QVariantList &list) {
        QList<ReportedWindow> windows;
        for (const QVariant &item : list)
            if (const auto w = windowOf(reportedMap(item)))
                windows.append(*w);
        HelperDesktop::windows().setWindows(windows);
        reported();
    };
    d->reports->activated = [this](const QVariantMap &window) {
        HelperDesktop::windows().setFocus(windowOf(window));
        reported();
    };
    d->reports->poll = [this](const QDBusMessage &call) {
        reported();
        if (!d->toClose.isEmpty()) {
            answer(call, std::exchange(d->toClose, {}));
            return;
        }
        const quint64 key = ++d->pollCount;
        d->polls.append(Impl::Poll{key, call});
        // If the question has been answered or forgotten meanwhile, no poll has this key and the
        // timer does nothing. Otherwise the empty list ends the script's wait five seconds before
        // its limit.
        QTimer::singleShot(pollAnswerMs, this, [this, key] {
            for (qsizetype i = 0; i < d->polls.size(); ++i) {
                if (d->polls.at(i).key == key) {
                    answer(d->polls.takeAt(i).call, {});
                    return;
                }
            }
        });
    };

    if (!d->bus.isConnected() || !d->bus.interface()) {
        setState(State::Absent);
        return;
    }
    // The service comes first, so that the script finds it from its first report on.
    if (!d->bus.registerObject(ownPath, d->reports, QDBusConnection::ExportScriptableSlots)) {
        setState(State::Absent);
        return;
    }
    // Without queueing, a second process is refused at once instead of getting the name later; the
    // object exported above is then withdrawn.
    const auto claim = d->bus.interface()->registerService(ownService, QDBusConnectionInterface::DontQueueService,
                                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!claim.isValid() || claim.value() != QDBusConnectionInterface::ServiceRegistered) {
        d->bus.unregisterObject(ownPath);
        setState(State::Absent);
        return;
    }
    d->registered = true;
    d->scriptFile = writeScript();
    if (d->scriptFile.isEmpty()) {
        setState(State::Absent);
        return;
    }
    // KWin starting later, or again after a crash, knows nothing of the script.
    auto *watcher = new QDBusServiceWatcher(kwinService, d->bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                // forget() comes before load(), so that answers still due from the old KWin cannot
                // act on the new attempt. The script went with that KWin, so nothing counts as
                // loaded.
                forget();
                d->loaded = false;
                d->earlyTries = 0;
                if (!owner.isEmpty())
                    load();
            });
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { unload(); });
    load();
}

KWinDesktop::~KWinDesktop()
{
    unload();
}

QString KWinDesktop::scriptName()
{
    return QLatin1String(applicationId) + QStringLiteral(".windows");
}

WindowFacts KWinDesktop::windowFacts(const QVariantMap &window)
{
    const auto text = [&window](const char *key) { return window.value(QLatin1String(key)).toString().trimmed(); };
    WindowFacts facts;
    // KWin's desktop file name is the Wayland app id, or what an X11 window states for itself.
    facts.appId = text("desktopFileName");
    // The suffix has eight characters: "editor.desktop" becomes "editor".
    if (facts.appId.endsWith(QLatin1String(".desktop")))
        facts.appId.chop(8);
    facts.windowClass = text("resourceClass");
    facts.windowInstance = text("resourceName");
    facts.pid = reportedPid(window.value(QStringLiteral("pid")));
    return facts;
}

// The ids can travel only as the reply to a question of the script. The oldest waiting question
// takes them all; without one they stay in toClose for the next.
void KWinDesktop::closeWindows(const QStringList &ids)
{
    for (const QString &id : ids)
        if (!d->toClose.contains(id))
            d->toClose.append(id);
    if (!d->polls.isEmpty())
        answer(d->polls.takeFirst().call, std::exchange(d->toClose, {}));
}

void KWinDesktop::load()
{
    // Counted up on every call, retries included, so that callbacks of an earlier chain see
    // another number and stop.
    const quint64 attempt = ++d->attempt;
    // A script left by an earlier run of Plenwick goes first; loading under a taken name fails.
    call(QStringLiteral("unloadScript"), {scriptName()}, [this, attempt](const QDBusMessage &reply) {
        if (attempt != d->attempt)
            return;
        const QString error = reply.errorName();
        // Without KWin on the bus yet, the load waits for it to come.
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return;
        // KWin takes its name before its scripting is there.
        if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
            || error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            if (++d->earlyTries > scriptingWaitTries) {
                setState(State::Absent);
                return;
            }
            // The retry starts over from unloadScript, unless KWin's owner changed during the
            // wait.
            QTimer::singleShot(scriptingWaitMs, this, [this, attempt] {
                if (attempt == d->attempt)
                    load();
            });
            return;
        }
        call(QStringLiteral("loadScript"), {d->scriptFile, scriptName()}, [this, attempt](const QDBusMessage &reply) {
            if (attempt != d->attempt)
                return;
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
                || reply.arguments().constFirst().toInt() < 0) {
                setState(State::Absent);
                return;
            }
            // Set before start is answered, so that unload() also removes a script that was loaded
            // but did not start.
            d->loaded = true;
            call(QStringLiteral("start"), {}, [this, attempt](const QDBusMessage &reply) {
                if (attempt != d->attempt)
                    return;
                // The script may report before this answer arrives. Starting the timer then could
                // mark a reporting script absent five seconds later.
                if (reply.type() != QDBusMessage::ReplyMessage)
                    setState(State::Absent);
                else if (!isReporting())
                    d->firstReport.start();
            });
        });
    });
}

// done also runs when the call fails or times out, with an error message as the reply, so it must
// check that itself. The watcher is a child of this object, so done does not run once the object
// is gone.
void KWinDesktop::call(const QString &method, const QVariantList &arguments,
                       std::function<void(const QDBusMessage &)> done)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface, method);
    m.setArguments(arguments);
    m.setAutoStartService(false);
    auto *w = new QDBusPendingCallWatcher(d->bus.asyncCall(m, callTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        done(w->reply());
    });
}

void KWinDesktop::answer(const QDBusMessage &poll, const QStringList &ids)
{
    // Wrapped in a QVariant, the list is the reply's single argument; an empty one names nothing
    // to close.
    d->bus.send(poll.createReply(QVariant::fromValue(ids)));
}

// Accepted questions come through here as well as reports, so a script with no window to tell of
// still counts as running. A late first report also ends the Absent state set by the timer.
void KWinDesktop::reported()
{
    d->firstReport.stop();
    setState(State::Reporting);
}

void KWinDesktop::forget()
{
    // Makes answers still on their way, and a waiting retry, out of date. The open questions are
    // dropped unanswered, as the connection that asked them is gone.
    ++d->attempt;
    d->firstReport.stop();
    d->polls.clear();
    d->toClose.clear();
    setState(State::Waiting);
}

// The script is unloaded before the name it reports to and its file are taken away; the blocking
// call keeps that order, for at most a second. Each mark is cleared as it is used, so the
// destructor's call after the one at quit does nothing.
void KWinDesktop::unload()
{
    if (d->loaded) {
        d->loaded = false;
        QDBusMessage m = QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface,
                                                        QStringLiteral("unloadScript"));
        m << scriptName();
        m.setAutoStartService(false);
        d->bus.call(m, QDBus::Block, unloadTimeoutMs);
    }
    if (d->registered) {
        d->registered = false;
        d->bus.unregisterObject(ownPath);
        if (d->bus.interface())
            d->bus.interface()->unregisterService(ownService);
    }
    if (!d->scriptFile.isEmpty())
        QFile::remove(std::exchange(d->scriptFile, {}));
}

} // namespace Platform

#include "KWinDesktop.moc"
