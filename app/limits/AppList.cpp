/*
 * Shows a searchable list of apps and, on top of it, a dialog for choosing several of them.
 * AppList keeps the full list and passes the part that matches the search to its model; the
 * delegate paints straight from that model. A click or Space ends in the pick callback, and the
 * marks come from a second callback, so the list itself never knows what is chosen. An owner whose
 * choice changes must therefore call marksChanged(). AppChooser is such an owner: it reads and
 * writes the choice through m_chosen and holds no copy.
 */
#include "app/limits/AppList.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/Widgets.h"
#include "app/shared/InstalledApps.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Plenwick {

using Tracking::LimitedApp;

namespace {

// The row height leaves room around both images when centred: (34 - 22) / 2 = 6 above the icon and
// (34 - 18) / 2 = 8 above the mark.
constexpr int rowHeight = 34;
constexpr int iconSize = 22;
constexpr int markSize = 18;

} // namespace

// The shown rows, and the mark of each as the sheet says at the time it is drawn.
class AppListModel final : public QAbstractListModel {
public:
    AppListModel(AppList::MarkOf mark, QObject *parent) : QAbstractListModel(parent), m_mark(std::move(mark)) {}

    // A flat list: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_shown.size())
            return {};
        const LimitedApp &app = m_shown.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return app.name;
        // The mark is only painted, so its wording is offered here for assistive tools.
        case Qt::AccessibleDescriptionRole:
            return markOf(app).accessible;
        case Qt::UserRole:
            return app.id;
        default:
            return {};
        }
    }

    AppList::Mark markOf(const LimitedApp &app) const { return m_mark ? m_mark(app) : AppList::Mark{}; }

    void setShown(QList<LimitedApp> shown)
    {
        // The whole list is swapped in a reset, so indexes taken earlier are no longer valid and
        // the view loses its current row.
        beginResetModel();
        m_shown = std::move(shown);
        endResetModel();
    }
    const QList<LimitedApp> &shown() const { return m_shown; }
    void marksChanged()
    {
        // With no rows the last index would be row -1, so nothing is sent. The signal names only
        // the accessible description; the repaint is up to AppList::marksChanged().
        if (!m_shown.isEmpty())
            emit dataChanged(index(0), index(int(m_shown.size()) - 1), {Qt::AccessibleDescriptionRole});
    }

private:
    AppList::MarkOf m_mark;
    QList<LimitedApp> m_shown;
};

namespace {

// Icon, name (plain text, cut with an ellipsis), and the mark at the trailing end; no selection
// highlight, only a faint box on the current row while the list has the keyboard.
class AppRowDelegate final : public QStyledItemDelegate {
public:
    AppRowDelegate(const AppListModel &model, Platform::DesktopEntries &entries, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model), m_entries(entries)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, rowHeight}; }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.row() >= m_model.shown().size())
            return;
        const LimitedApp &app = m_model.shown().at(index.row());
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The item state alone is not enough: the box also needs the list widget itself to hold
        // the focus, so it is gone while the user types in the search field.
        if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
            p->setPen(Qt::NoPen);
            p->setBrush(Palette::hairline());
            p->drawRoundedRect(QRectF(r).adjusted(2, 1, -2, -1), 6, 6);
        }
        const bool rtl = option.direction == Qt::RightToLeft;
        const int pad = 8;
        // QRect::right() is left + width - 1, which the + 1 makes up for. In a row 300 wide
        // starting at 0, right() is 299, and the right-to-left icon starts at 299 - 8 - 22 + 1 =
        // 270, leaving 8 free at the edge.
        const QRect icon(rtl ? r.right() - pad - iconSize + 1 : r.left() + pad, r.top() + (r.height() - iconSize) / 2,
                         iconSize, iconSize);
        paintInstalledIcon(*p, QRectF(icon), app.id, m_entries);
        const AppList::Mark mark = m_model.markOf(app);
        const QRect markRect(rtl ? r.left() + pad : r.right() - pad - markSize + 1,
                             r.top() + (r.height() - markSize) / 2, markSize, markSize);
        if (!mark.symbol.isEmpty())
            Symbols::paint(*p, QRectF(markRect), mark.symbol, mark.color ? mark.color() : Palette::secondary());
        // Leaves out the icon, the mark, their padding and a gap of 8 beside each: 300 wide gives
        // 300 - 38 - 34 = 228 for the name. The mark's space is kept even when a row has none, so
        // names are cut at the same place. Right to left swaps the two margins.
        QRect text = r.adjusted(pad + iconSize + 8, 0, -(pad + markSize + 8), 0);
        if (rtl)
            text = r.adjusted(pad + markSize + 8, 0, -(pad + iconSize + 8), 0);
        p->setFont(option.font);
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                    option.fontMetrics.elidedText(app.name, Qt::ElideRight, text.width()));
        p->restore();
    }

private:
    const AppListModel &m_model;
    Platform::DesktopEntries &m_entries;
};

// Space picks the current row as a click does; Return is left to the sheet's default button.
class AppListView final : public QListView {
public:
    using QListView::QListView;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Sends the view's own clicked signal, so the keyboard takes the same path as the mouse.
        // Without a current row, Space goes to the base class.
        if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
            emit clicked(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }
};

