#pragma once

#include "app/reports/ReportModel.h"
#include "app/reports/ReportPage.h"
#include "app/state/LocalCalendar.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QHBoxLayout;

namespace Platform {
class Clock;
class DesktopEntries;
} // namespace Platform

namespace Plenwick {

class AccountStore;
class Limits;
class ScreenHeader;
class Tracker;

// One calendar week at a time as a page of report cards, with the week before to compare with.
// A new week makes a new page; new data for the same week reaches the same page.
class ReportsView : public QWidget {
    Q_OBJECT
public:
    ReportsView(AccountStore &account, Tracker &tracker, Limits &limits, Platform::Clock &clock, LocalCalendar calendar,
                Platform::DesktopEntries &entries, QWidget *parent = nullptr);
    ~ReportsView() override;

    qint64 offset() const { return m_offset; }
    void setOffset(qint64 offset);
    // The shown week's Monday and the week before's, with the real today.
    QString start() const;
    QString today() const;
    ReportModel report(const QString &monday) const;

    ReportPage *page() const { return m_page; }
    QAction &earlier() const { return *m_earlier; }
    QAction &thisWeek() const { return *m_thisWeek; }
    QAction &later() const { return *m_later; }
    QString subtitle() const;

private:
    void showWeek();
    void refresh();

    AccountStore &m_account;
    Tracker &m_tracker;
    Limits &m_limits;
    Platform::Clock &m_clock;
    LocalCalendar m_calendar;
    Platform::DesktopEntries &m_entries;
    qint64 m_offset = 0;
    ScreenHeader *m_header;
    QAction *m_earlier;
    QAction *m_thisWeek;
    QAction *m_later;
    QHBoxLayout *m_centre;
    QPointer<ReportPage> m_page;
};

} // namespace Plenwick
