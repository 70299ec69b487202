#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <optional>

namespace Platform {

class Clock;

// The application-support folder: the XDG data home (~/.local/share), under which the
// application's files live by their "Plenwick/..." names.
class AppSupport {
public:
    // The folder that "Plenwick/usage.json" and the like are relative to.
    static QString root();
    // root() joined with a relative name such as "Plenwick/limits.json".
    static QString file(const QString &relativeName);
    // Points root() somewhere else (tests use a temporary folder); an empty path restores the default.
    static void setRoot(const QString &path);
};

enum class FileMode { Default, OwnerOnly };

// Writes a whole file in one step: creates the missing folders (mode 0700, as folders an
// application makes for its data are private), writes a new file and replaces the old one
// atomically. A symbolic link at the path is written through to its target. The new file keeps
// the old one's mode; with OwnerOnly it is mode 0600 before any byte is written.
// Returns the error's description on failure; the old file is then untouched and no temporary
// is left behind. A process killed while committing may leave one, named
// "<file name>.saving-<six letters or digits>"; removeLeftovers() clears those.
std::optional<QString> writeWholeFile(const QString &path, const QByteArray &contents,
                                      FileMode mode = FileMode::Default);
// The same, with the contents given in pieces written one after another.
std::optional<QString> writeWholeFile(const QString &path, std::initializer_list<QByteArrayView> pieces,
                                      FileMode mode = FileMode::Default);

// Writes one file whole again and again (a record saved every minute), as writeWholeFile does,
// without writing again the bytes that stay the same. From its second write on it keeps a spare
// copy beside the file, "<file name>.spare", holding the content of the write before: only what
// differs from that is written into the spare, which is then on disk and changes places with the
// file in one step. So the file is at all times the whole old or the whole new content. A spare
// or a file changed by anyone else since is written whole; where the file system cannot swap two
// names, every write is a whole new file.
class FileRewriter {
public:
    // shared: how many leading bytes the content has in common with that of the previous write
    // (0 when not known).
    std::optional<QString> write(const QString &path, std::initializer_list<QByteArrayView> pieces, qsizetype shared,
                                 FileMode mode = FileMode::Default);

    // What tells a file that nobody else touched from one write to the next.
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // ns
        qint64 changed = 0;  // ns
        bool operator==(const Stamp &o) const;
    };

private:
    bool m_written = false;
    bool m_noExchange = false;
    QByteArray m_for;             // the file's name, its links followed
    std::optional<Stamp> m_file;  // the file as the last write left it
    std::optional<Stamp> m_spare; // the spare as the last write left it, when its content is known
    qsizetype m_shared = 0;       // of the last write's content with the one before
};

// Removes the temporaries that writeWholeFile(path, ...) left beside the file when a process
// ended mid-commit: regular files of exactly its temporary names, nothing else in the folder.
void removeLeftovers(const QString &path);

// A data file read whole.
struct DataFile {
    enum class State {
        Missing,    // nothing at the path: the silent case of a first start
        Read,       // a regular file, its bytes in `bytes`
        Unreadable, // something is there that cannot be read as a data file; `problem` says why
    };
    State state = State::Missing;
    QByteArray bytes;
    QString problem;
};

// What is at a path, looked at through symbolic links without opening anything (so a FIFO or a
// device never blocks): nothing, a regular file, or something else, which `problem` names.
struct PathKind {
    enum class State { Missing, RegularFile, Other };
    State state = State::Missing;
    QString problem;
};
PathKind lookAt(const QString &path);

// Reads the regular file at path (through symbolic links) without ever blocking: a FIFO, a
// device, a folder or a link that leads nowhere is Unreadable, and so is a file larger than
// largestDataFile(), which is never read into memory.
DataFile readDataFile(const QString &path);

// The largest data file read: far above ten years of screen time. Tests set a small one;
// 0 restores the default.
inline constexpr qint64 defaultLargestDataFile = qint64(256) * 1024 * 1024;
qint64 largestDataFile();
void setLargestDataFile(qint64 bytes);

// The name an unreadable file is set aside under: "limits.json" becomes
// "limits.unreadable-<unix seconds>.json"; with `attempt` > 0, "...-<attempt>.json". A name with
// another extension keeps it ("Plenwick.ini": "Plenwick.unreadable-<unix seconds>.ini"); one
// without gets ".json".
QString setAsideName(const QString &fileName, qint64 unixSeconds, int attempt = 0);

// Moves an unreadable file out of the way, never overwriting an earlier set-aside copy.
// Returns the new path, or the error's description.
struct SetAsideResult {
    std::optional<QString> path;
    std::optional<QString> error;
};
SetAsideResult setAside(const QString &path, const Clock &clock);

} // namespace Platform
