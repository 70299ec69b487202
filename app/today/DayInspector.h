#pragma once

#include "app/state/ViewTypes.h"

#include <QList>
#include <QScrollArea>
#include <QUuid>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

class AppRow;
class CappedLabel;
class Model;
class SampleRings;
class TintLabel;

// The day view's details pane. With a block of the plan selected: where its time went (the apps
// used during it, or why there were none) and buttons to move, tick and edit it. Otherwise an
// overview of the day: the sample habit rings (sample data only) and the apps used today.
class DayInspector : public QScrollArea {
    Q_OBJECT
public:
    DayInspector(Model &model, Platform::DesktopEntries &entries, QWidget *parent = nullptr);

    const std::optional<QUuid> &selected() const { return m_selected; }
    void setSelected(const std::optional<QUuid> &selected);
    // The block shown: the first of the plan with the selected id; absent shows the overview.
    std::optional<PlanBlock> shownBlock() const;

    // What is shown, for tests.
    bool showsOverview() const;
    QString titleText() const;
    QString timeText() const;
    // "Not started yet." / "You were away from your computer.", empty when apps are listed.
    QString sentence() const;
    QList<AppRow *> appRows() const; // of the details or the overview, whichever shows
    QToolButton *closeButton() const { return m_close; }
    // The details' buttons that show now, by text ("Earlier", "Later", "Mark Done", ...).
    QStringList buttonTexts() const;
    QPushButton *button(const QString &text) const;
    SampleRings *rings() const { return m_rings; }
    bool showsRings() const;

signals:
    // The close button: the day view clears its selection.
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A change of the model: refreshed now, or when shown again if hidden on purpose (the day
    // view's closed pane), which otherwise redraws at every tracker snapshot nobody sees.
    void modelChanged();
    bool m_stale = false;
    void refresh();
    void fillApps(QVBoxLayout *layout, QList<AppRow *> &rows, const QList<QPair<TrackedApp, double>> &apps,
                  int iconSize);

    Model &m_model;
    Platform::DesktopEntries &m_entries;
    std::optional<QUuid> m_selected;

    QWidget *m_details;
    CappedLabel *m_title;
    QToolButton *m_close;
    TintLabel *m_time;
    TintLabel *m_sentence;
    QVBoxLayout *m_detailApps;
    QList<AppRow *> m_detailRows;
    QWidget *m_moves;
    QPushButton *m_earlier;
    QPushButton *m_later;
    QPushButton *m_done;
    QPushButton *m_edit;

    QWidget *m_overview;
    QWidget *m_habits;
    SampleRings *m_rings;
    QVBoxLayout *m_overviewApps;
    QList<AppRow *> m_overviewRows;
};

} // namespace Plenwick