QLabel *sheetTitle(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setFont(Fonts::sized(17, QFont::Bold));
    return label;
}

} // namespace

// ---- AppList

AppList::AppList(Pick pick, MarkOf mark, Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_pick(std::move(pick))
{
    setObjectName(QStringLiteral("appList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Search apps"));
    m_search->setAccessibleName(QStringLiteral("Search apps"));
    layout->addWidget(m_search);

    m_model = new AppListModel(std::move(mark), this);
    m_view = new AppListView(this);
    m_view->setObjectName(QStringLiteral("apps"));
    m_view->setModel(m_model);
    // The view does not own its delegate, so the view is given as the parent to have it deleted.
    m_view->setItemDelegate(new AppRowDelegate(*m_model, entries, m_view));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Holds because the delegate returns one size for every row; a delegate with varying heights
    // would have to drop this.
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFixedHeight(listHeight);
    m_view->setAccessibleName(QStringLiteral("Apps"));
    layout->addWidget(m_view);

    // textChanged also fires for text set by code, so setSearch() needs no refilter of its own.
    connect(m_search, &QLineEdit::textChanged, this, &AppList::refilter);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || index.row() >= m_model->shown().size() || !m_pick)
            return;
        // A copy: the pick may change what is shown.
        const LimitedApp app = m_model->shown().at(index.row());
        m_pick(app);
    });
}

AppList::~AppList() = default;

// Keeps the order of apps and looks for the text anywhere in the name, ignoring case: "ma" finds
// both "Mail" and "Gmail". Spaces count as typed, since the search is not trimmed.
QList<LimitedApp> AppList::filter(const QList<LimitedApp> &apps, const QString &search)
{
    if (search.isEmpty())
        return apps;
    QList<LimitedApp> out;
    for (const LimitedApp &app : apps)
        if (app.name.contains(search, Qt::CaseInsensitive))
            out.append(app);
    return out;
}

void AppList::setApps(const QList<LimitedApp> &apps)
{
    // The search text stays, so a new list is filtered at once by what is already typed.
    m_apps = apps;
    refilter();
}

QString AppList::search() const { return m_search->text(); }

void AppList::setSearch(const QString &search) { m_search->setText(search); }

QList<LimitedApp> AppList::shown() const { return m_model->shown(); }

// The rectangle is in the coordinates of the list's viewport. An id that the search has filtered
// out, or that is unknown, gives an empty one.
QRect AppList::rowRect(const QString &id) const
{
    const QList<LimitedApp> &shown = m_model->shown();
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown.at(i).id == id)
            return m_view->visualRect(m_model->index(int(i)));
    return {};
}

void AppList::marksChanged()
{
    // Both steps are needed: the model's signal tells of the changed descriptions, and the
    // viewport update redraws the painted marks, which belong to no model role.
    m_model->marksChanged();
    m_view->viewport()->update();
}

void AppList::refilter() { m_model->setShown(filter(m_apps, m_search->text())); }

// ---- AppChooser

AppChooser::AppChooser(const QString &title, Chosen chosen, Platform::DesktopEntries &entries,
                       const QList<Tracking::AppRecord> &tracked, const QLocale &locale, QWidget *parent)
    : QDialog(parent), m_title(title), m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("appChooser"));
    setWindowTitle(title);
    setFixedWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(sheetTitle(title, this));
    // Unlike a sheet with a single pick, a click here flips the app in or out, and each row has a
    // mark in both states.
    m_list = new AppList([this](const LimitedApp &app) { toggle(app); },
                         [this](const LimitedApp &app) { return mark(app); }, entries, this);
    layout->addWidget(m_list);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    // Done only closes the dialog. Each click has already been written by toggle(), so closing in
    // another way does not undo the choices.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done);
    layout->addLayout(row);
    // The sheet is made as it comes into view: the scan is fresh each time.
    m_list->setApps(installedApps(entries, tracked, locale));
    m_list->searchField()->setFocus();
    adjustSize();
}

void AppChooser::toggle(const LimitedApp &app)
{
    // Fetches the list anew for each click, changes it and writes it back whole. Apps are matched
    // by id alone, so a differing name does not matter, and removal drops every entry with that
    // id: a, b, a becomes b after a click on a.
    QList<LimitedApp> list = m_chosen.get();
    const bool there = std::any_of(list.cbegin(), list.cend(), [&](const LimitedApp &a) { return a.id == app.id; });
    if (there)
        list.removeIf([&](const LimitedApp &a) { return a.id == app.id; });
    else
        list.append(app);
    // The write comes before the redraw, because mark() reads the choice back through m_chosen.
    m_chosen.set(list);
    m_list->marksChanged();
}

AppList::Mark AppChooser::mark(const LimitedApp &app) const
{
    // Runs for each row as it is painted or described, so get() is called often and should stay
    // cheap.
    const QList<LimitedApp> list = m_chosen.get();
    const bool there = std::any_of(list.cbegin(), list.cend(), [&](const LimitedApp &a) { return a.id == app.id; });
    if (there)
        return {QStringLiteral("checkmark.circle.fill"), &Palette::accent, QStringLiteral("Chosen")};
    return {QStringLiteral("circle"), &Palette::secondary, QStringLiteral("Not chosen")};
}

} // namespace Plenwick
