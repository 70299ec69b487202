/*
 * Builds the report page's widgets once and fills them from two ReportModel objects, one for the
 * week shown and one for the week before. setModels() stores both and calls refresh(), which hands
 * texts, tiles and highlights to the cards and tells the other cards to bring themselves up to
 * date. The hovered day, the picked day and the reveal progress live in ReportPageState; its
 * changed() signal reaches one handler in the page's constructor, which updates the day panel and
 * repaints the child widgets. FitRow lays out two widgets beside or below each other, and
 * ReportSection puts the frame and optional title around a card's content.
 */
#include "app/reports/ReportPage.h"

#include "app/look/Card.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/reports/ReportCards.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace Plenwick {

// --- Day link -----------------------------------------------------------------------------------

QColor ReportPageState::dayHighlight(int i) const
{
    // An unset hover or pick equals no index, so without either every day is transparent. A day
    // that is both hovered and picked gets the same single tint.
    return m_hovered == i || m_picked == i ? withOpacity(Palette::accent(), 0.14) : QColor(Qt::transparent);
}

void ReportPageState::hover(bool inside, int i)
{
    if (inside) {
        // Returning early when nothing changes saves a changed() signal, and with it a repaint of
        // every child widget of the page.
        if (m_hovered == i)
            return;
        m_hovered = i;
    } else {
        // A late exit from a day keeps the hover of the day entered since.
        if (m_hovered != i)
            return;
        m_hovered.reset();
    }
    emit changed();
}

void ReportPageState::pick(int i)
{
    // Picking works as a toggle: 2 then 2 again leaves no day picked, while 2 then 4 moves the
    // pick to 4.
    if (m_picked == i)
        m_picked.reset();
    else
        m_picked = i;
    emit changed();
}

void ReportPageState::setReveal(double reveal)
{
    m_reveal = reveal;
    emit changed();
}

// --- Row of two ---------------------------------------------------------------------------------

FitRow::FitRow(QWidget *left, int leftWidth, bool leftFixed, QWidget *right, int rightWidth, bool rightFixed,
               QWidget *parent)
    : QLayout(parent), m_leftWidth(leftWidth), m_rightWidth(rightWidth), m_leftFixed(leftFixed), m_rightFixed(rightFixed)
{
    setSpacing(16);
    setContentsMargins(0, 0, 0, 0);
    // addWidget() ends in addItem(), so the order of these two calls makes m_items[0] the left
    // widget and m_items[1] the right one. The size and geometry code depends on that.
    addWidget(left);
    addWidget(right);
}

FitRow::~FitRow()
{
    // The layout owns its items but not the widgets they wrap; those are deleted by their parent
    // widget.
    while (!m_items.isEmpty())
        delete m_items.takeFirst();
}

void FitRow::addItem(QLayoutItem *item) { m_items.append(item); }
// value() gives null for an index out of range, which is how Qt's layout code finds the end of the
// items.
QLayoutItem *FitRow::itemAt(int index) const { return m_items.value(index); }
// The caller owns the item taken out. The row may hold fewer than two items afterwards, which
// heightForWidth() and setGeometry() check for before indexing.
QLayoutItem *FitRow::takeAt(int index) { return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr; }
int FitRow::count() const { return int(m_items.size()); }

