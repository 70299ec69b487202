#include "platform/Files.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

qint64 &largestOverride()
{
    static qint64 bytes = 0;
    return bytes;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The temporaries of writeWholeFile: "<name>.saving-" and six letters or digits.
constexpr QLatin1StringView savingInfix(".saving-");
constexpr int savingSuffixLength = 6;

bool isLeftoverName(const QString &entry, const QString &fileName)
{
    const qsizetype prefix = fileName.size() + savingInfix.size();
    if (entry.size() != prefix + savingSuffixLength || !entry.startsWith(fileName)
        || QStringView(entry).mid(fileName.size(), savingInfix.size()) != savingInfix)
        return false;
    for (const QChar c : QStringView(entry).mid(prefix)) {
        if (!(c.unicode() < 128 && std::isalnum(c.unicode())))
            return false;
    }
    return true;
}

QByteArray temporaryName(const QByteArray &finalName)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = finalName + QByteArray(savingInfix.data(), savingInfix.size());
    for (int i = 0; i < savingSuffixLength; ++i)
        name.append(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

// Creates the missing folders of an absolute path, each 0700.
bool makeFolders(const QString &folder)
{
    QStringList missing;
    QString at = QDir::cleanPath(folder);
    struct stat st {};
    while (::stat(QFile::encodeName(at).constData(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return false;
        at = parent;
    }
    if (!S_ISDIR(st.st_mode))
        return false;
    for (const QString &dir : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(folder).isDir();
}

bool writeAll(int fd, QByteArrayView contents)
{
    const char *at = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// An open file that becomes the temporary "<final>.saving-XXXXXX": created unnamed where the
// file system allows it, so a process killed while writing leaves nothing behind.
struct Temporary {
    int fd = -1;
    bool unnamed = false;
    QByteArray name; // empty until the file has a name

    ~Temporary()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }

    bool open(const QByteArray &folder, const QByteArray &finalName, mode_t createMode)
    {
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
        if (fd >= 0) {
            unnamed = true;
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return false;
        return claimName(finalName, [&](const QByteArray &candidate) {
            fd = ::open(candidate.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, createMode);
            return fd >= 0;
        });
    }

    // Gives an unnamed file its temporary name.
    bool link(const QByteArray &finalName)
    {
        if (!unnamed)
            return true;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        return claimName(finalName, [&](const QByteArray &candidate) {
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0;
        });
    }

    // Makes a new file under a free temporary name with `make`, which fails with EEXIST on a
    // name already taken.
    template <typename Make>
    bool claimName(const QByteArray &finalName, Make make)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate = temporaryName(finalName);
            if (make(candidate)) {
                name = candidate;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    bool commit(const QByteArray &finalName)
    {
        const int closing = fd;
        fd = -1;
        if (::close(closing) != 0 && errno != EINTR)
            return false;
        if (::rename(name.constData(), finalName.constData()) != 0)
            return false;
        name.clear();
        return true;
    }
};

} // namespace

std::optional<QString> writeWholeFile(const QString &path, const QByteArray &contents, FileMode mode)
{
    return writeWholeFile(path, {QByteArrayView(contents)}, mode);
}

namespace {

// Where a whole file goes: its folders made, a link at the path followed to its target.
struct Target {
    QByteArray finalName;
    QByteArray folder;
    bool exists = false;
    struct stat existing {};
    mode_t mode = 0600; // of the new content
    bool setMode = false; // false: a new file takes the usual mode (the umask applies)
};

std::optional<QString> resolveTarget(const QString &path, FileMode mode, Target &out)
{
    const QFileInfo info(path);
    if (!makeFolders(info.absolutePath()))
        return QStringLiteral("The folder %1 could not be created.").arg(info.absolutePath());

    // Users link their data files on purpose: the link stays and its target is replaced.
    QFileInfo target(info.absoluteFilePath());
    if (target.isSymLink()) {
        int depth = 128;
        while (--depth && target.isSymLink())
            target.setFile(target.symLinkTarget());
        if (!depth)
            target.setFile(info.absoluteFilePath());
    }
    out.finalName = QFile::encodeName(target.absoluteFilePath());
    out.folder = QFile::encodeName(target.absolutePath());

    out.exists = ::stat(out.finalName.constData(), &out.existing) == 0;
    if (out.exists && S_ISDIR(out.existing.st_mode))
        return QStringLiteral("%1 is a folder.").arg(target.absoluteFilePath());
    if (out.exists && ::access(out.finalName.constData(), W_OK) != 0)
        return QStringLiteral("The file %1 is not writable.").arg(target.absoluteFilePath());

    // A new file gets the usual mode (the umask applies); a replaced one keeps its own.
    out.setMode = mode == FileMode::OwnerOnly || out.exists;
    out.mode = mode == FileMode::OwnerOnly ? 0600 : (out.existing.st_mode & 0777);
    return std::nullopt;
}

std::optional<QString> writeNewFile(const Target &target, std::initializer_list<QByteArrayView> pieces)
{
    Temporary file;
    if (!file.open(target.folder, target.finalName, target.setMode ? 0600 : 0666))
        return errnoText(errno);
    if (target.setMode && ::fchmod(file.fd, target.mode) != 0)
        return errnoText(errno);
    for (const QByteArrayView piece : pieces) {
        if (!writeAll(file.fd, piece))
            return errnoText(errno);
    }
    // On disk before it replaces the old file, so a power cut leaves one or the other whole.
    ::fdatasync(file.fd);
    if (!file.link(target.finalName) || !file.commit(target.finalName))
        return errnoText(errno);
    return std::nullopt;
}

} // namespace

std::optional<QString> writeWholeFile(const QString &path, std::initializer_list<QByteArrayView> pieces,
                                      FileMode mode)
{
    Target target;
    if (auto error = resolveTarget(path, mode, target))
        return error;
    return writeNewFile(target, pieces);
}

bool FileRewriter::Stamp::operator==(const Stamp &o) const
{
    return device == o.device && inode == o.inode && size == o.size && modified == o.modified && changed == o.changed;
}

namespace {

std::optional<FileRewriter::Stamp> stampOf(const struct stat &st)
{
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return FileRewriter::Stamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                               qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                               qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

std::optional<FileRewriter::Stamp> stampAt(const QByteArray &name)
{
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

bool writeAllAt(int fd, QByteArrayView contents, qint64 offset)
{
    const char *at = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, at, size_t(left), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += n;
        left -= n;
        offset += n;
    }
    return true;
}

} // namespace

std::optional<QString> FileRewriter::write(const QString &path, std::initializer_list<QByteArrayView> pieces,
                                           qsizetype shared, FileMode mode)
{
    Target target;
    if (auto error = resolveTarget(path, mode, target))
        return error;
    const bool sameFile = m_file && target.finalName == m_for && target.exists && stampOf(target.existing) == m_file;
    const qsizetype sharedBefore = m_shared;
    m_shared = shared;
    m_for = target.finalName;
    m_file.reset();
    const std::optional<Stamp> spareWas = m_spare;
    m_spare.reset();

    // The first write of a run, or where no spare can be kept: a new file as writeWholeFile writes it.
    const QByteArray spareName = target.finalName + ".spare";
    const auto wholeNewFile = [&]() -> std::optional<QString> {
        if (auto error = writeNewFile(target, pieces))
            return error;
        m_file = stampAt(target.finalName);
        return std::nullopt;
    };
    if (!m_written || !target.exists || m_noExchange) {
        m_written = true;
        return wholeNewFile();
    }

    // The spare holds the content of the write before last when nothing touched it or the file
    // since: only what differs from that is written.
    struct stat spareStat {};
    const bool spareThere = ::lstat(spareName.constData(), &spareStat) == 0;
    if (spareThere && !S_ISREG(spareStat.st_mode))
        return wholeNewFile(); // not ours: a link or a folder of that name is left alone
    const bool known = sameFile && spareWas && spareThere && stampOf(spareStat) == spareWas;
    qint64 from = known ? std::min(sharedBefore, shared) : 0;
    int fd = -1;
    if (known) {
        fd = ::open(spareName.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    } else {
        if (spareThere)
            ::unlink(spareName.constData());
        fd = ::open(spareName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        from = 0;
    }
    if (fd < 0)
        return wholeNewFile();
    bool done = false;
    const auto closing = qScopeGuard([&] {
        ::close(fd);
        if (!done)
            ::unlink(spareName.constData()); // part written: no use to anyone
    });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || ((st.st_mode & 0777) != target.mode && ::fchmod(fd, target.mode) != 0))
        return errnoText(errno);
    qint64 at = 0;
    for (const QByteArrayView piece : pieces) {
        const qint64 skip = std::clamp<qint64>(from - at, 0, piece.size());
        if (skip < piece.size() && !writeAllAt(fd, piece.sliced(skip), at + skip))
            return errnoText(errno);
        at += piece.size();
    }
    if (::ftruncate(fd, off_t(at)) != 0)
        return errnoText(errno);
    // On disk before it takes the file's place, so a power cut leaves one or the other whole.
    ::fdatasync(fd);
    if (::renameat2(AT_FDCWD, spareName.constData(), AT_FDCWD, target.finalName.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errnoText(errno);
        // A file system without the exchange: the spare simply replaces the file.
        m_noExchange = true;
        if (::rename(spareName.constData(), target.finalName.constData()) != 0)
            return errnoText(errno);
        done = true;
        m_file = stampAt(target.finalName);
        return std::nullopt;
    }
    done = true;
    m_file = stampAt(target.finalName);
    // The spare is now the file as it was: known when it was this writer's last content.
    if (sameFile)
        m_spare = stampAt(spareName);
    return std::nullopt;
}

void removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const QDir folder = info.absoluteDir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!isLeftoverName(entry, fileName))
            continue;
        const QByteArray name = QFile::encodeName(folder.filePath(entry));
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(name.constData());
    }
}

qint64 largestDataFile()
{
    return largestOverride() > 0 ? largestOverride() : defaultLargestDataFile;
}

void setLargestDataFile(qint64 bytes)
{
    largestOverride() = bytes;
}

namespace {

QString notRegularProblem(mode_t type)
{
    if (S_ISDIR(type))
        return QStringLiteral("a folder, not a file");
    return QStringLiteral("not a regular file");
}

} // namespace

PathKind lookAt(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const auto other = [](QString problem) { return PathKind{PathKind::State::Other, std::move(problem)}; };
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        struct stat link {};
        if ((error == ENOENT || error == ENOTDIR) && ::lstat(name.constData(), &link) != 0)
            return {};
        if (error == ENOENT)
            return other(QStringLiteral("a link to nothing"));
        return other(errnoText(error));
    }
    if (!S_ISREG(st.st_mode))
        return other(notRegularProblem(st.st_mode));
    return PathKind{PathKind::State::RegularFile, {}};
}

DataFile readDataFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const auto unreadable = [](QString problem) {
        return DataFile{DataFile::State::Unreadable, {}, std::move(problem)};
    };

    // Look before opening: a FIFO or a device is never opened at all.
    PathKind at = lookAt(path);
    if (at.state == PathKind::State::Missing)
        return {};
    if (at.state == PathKind::State::Other)
        return unreadable(std::move(at.problem));

    // Without blocking, in case something else took the name since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return unreadable(errnoText(errno));
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return unreadable(errnoText(errno));
    if (!S_ISREG(st.st_mode))
        return unreadable(notRegularProblem(st.st_mode));
    if (st.st_size > largestDataFile())
        return unreadable(QStringLiteral("larger than %1 bytes").arg(largestDataFile()));

    // Exactly the size the file had when opened; a file that grows meanwhile is not followed.
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return unreadable(errnoText(errno));
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return DataFile{DataFile::State::Read, std::move(bytes), {}};
}

QString setAsideName(const QString &fileName, qint64 unixSeconds, int attempt)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    QString name = stem + QStringLiteral(".unreadable-") + QString::number(unixSeconds);
    if (attempt > 0)
        name += QLatin1Char('-') + QString::number(attempt);
    return name + (dot > 0 ? fileName.mid(dot) : QStringLiteral(".json"));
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
