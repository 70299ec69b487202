#include "platform/Files.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {
QString &rootOverride()
{
    static QString path;
    return path;
}
} // namespace

QString AppSupport::root()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString AppSupport::file(const QString &relativeName)
{
    return QDir(root()).filePath(relativeName);
}

void AppSupport::setRoot(const QString &path)
{
    rootOverride() = path;
}

std::optional<QString> writeWholeFile(const QString &path, const QByteArray &contents, FileMode mode)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("The folder %1 could not be created.").arg(info.absolutePath());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (mode == FileMode::OwnerOnly
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return file.errorString();
    }
    if (file.write(contents) != contents.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QString setAsideName(const QString &fileName, qint64 unixSeconds, int attempt)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    QString name = stem + QStringLiteral(".unreadable-") + QString::number(unixSeconds);
    if (attempt > 0)
        name += QLatin1Char('-') + QString::number(attempt);
    return name + QStringLiteral(".json");
}

SetAsideResult setAside(const QString &path, const Clock &clock)
{
    const QFileInfo info(path);
    const qint64 seconds = clock.now().toSecsSinceEpoch();
    const QByteArray from = QFile::encodeName(path);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QString target = info.dir().filePath(setAsideName(info.fileName(), seconds, attempt));
        const QByteArray to = QFile::encodeName(target);
        // A hard link followed by unlink never replaces an existing name, unlike rename(2).
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return {target, std::nullopt};
        }
        if (errno == EEXIST)
            continue;
        if (errno == EPERM || errno == EXDEV || errno == ENOTSUP || errno == EMLINK) {
            // No hard links on this file system: renameat2 with RENAME_NOREPLACE does the same.
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
                return {target, std::nullopt};
            if (errno == EEXIST)
                continue;
        }
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(errno))};
    }
    return {std::nullopt, QStringLiteral("No free name to set the file aside under.")};
}

} // namespace Platform