namespace {

int heightAt(const QLayoutItem *item, int width)
{
    // Content that wraps or reflows must be asked for its height at the real width; its size hint
    // would describe some other width.
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

QPair<int, int> FitRow::widths(int width) const
{
    // The gap comes off first. At 800 wide 784 is left, so a fixed left side of 400 leaves 384 for
    // the right. With neither side fixed, an odd 785 splits into 392 and 393, and no pixel is
    // lost. If both sides were fixed, the left would win. Both callers check sideBySide() first.
    const int free = width - spacing();
    if (m_leftFixed)
        return {m_leftWidth, free - m_leftWidth};
    if (m_rightFixed)
        return {free - m_rightWidth, m_rightWidth};
    return {free / 2, free - free / 2};
}

int FitRow::heightForWidth(int width) const
{
    if (m_items.size() < 2)
        return 0;
    if (sideBySide(width)) {
        const auto [l, r] = widths(width);
        return std::max(heightAt(m_items[0], l), heightAt(m_items[1], r));
    }
    // Stacked, both widgets get the full width and their heights add up with the gap: 200 and 150
    // make 366.
    return heightAt(m_items[0], width) + spacing() + heightAt(m_items[1], width);
}

QSize FitRow::sizeHint() const { return QSize(sideBySideWidth(), heightForWidth(sideBySideWidth())); }
// The small minimum lets the row be squeezed below its side-by-side width, so that it can change
// to the stacked form.
QSize FitRow::minimumSize() const { return QSize(200, 0); }

void FitRow::setGeometry(const QRect &rect)
{
    // The base class records the rectangle that geometry() reports later.
    QLayout::setGeometry(rect);
    if (m_items.size() < 2)
        return;
    if (sideBySide(rect.width())) {
        const auto [l, r] = widths(rect.width());
        // Each widget gets its own height instead of the row's, so the shorter card keeps its size
        // and both line up at the top. These are the same heights that heightForWidth() measures,
        // so the two functions must change together.
        m_items[0]->setGeometry(QRect(rect.left(), rect.top(), l, heightAt(m_items[0], l)));
        m_items[1]->setGeometry(QRect(rect.left() + l + spacing(), rect.top(), r, heightAt(m_items[1], r)));
    } else {
        const int h0 = heightAt(m_items[0], rect.width());
        m_items[0]->setGeometry(QRect(rect.left(), rect.top(), rect.width(), h0));
        m_items[1]->setGeometry(QRect(rect.left(), rect.top() + h0 + spacing(), rect.width(), heightAt(m_items[1], rect.width())));
    }
}

// --- Card frame ---------------------------------------------------------------------------------

ReportSection::ReportSection(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    auto *card = new Card(this, 18);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    // Tiles, highlights and the day panel pass an empty title and get no label, so no blank line
    // is left above their content.
    if (!title.isEmpty()) {
        // One line: a little smaller where the card's width would break it in two.
        auto *label = new FitLabel(title, Fonts::sized(17, QFont::DemiBold), 14, [] { return Palette::primary(); }, card);
        label->setObjectName(QStringLiteral("cardTitle"));
        column->addWidget(label);
    }
    // The content's parent is now the card, and the card's parent is this section.
    // ReportPage::refresh() climbs exactly these two steps to delete a highlight's frame, so
    // another widget in between would break it.
    content->setParent(card);
    column->addWidget(content);
    // The stretch takes up spare height, which keeps title and content at the top when the section
    // is taller than they need.
    column->addStretch(1);
}

// --- Page ---------------------------------------------------------------------------------------

ReportPage::ReportPage(Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_entries(entries), m_cards(std::make_unique<ReportPageCards>())
{
    setObjectName(QStringLiteral("reportPage"));
    ReportPageCards &c = *m_cards;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // 1. Header.
    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(4);
    c.headline = new QLabel(header);
    c.headline->setTextFormat(Qt::PlainText);
    c.headline->setFont(Fonts::sized(30, QFont::Bold));
    c.headline->setWordWrap(true);
    c.summary = new TintLabel([] { return Palette::secondary(); }, header);
    c.summary->setFont(Fonts::sized(15));
    c.summary->setWordWrap(true);
    headerColumn->addWidget(c.headline);
    headerColumn->addWidget(c.summary);
    column->addWidget(header);

    // 2. The rings beside the four comparison tiles.
    c.rings = new RingsView(*this);
    auto *ringsCard = new ReportSection(QStringLiteral("The week in three rings"), c.rings);
    auto *tiles = new QWidget;
    auto *grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(16);
    for (int i = 0; i < 4; ++i) {
        auto *tile = new TileView;
        c.tiles.append(tile);
        // Tiles fill the grid row by row: index 2 lands in row 1, column 0. refresh() pairs them
        // with the entries of tiles() by index, so their order here is the order of that list.
        grid->addWidget(new ReportSection(QString(), tile), i / 2, i % 2);
    }
    auto *summaryRow = new QWidget(this);
    // Both widgets were made without a parent. FitRow is installed on summaryRow, so adding them
    // makes them its children, and they are deleted with it.
    c.summaryRow = new FitRow(ringsCard, 400, true, tiles, 420, false, summaryRow);
    column->addWidget(summaryRow);

    // 3. Planned and done beside the projects.
    c.planned = new PlannedColumns(*this);
    c.projects = new ProjectList(*this);
    auto *plannedRow = new QWidget(this);
    c.plannedRow = new FitRow(new ReportSection(QStringLiteral("Planned and done"), c.planned), 520, false,
                              new ReportSection(QStringLiteral("Where your done time went"), c.projects), 300, true,
                              plannedRow);
    column->addWidget(plannedRow);

    // 4. The open day.
    c.dayPanel = new DayPanel(*this);
    c.dayPanelCard = new ReportSection(QString(), c.dayPanel, this);
    // Hidden until a day is picked; from then on the changed() handler decides whether it shows.
    c.dayPanelCard->hide();
    column->addWidget(c.dayPanelCard);

    // 5. Hour by hour.
    c.hourMap = new HourMap(*this);
    column->addWidget(new ReportSection(QStringLiteral("Your week, hour by hour"), c.hourMap, this));

    // 6. Habits beside the apps.
    c.habits = new HabitGrid(*this);
    c.apps = new TopAppList(*this);
    auto *habitsRow = new QWidget(this);
    c.habitsRow = new FitRow(new ReportSection(QStringLiteral("Habits, day by day"), c.habits), 500, false,
                             new ReportSection(QStringLiteral("Apps you used most"), c.apps), 340, true, habitsRow);
    column->addWidget(habitsRow);

    // 7. Limits kept, while a limit is set.
    c.limits = new LimitsKept(*this);
    c.limitsCard = new ReportSection(QStringLiteral("Limits kept"), c.limits, this);
    column->addWidget(c.limitsCard);

    // 8. Highlights.
    c.highlightsRow = new QWidget(this);
    c.highlightsLayout = new QHBoxLayout(c.highlightsRow);
    c.highlightsLayout->setContentsMargins(0, 0, 0, 0);
    c.highlightsLayout->setSpacing(16);
    column->addWidget(c.highlightsRow);
    column->addStretch(1);

    connect(&m_state, &ReportPageState::changed, this, [this] {
        const auto picked = m_state.picked();
        // This has to be read before setVisible() below changes the answer. Moving from one picked
        // day to another finds the card already visible and swaps the content without a new fade.
        const bool opening = picked && !m_cards->dayPanelCard->isVisible();
        // The panel takes on the new day before its card is shown, so it does not appear with the
        // previous day's content.
        m_cards->dayPanel->refresh();
        m_cards->dayPanelCard->setVisible(picked.has_value());
        if (opening)
            Motion::animate(m_cards->dayPanel, 0, 1, Spring{0.5, 0.85}, [this](double t) { m_cards->dayPanel->setOpacity(t); });
        // Every day-based card repaints with the new tint.
        for (QWidget *w : findChildren<QWidget *>())
            w->update();
    });
}

// Defined here because ReportPageCards is a complete type at this point, which deleting it
// requires. It holds plain pointers, so the widgets themselves are left to Qt's parent ownership.
ReportPage::~ReportPage() = default;

void ReportPage::setModels(std::shared_ptr<const ReportModel> now, std::shared_ptr<const ReportModel> before)
{
    // Both weeks are replaced before refresh() runs, so a comparison does not mix a new week with
    // an old one.
    m_now = std::move(now);
    m_before = std::move(before);
    refresh();
}

void ReportPage::refresh()
{
    // Until both models are there the page stays as it was, since the tiles compare the two weeks.
    if (!m_now || !m_before)
        return;
    ReportPageCards &c = *m_cards;
    c.headline->setText(headline());
    c.summary->setText(summary());
    const auto tiles = this->tiles();
    for (int i = 0; i < c.tiles.size() && i < tiles.size(); ++i)
        c.tiles[i]->setTile(tiles[i]);
    c.rings->update();
    c.planned->refresh();
    // updateGeometry() makes the layout ask for the height again, as it can change with the new
    // data; update() alone would repaint at the old size.
    c.projects->updateGeometry();
    c.projects->update();
    c.dayPanel->refresh();
    c.hourMap->refresh();
    c.habits->refresh();
    c.apps->updateGeometry();
    c.apps->update();
    c.limits->refresh();
    // limitDays() has one entry for each limit, so the card shows exactly while a limit is set.
    c.limitsCard->setVisible(!m_now->limitDays().isEmpty());

    const auto highlights = m_now->highlights();
    while (c.highlights.size() > highlights.size()) {
        // Two parents up from the view is its ReportSection. Deleting that removes the card and
        // the view with it and takes the section out of the layout; the view has already left the
        // list, so no dangling pointer stays behind.
        QWidget *card = c.highlights.takeLast()->parentWidget()->parentWidget();
        delete card;
    }
    while (c.highlights.size() < highlights.size()) {
        auto *view = new HighlightView;
        c.highlights.append(view);
        c.highlightsLayout->addWidget(new ReportSection(QString(), view, c.highlightsRow), 1, Qt::AlignTop);
    }
    // The two loops above have made the counts equal, so both lists can be indexed alike. Going
    // from three highlights to one deletes two frames and reuses the first.
    for (int i = 0; i < highlights.size(); ++i)
        c.highlights[i]->setTile({highlights[i].title, highlights[i].value, highlights[i].note});
    c.highlightsRow->setVisible(!highlights.isEmpty());
}

void ReportPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reveal();
}

void ReportPage::reveal()
{
    if (m_revealStarted)
        return;
    // Show events come again whenever the page is hidden and shown, and the flag lets only the
    // first one start the reveal.
    m_revealStarted = true;
    if (!Motion::enabled()) {
        // Without motion the progress jumps straight to its end value, as no animation will run to
        // bring the rings and bars to full size.
        m_state.setReveal(1);
        return;
    }
    // The rings and bars grow in once per page, a moment after it first shows.
    QTimer::singleShot(50, this, [this] {
        // The page is the timer's context object, so this does not run if the page is destroyed
        // during the delay. Each step goes through setReveal() and so repaints the page by way of
        // changed().
        Motion::animate(this, 0, 1, Spring{0.7, 1.0}, [this](double t) { m_state.setReveal(t); });
    });
}

QString ReportPage::percentText(double fraction)
{
    const double p = std::round(fraction * 100);
    // A fraction of 0 / 0 arrives here as NaN and shows a dash. The test must come before the
    // cast, because converting NaN or infinity to an integer is undefined. Finite values are not
    // capped: 0.666 gives 67% and 1.2 gives 120%.
    if (!std::isfinite(p))
        return QStringLiteral("–");
    return QString::number(qint64(p)) + QLatin1Char('%');
}

QString ReportPage::compareNote(double thisWeek, double weekBefore, const std::function<QString(double)> &amount)
{
    // Tested before equality, so two weeks of zero read as having nothing to compare, not as being
    // the same.
    if (weekBefore == 0)
        return QStringLiteral("No week before to compare");
    if (thisWeek == weekBefore)
        return QStringLiteral("Same as the week before");
    // The arrow carries the direction and amount() gets the bare difference: 90 after 120 gives
    // the down arrow and amount(30). amount() must expect the unit of the two values.
    return (weekBefore < thisWeek ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC "))
           + amount(std::abs(thisWeek - weekBefore)) + QStringLiteral(" on the week before");
}

QString ReportPage::headline() const { return m_now ? m_now->biggestDay() : QString(); }

QString ReportPage::summary() const
{
    if (!m_now)
        return {};
    const Account::WeekReport &w = m_now->week;
    if (w.planned == 0)
        return QStringLiteral("Plan some tasks and they'll show here.");
    return QStringLiteral("You've finished ") + durationText(double(w.done)) + QStringLiteral(" of the ")
           + durationText(double(w.planned)) + QStringLiteral(" planned so far.");
}

QList<ReportPage::Ring> ReportPage::rings() const
{
    QList<Ring> list;
    if (!m_now)
        return list;
    const Account::WeekReport &w = m_now->week;
    // With nothing planned the fraction is left empty, which avoids dividing by zero and keeps
    // "nothing to measure" apart from 0. The ring is still listed. More done than planned goes
    // past 1: 150 of 120 gives 1.25.
    list.append({QStringLiteral("Plan done"),
                 w.planned >= 1 ? std::optional<double>(double(w.done) / double(w.planned)) : std::nullopt,
                 durationText(double(w.done)) + QStringLiteral(" of ") + durationText(double(w.planned)), 1.0});
    const qint64 kept = w.habitsKept(), due = w.habitsDue();
    list.append({QStringLiteral("Habits kept"), due >= 1 ? std::optional<double>(double(kept) / double(due)) : std::nullopt,
                 QString::number(kept) + QStringLiteral(" of ") + QString::number(due), 0.7});
    const ReportModel::Kept limits = m_now->limitsKept();
    list.append({QStringLiteral("Limits kept"),
                 limits.counted >= 1 ? std::optional<double>(double(limits.kept) / double(limits.counted)) : std::nullopt,
                 limits.counted >= 1 ? QString::number(limits.kept) + QStringLiteral(" of ") + QString::number(limits.counted)
                                           + QStringLiteral(" days")
                                     : QStringLiteral("No limits set"),
                 0.45});
    return list;
}

QList<ReportPage::Tile> ReportPage::tiles() const
{
    QList<Tile> list;
    if (!m_now || !m_before)
        return list;
    const ReportModel &n = *m_now;
    const ReportModel &b = *m_before;
    const auto minutes = [](double m) { return durationText(m); };
    const auto seconds = [](double s) { return durationText(s / 60); };
    const QStringList d = n.days();
    const QStringList dBefore = b.days();

    list.append({QStringLiteral("Time done"), durationText(double(n.week.done)),
                 compareNote(double(n.week.done), double(b.week.done), minutes)});

    // Kept for the bedtime tile below, which needs it to tell a week without screen time from one
    // with none after bedtime.
    const qint64 screen = n.screenSeconds(d);
    list.append({QStringLiteral("On this computer"), screen > 0 ? durationText(screen / 60.0) : QStringLiteral("–"),
                 screen <= 0 ? QStringLiteral("Counted from the day you installed")
                             : compareNote(double(screen), double(b.screenSeconds(dBefore)), seconds)});

    const ReportModel::Focus focus = n.focus(d);
    // The count decides, not the seconds, so a session that recorded 0 seconds still shows as a
    // session.
    if (focus.count == 0)
        list.append({QStringLiteral("Focus sessions"), QStringLiteral("None yet"), QStringLiteral("Start one in Limits and focus")});
    else
        list.append({QStringLiteral("Focus sessions"),
                     QString::number(focus.count) + QStringLiteral(" \u00B7 ") + durationText(focus.seconds / 60.0),
                     compareNote(double(focus.seconds), double(b.focus(dBefore).seconds), seconds)});

    const qint64 bedtime = n.bedtimeSeconds(d);
    // The test is on screen, not bedtime: a week with screen time but none after bedtime shows a
    // real zero, while a week without screen time shows a dash.
    list.append({QStringLiteral("After bedtime"), screen > 0 ? durationText(bedtime / 60.0) : QStringLiteral("–"),
                 screen <= 0 ? QStringLiteral("No screen time this week")
                             : compareNote(double(bedtime), double(b.bedtimeSeconds(dBefore)), seconds)});
    return list;
}

} // namespace Plenwick
