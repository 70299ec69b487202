#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

class AppRow;
class Model;
class NumericLabel;
class SampleRings;
class TaskRow;
class TintLabel;

// The capsule of today's use by sample application, one segment each in the app's colour.
class UsageBar : public QWidget {
    Q_OBJECT
public:
    explicit UsageBar(QWidget *parent = nullptr);
    void setMinutes(const QList<double> &minutes);
    // Each segment is at least 2 px; the rest of (width − the gaps) is shared by minutes. A total
    // of 0 gives every segment 2 px.
    static QList<double> segmentWidths(const QList<double> &minutes, double width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_minutes;
};

// The right-hand column of the classic Today screen: today's tasks with a tick each, the sample
// habit rings, and today's use of the sample applications. The applications card is one button
// that shows the screen-time screen.
class SideColumn : public QWidget {
    Q_OBJECT
public:
    SideColumn(Model &model, Platform::DesktopEntries &entries, QWidget *parent = nullptr);

    // What is shown, for tests.
    QString countText() const;
    NumericLabel *countLabel() const { return m_count; }
    QList<TaskRow *> taskRows() const { return m_rows; }
    SampleRings *rings() const { return m_rings; }
    QAbstractButton *appsCard() const { return m_apps; }
    QString appsTotalText() const;
    QList<AppRow *> appRows() const { return m_appRows; }
    UsageBar *usageBar() const { return m_bar; }

private:
    void refreshTasks();
    void refreshApps();

    Model &m_model;
    NumericLabel *m_count;
    qsizetype m_done = 0;
    QVBoxLayout *m_rowsLayout;
    QList<TaskRow *> m_rows;
    SampleRings *m_rings;
    QAbstractButton *m_apps;
    TintLabel *m_total;
    UsageBar *m_bar;
    QList<AppRow *> m_appRows;
};

} // namespace Plenwick
