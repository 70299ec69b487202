/*
 * Shows one week of reports at a time, counted in weeks back from the current one, under a header
 * whose actions change that count. The actions go through setOffset(), which has showWeek()
 * replace the page and refresh() fill it. Changes in the account, the tracker or the limits go
 * straight to refresh(), which gives new models to the page already there. The week's Monday is
 * worked out from the clock at each use; what is kept between calls is the offset.
 */
#include "app/reports/ReportsView.h"

#include "account/Day.h"
#include "app/look/DateTexts.h"
#include "app/look/ScreenHeader.h"
#include "app/reports/ReportPage.h"
#include "app/state/AccountStore.h"
#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/Clock.h"

#include <QAction>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Plenwick {

ReportsView::ReportsView(AccountStore &account, Tracker &tracker, Limits &limits, Platform::Clock &clock,
                         LocalCalendar calendar, Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_tracker(tracker)
    , m_limits(limits)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_entries(entries)
{
    setObjectName(QStringLiteral("reports"));
    m_header = new ScreenHeader(this);
    m_header->setTitle(QStringLiteral("Reports"));
    m_earlier = m_header->addAction(QStringLiteral("Earlier Week"), QStringLiteral("chevron.left"));
    m_thisWeek = m_header->addAction(QStringLiteral("This Week"), QString());
    m_later = m_header->addAction(QStringLiteral("Later Week"), QStringLiteral("chevron.right"));
    connect(m_earlier, &QAction::triggered, this, [this] { setOffset(m_offset - 1); });
    connect(m_thisWeek, &QAction::triggered, this, [this] { setOffset(0); });
    connect(m_later, &QAction::triggered, this, [this] {
        if (m_offset < 0)
            setOffset(m_offset + 1);
    });

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // after setWidget(), which turns it on
    m_centre = new QHBoxLayout(content);
    m_centre->setContentsMargins(24, 24, 24, 24);
    m_centre->setSpacing(0);
    m_centre->addStretch(0);
    m_centre->addStretch(0);

    connect(&m_account, &AccountStore::dataChanged, this, &ReportsView::refresh);
    connect(&m_tracker, &Tracker::snapshotChanged, this, &ReportsView::refresh);
    connect(&m_limits, &Limits::settingsChanged, this, &ReportsView::refresh);
    // Comes last because it uses the header, its actions and the centring layout made above.
    showWeek();
}

ReportsView::~ReportsView() = default;

QString ReportsView::today() const { return Account::Day::today(m_clock.now(), m_calendar.zone()); }

QString ReportsView::start() const
{
    const QString t = today();
    const int w = Account::Day::weekday(t);
    // Steps back to Monday: weekday 1 gives 0 days and 3 gives 2, while 0, a Sunday, gives 6 and
    // so closes the week rather than opening one.
    const QString monday = Account::Day::add(t, -((w + 6) % 7));
    return Account::Day::add(monday, m_offset * 7);
}

ReportModel ReportsView::report(const QString &monday) const
{
    const QString t = today();
    return ReportModel{Account::weekReport(m_account.data(), monday, t), t, m_tracker.snapshot(), m_limits.settings(),
                       m_calendar, m_clock.now()};
}

QString ReportsView::subtitle() const
{
    const QString s = start();
    const QDateTime now = m_clock.now();
    return DateTexts::dayMonth(m_calendar.locale(), m_calendar.date(m_calendar.dateOfDay(s, now))) + QStringLiteral(" to ")
           + DateTexts::dayMonth(m_calendar.locale(), m_calendar.date(m_calendar.dateOfDay(Account::Day::add(s, 6), now)));
}

void ReportsView::setOffset(qint64 offset)
{
    // Offsets above 0 would be weeks to come, so they become 0. An unchanged offset returns early
    // and leaves the page with its picked day and reveal.
    offset = std::min<qint64>(offset, 0);
    if (offset == m_offset)
        return;
    m_offset = offset;
    showWeek();
}

void ReportsView::showWeek()
{
    // A new week is a new page: its hovered and picked days and its reveal start afresh.
    delete m_page;
    // Made without a parent; inserting it into the layout below hands it to the content widget.
    m_page = new ReportPage(m_entries);
    m_page->setMaximumWidth(1240);
    // At most 1240 wide, centred: the stretches either side take what is left.
    m_centre->insertWidget(1, m_page, 1, Qt::AlignTop);
    m_header->setSubtitle(subtitle());
    m_thisWeek->setEnabled(m_offset != 0);
    m_later->setEnabled(m_offset < 0);
    refresh();
}

void ReportsView::refresh()
{
    // m_page is a QPointer, so it reads as null once its page is deleted.
    if (!m_page)
        return;
    const QString s = start();
    m_page->setModels(std::make_shared<const ReportModel>(report(s)),
                      std::make_shared<const ReportModel>(report(Account::Day::add(s, -7))));
    // Set again here because the same offset names a later week once the clock passes from Sunday
    // into Monday.
    m_header->setSubtitle(subtitle());
}

} // namespace Plenwick
