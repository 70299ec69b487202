#include "platform/linux/XdgDesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace Platform {

namespace {

// Larger files are not desktop entries; skipping them keeps a stray file from costing much.
constexpr qint64 largestEntry = 256 * 1024;

QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar n = value.at(++i);
        switch (n.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        default: out.append(QLatin1Char('\\')).append(n); break;
        }
    }
    return out;
}

// The Name[...] keys to try, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeKeys(const QString &locale)
{
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0)
        rest.truncate(dot);
    QString lang = rest;
    QString country;
    if (const qsizetype us = rest.indexOf(QLatin1Char('_')); us >= 0) {
        lang = rest.left(us);
        country = rest.mid(us + 1);
    }
    QStringList keys;
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
        return keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    if (!country.isEmpty())
        keys << lang + QLatin1Char('_') + country;
    if (!modifier.isEmpty())
        keys << lang + QLatin1Char('@') + modifier;
    keys << lang;
    return keys;
}

bool isTrue(const QString &v)
{
    return v.trimmed() == QLatin1String("true");
}

} // namespace

XdgDesktopEntries::XdgDesktopEntries() : XdgDesktopEntries(environmentFolders(), environmentLocale()) {}

XdgDesktopEntries::XdgDesktopEntries(QStringList folders, QString locale)
    : m_folders(std::move(folders)), m_locale(std::move(locale))
{
}

QStringList XdgDesktopEntries::environmentFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QLatin1String("/.local/share");
    QStringList dirs{home};
    QString list = qEnvironmentVariable("XDG_DATA_DIRS");
    if (list.isEmpty())
        list = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &d : list.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            dirs << d;
    QStringList folders;
    for (const QString &d : dirs) {
        const QString f = QDir::cleanPath(d + QLatin1String("/applications"));
        if (!folders.contains(f))
            folders << f;
    }
    return folders;
}

QString XdgDesktopEntries::environmentLocale()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            return v;
    }
    return QStringLiteral("C");
}

std::optional<DesktopEntry> XdgDesktopEntries::parse(const QString &id, const QByteArray &text, const QString &locale)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(text);
    if (utf8.hasError())
        return std::nullopt;

    QHash<QString, QString> keys;
    bool inMain = false;
    bool sawMain = false;
    for (QStringView line : QStringView(decoded).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (sawMain && inMain)
                break; // the main group ended
            inMain = line == QLatin1String("[Desktop Entry]");
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (!keys.contains(key)) // the first of duplicate keys counts
            keys.insert(key, line.mid(eq + 1).trimmed().toString());
    }
    if (!sawMain)
        return std::nullopt;

    DesktopEntry e;
    e.id = id;
    if (isTrue(keys.value(QStringLiteral("Hidden"))))
        return e; // deleted by the user: hides the same id further down
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return std::nullopt;
    QString name;
    for (const QString &l : localeKeys(locale)) {
        name = keys.value(QStringLiteral("Name[%1]").arg(l));
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = keys.value(QStringLiteral("Name"));
    name = unescape(name).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    e.name = name;
    e.icon = unescape(keys.value(QStringLiteral("Icon")));
    e.startupWMClass = unescape(keys.value(QStringLiteral("StartupWMClass")));
    e.noDisplay = isTrue(keys.value(QStringLiteral("NoDisplay")));
    return e;
}

void XdgDesktopEntries::invalidate()
{
    m_loaded = false;
}

void XdgDesktopEntries::refresh()
{
    // Looked up about once a second: look at the folders' times at most every 10 seconds.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_loaded && m_checked.isValid() && m_checked.secsTo(now) < 10)
        return;
    m_checked = now;
    QHash<QString, QDateTime> stamps;
    for (const QString &f : std::as_const(m_folders))
        stamps.insert(f, QFileInfo(f).lastModified());
    if (m_loaded && stamps == m_stamps)
        return;
    m_stamps = stamps;
    m_loaded = true;
    ++m_generation;

    QHash<QString, DesktopEntry> seen; // first folder wins, hidden entries included
    for (const QString &folder : std::as_const(m_folders)) {
        const QDir root(folder);
        if (!root.exists())
            continue;
        QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".desktop"))) // case matters: ".DESKTOP" is no entry
                continue;
            QString rel = root.relativeFilePath(path);
            rel.chop(8);
            const QString id = rel.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (id.isEmpty() || seen.contains(id))
                continue;
            QFile file(path);
            if (file.size() > largestEntry || !file.open(QIODevice::ReadOnly))
                continue;
            if (auto e = parse(id, file.readAll(), m_locale))
                seen.insert(id, *e);
        }
    }

    m_byId.clear();
    m_byClass.clear();
    m_byLowerId.clear();
    m_sorted.clear();
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it->name.isEmpty())
            continue; // hidden
        m_byId.insert(it.key(), *it);
        m_sorted.append(*it);
    }
    std::sort(m_sorted.begin(), m_sorted.end(), [](const DesktopEntry &a, const DesktopEntry &b) { return a.id < b.id; });
    for (const DesktopEntry &e : std::as_const(m_sorted)) { // sorted, so the choice among equals is stable
        if (!e.startupWMClass.isEmpty() && !m_byClass.contains(e.startupWMClass.toLower()))
            m_byClass.insert(e.startupWMClass.toLower(), e.id);
        if (!m_byLowerId.contains(e.id.toLower()))
            m_byLowerId.insert(e.id.toLower(), e.id);
    }
}

quint64 XdgDesktopEntries::generation()
{
    refresh();
    return m_generation;
}

QList<DesktopEntry> XdgDesktopEntries::entries()
{
    refresh();
    return m_sorted;
}

std::optional<DesktopEntry> XdgDesktopEntries::find(const QString &id)
{
    refresh();
    const auto it = m_byId.constFind(id);
    if (it == m_byId.cend())
        return std::nullopt;
    return *it;
}

std::optional<DesktopEntry> XdgDesktopEntries::findByWindowClass(const QString &wmClass)
{
    if (wmClass.isEmpty())
        return std::nullopt;
    refresh();
    const QString lower = wmClass.toLower();
    QString id = m_byClass.value(lower);
    if (id.isEmpty())
        id = m_byLowerId.value(lower);
    if (id.isEmpty())
        return std::nullopt;
    return m_byId.value(id);
}

} // namespace Platform
