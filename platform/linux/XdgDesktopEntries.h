#pragma once

#include "platform/DesktopEntries.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

namespace Platform {

// Desktop entries read from the XDG application folders. Earlier folders win: the user's
// $XDG_DATA_HOME/applications comes before $XDG_DATA_DIRS/*/applications.
// Only the [Desktop Entry] group is read; Exec and TryExec are never looked at.
class XdgDesktopEntries final : public DesktopEntries {
public:
    // The folders and the message locale of this process's environment.
    XdgDesktopEntries();
    // Explicit folders (most important first) and a locale such as "de_DE.UTF-8@euro".
    XdgDesktopEntries(QStringList folders, QString locale);

    QList<DesktopEntry> entries() override;
    std::optional<DesktopEntry> find(const QString &id) override;
    std::optional<DesktopEntry> findByWindowClass(const QString &wmClass) override;

    // Reads the folders again at the next lookup.
    void invalidate() override;
    // Grows with every reading of the folders.
    quint64 generation() override;

    static QStringList environmentFolders();
    static QString environmentLocale();
    // One entry from a file's text; absent when it is not a usable application entry.
    // Hidden entries come back with an empty name: they hide the same id in later folders.
    static std::optional<DesktopEntry> parse(const QString &id, const QByteArray &text, const QString &locale);

private:
    void refresh();
    QStringList m_folders;
    QString m_locale;
    QHash<QString, DesktopEntry> m_byId;
    QList<DesktopEntry> m_sorted;
    QHash<QString, QString> m_byClass; // lower-case StartupWMClass -> id
    QHash<QString, QString> m_byLowerId;
    QHash<QString, QDateTime> m_stamps; // folder -> modification time when read
    QDateTime m_checked;
    bool m_loaded = false;
    quint64 m_generation = 0;
};

} // namespace Platform
