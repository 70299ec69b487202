#pragma once

#include "account/Rows.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace Plenwick {

class AccountStore;
class ContentUnavailable;
class Model;

// A status as people read it: "_" as spaces, first letter upper case ("in_progress" -> "In progress").
QString readableStatus(const QString &status);

// One project in the list: its name, how many of its parts are done and a bar. Tinted while
// its project is the one shown.
class ProjectListRow : public QAbstractButton {
    Q_OBJECT
public:
    ProjectListRow(const Account::ProjectRow &project, qint64 done, qint64 total, bool shown, QWidget *parent = nullptr);

    QUuid projectId() const { return m_id; }
    bool isShown() const { return m_shown; }
    QString countText() const { return m_count; }
    bool hasBar() const { return m_bar; }
    QString name() const { return m_name; }
    // How much of the tint shows, 0 to 1 (it glides in when the row is picked).
    void setTint(double amount);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUuid m_id;
    QString m_name;
    bool m_shown;
    double m_tint;
    QString m_count;
    bool m_bar;
};

// One part or milestone of the shown project.
class ProjectItemLine : public QWidget {
    Q_OBJECT
public:
    ProjectItemLine(const Account::ProjectItemRow &item, const QString &trailing, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const { return m_title; }
    QString trailing() const { return m_trailing; }
    bool done() const { return m_done; }

private:
    QString m_symbol;
    QString m_title;
    QString m_trailing;
    bool m_done;
};

// The account's projects: the list on the leading side, the chosen project's status,
// objective, progress, facts, parts and milestones beside it. Read only: the only choice here
// is which project to look at.
class ProjectsView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsView(Model &model, QWidget *parent = nullptr);

    // The project the user chose last (kept even when it is gone), and the one shown.
    const std::optional<QUuid> &picked() const { return m_picked; }
    void pick(const QUuid &project);
    std::optional<QUuid> shownProject() const;

    QList<ProjectListRow *> rows() const { return m_rows; }
    QWidget *detail() const { return m_detail; }
    ContentUnavailable *empty() const { return m_empty; }
    QList<ProjectItemLine *> parts() const { return m_parts; }
    QList<ProjectItemLine *> milestones() const { return m_milestones; }

private:
    void rebuild();
    void fillDetail(const Account::ProjectRow &project);

    Model &m_model;
    AccountStore &m_store;
    std::optional<QUuid> m_picked;
    std::optional<QUuid> m_detailShows;
    QWidget *m_split;
    QScrollArea *m_listScroll;
    QVBoxLayout *m_list;
    QScrollArea *m_detailScroll;
    QWidget *m_detail;
    QVBoxLayout *m_detailLayout;
    ContentUnavailable *m_empty = nullptr;
    QList<ProjectListRow *> m_rows;
    QList<ProjectItemLine *> m_parts;
    QList<ProjectItemLine *> m_milestones;
};

} // namespace Plenwick
