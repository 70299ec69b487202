/*
 * Sends each text to syslog as one notice, turning newlines into spaces first so that it stays a
 * single line.
 */
#include "platform/Log.h"

#include <syslog.h>

namespace Platform {

Log &Log::system()
{
    static SystemLog log;
    return log;
}

void SystemLog::line(const QString &text)
{
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray utf8 = flat.toUtf8();
    openlog("plenwick", LOG_PID, LOG_USER);
    syslog(LOG_NOTICE, "%s", utf8.constData());
}

} // namespace Platform
