#pragma once

#include "tracking/LimitSettings.h"
#include "tracking/UsageStore.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QLocale>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListView;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

class AppListModel;

// The searchable list of applications that the app chooser and the add-limit sheet share: a
// search field over a list of rows (icon, name, and a mark the sheet chooses at the end). A click
// on a row, or Space on the current one, runs the sheet's pick.
class AppList : public QWidget {
    Q_OBJECT
public:
    // What a row shows at its end; an empty symbol shows nothing.
    struct Mark {
        QString symbol;
        std::function<QColor()> color;
        QString accessible;
    };
    using Pick = std::function<void(const Tracking::LimitedApp &)>;
    using MarkOf = std::function<Mark(const Tracking::LimitedApp &)>;

    static constexpr int listHeight = 260;

    AppList(Pick pick, MarkOf mark, Platform::DesktopEntries &entries, QWidget *parent = nullptr);
    ~AppList() override;

    // The apps whose name contains the search text as typed (spaces kept), case ignored, in order;
    // all of them for an empty search. The id is never searched.
    static QList<Tracking::LimitedApp> filter(const QList<Tracking::LimitedApp> &apps, const QString &search);

    const QList<Tracking::LimitedApp> &apps() const { return m_apps; }
    void setApps(const QList<Tracking::LimitedApp> &apps);
    QString search() const;
    void setSearch(const QString &search);
    // The rows shown now.
    QList<Tracking::LimitedApp> shown() const;
    // A row's rectangle in the list's viewport (empty when it is not shown).
    QRect rowRect(const QString &id) const;
    // Draws the marks again after the sheet's state changed.
    void marksChanged();

    QLineEdit *searchField() const { return m_search; }
    QListView *view() const { return m_view; }

private:
    void refilter();

    QList<Tracking::LimitedApp> m_apps;
    Pick m_pick;
    QLineEdit *m_search = nullptr;
    QListView *m_view = nullptr;
    AppListModel *m_model = nullptr;
};

// The sheet that picks several apps: those closed during focus, or at bedtime. Every click
// changes the bound list at once; "Done" only closes.
class AppChooser : public QDialog {
    Q_OBJECT
public:
    // The list being edited, read and written through the owner (the limits engine's settings).
    struct Chosen {
        std::function<QList<Tracking::LimitedApp>()> get;
        std::function<void(const QList<Tracking::LimitedApp> &)> set;
    };

    AppChooser(const QString &title, Chosen chosen, Platform::DesktopEntries &entries,
               const QList<Tracking::AppRecord> &tracked, const QLocale &locale, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // Takes the app out of the list when it is there (every copy of its id), else appends it.
    void toggle(const Tracking::LimitedApp &app);
    AppList::Mark mark(const Tracking::LimitedApp &app) const;
    AppList &list() const { return *m_list; }

private:
    QString m_title;
    Chosen m_chosen;
    AppList *m_list = nullptr;
};

} // namespace Plenwick
