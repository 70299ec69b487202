/*
 * Lays out the main window and keeps it in step with the model and the account store. User actions
 * mostly change the model or the store, whose change signals come back to the refresh functions
 * and syncSheets; these read the current state afresh instead of taking it from the signal. The
 * constructor builds the widgets first, then connects, then fills them once. Sheets and the reload
 * loop wait for showEvent. The detail view is made on demand by one of the makers and replaced
 * only when its kind changes.
 */
#include "app/shell/RootView.h"

#include "app/look/Backdrop.h"
#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/SheetPresenter.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shell/HeaderStrip.h"
#include "app/shell/ReloadLoop.h"
#include "app/shell/TrackingButton.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"
#include "app/state/Tracker.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace Plenwick {

namespace {

// Each key names one sheet to the SheetPresenter. Presenting, asking whether it is shown and
// dismissing must use the same key.
const QString addingKey = QStringLiteral("adding");
const QString editingKey = QStringLiteral("editing");
const QString signingInKey = QStringLiteral("signingIn");
const QString searchingKey = QStringLiteral("searching");
const QString reviewKey = QStringLiteral("review");

QString symbolOf(Screen screen)
{
    switch (screen) {
    case Screen::today: return QStringLiteral("sun.max");
    case Screen::planner: return QStringLiteral("calendar");
    case Screen::screenTime: return QStringLiteral("chart.bar.xaxis");
    case Screen::limits: return QStringLiteral("hourglass");
    case Screen::habits: return QStringLiteral("checkmark.circle");
    case Screen::projects: return QStringLiteral("folder");
    case Screen::reports: return QStringLiteral("chart.line.uptrend.xyaxis");
    }
    // Reached only for a value outside the listed screens; the row then has an empty symbol name.
    return {};
}

// The sidebar column's own background, a shade apart from the detail.
class SidebarPane : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), adaptiveColor(0x1E252B, 0xEEF1F4));
        // A one pixel line down the right edge separates the column from the detail.
        p.fillRect(QRect(width() - 1, 0, 1, height()), Palette::hairline());
    }
};

// A sidebar row: its symbol and title, on a rounded accent highlight while chosen.
class SidebarRow : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view lends its own painter, so pen, brush, font and render hints are put back before
        // returning.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool chosen = option.state & QStyle::State_Selected;
        // For a row starting at 0 and 200 wide, the highlight runs from 8 to 192, the symbol
        // starts at 16 and the text at 40. The title is elided to 184 - 38 = 146, which is the 32
        // before the text plus the 6 after it.
        const QRectF r = QRectF(option.rect).adjusted(8, 1, -8, -1);
        if (chosen) {
            p->setPen(Qt::NoPen);
            p->setBrush(Palette::accent());
            p->drawRoundedRect(r, 6, 6);
        } else if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(Palette::hairline());
            p->drawRoundedRect(r, 6, 6);
        }
        const QString symbol = index.data(Qt::UserRole).toString();
        const QColor ink = chosen ? Palette::onAccent() : Palette::primary();
        // On the accent highlight the symbol takes the text's colour, since an accent symbol would
        // vanish there.
        Symbols::paint(*p, QRectF(r.left() + 8, r.center().y() - 8, 16, 16), symbol, chosen ? ink : Palette::accent());
        p->setPen(ink);
        p->setFont(option.font);
        p->drawText(r.adjusted(32, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(r.width()) - 38));
        p->restore();
    }
};

// Footer controls sit flush left with 14 px on each side.
QToolButton *footerButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFont(Fonts::body());
    b->setIconSize(QSize(16, 16));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

RootView::RootView(Model &model, const Platform::Services &services, ViewMakers makers, std::function<bool()> classic,
                   QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_store(*model.account())
    , m_services(services)
    , m_makers(std::move(makers))
    , m_classic(std::move(classic))
{
    setObjectName(QStringLiteral("rootView"));
    // Must come before the first refreshDetail, which calls the chosen maker without testing
    // whether it is empty.
    m_makers.fillMissing();

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(split);

    // Sidebar: the screens, then the account footer and the tracking button pinned below.
    auto *sidebar = new SidebarPane(split);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setMinimumWidth(180);
    sidebar->setMaximumWidth(240);
    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    m_sidebar = new QListWidget(sidebar);
    m_sidebar->setObjectName(QStringLiteral("screens"));
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setIconSize(QSize(16, 16));
    m_sidebar->setFont(Fonts::body());
    m_sidebar->setSpacing(1);
    m_sidebar->setItemDelegate(new SidebarRow(m_sidebar));
    m_sidebar->viewport()->setAutoFillBackground(false);
    m_sidebar->setAutoFillBackground(false);
    m_sidebar->setAccessibleName(QStringLiteral("Screens"));
    column->addWidget(m_sidebar, 1);
    // Fills the list before the selection handler is connected, so the first choice of a row does
    // not reach the model.
    buildSidebar();

    auto *footer = new QVBoxLayout;
    footer->setSpacing(0);
    footer->setContentsMargins(0, 0, 0, 0);
    m_accountMenu = footerButton(sidebar);
    m_accountMenu->setObjectName(QStringLiteral("accountMenu"));
    m_accountMenu->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_accountMenu);
    // Neither action touches the footer itself; the store's signals bring the result back through
    // refreshFooter.
    connect(menu->addAction(QStringLiteral("Refresh")), &QAction::triggered, this, [this] { m_store.load(); });
    connect(menu->addAction(QStringLiteral("Sign Out")), &QAction::triggered, this, [this] { m_store.signOut(); });
    m_accountMenu->setMenu(menu);
    m_unsent = new TintLabel([] { return Palette::secondary(); }, sidebar);
    m_unsent->setObjectName(QStringLiteral("unsent"));
    m_unsent->setFont(Fonts::caption());
    m_unsent->setContentsMargins(14, 0, 14, 0);
    m_error = new TintLabel([] { return Palette::danger(); }, sidebar);
    m_error->setObjectName(QStringLiteral("accountError"));
    m_error->setFont(Fonts::caption());
    m_error->setWordWrap(true);
    m_error->setContentsMargins(14, 0, 14, 0);
    m_sessionNotice = new TintLabel([] { return Palette::secondary(); }, sidebar);
    m_sessionNotice->setObjectName(QStringLiteral("sessionNotice"));
    m_sessionNotice->setFont(Fonts::caption());
    m_sessionNotice->setWordWrap(true);
    m_sessionNotice->setContentsMargins(14, 0, 14, 0);
    // Ignored makes the layout disregard the label's width hint, so a long notice wraps instead of
    // pushing the sidebar wider.
    m_sessionNotice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_signIn = footerButton(sidebar);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setText(QStringLiteral("Sign In"));
    connect(m_signIn, &QToolButton::clicked, this, [this] { m_model.setSigningIn(true); });
    auto *tracking = new TrackingButton(sidebar);
    m_tracking = tracking;
    // Only flips the tracker's state. The button's look follows from pausedChanged, so a pause set
    // elsewhere shows in the same way.
    connect(tracking, &QAbstractButton::clicked, this,
            [this] { m_model.tracker().setPaused(!m_model.tracker().paused()); });
    // Long words (a row id in an error) may not widen the column; the text wraps within it.
    m_error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_unsent->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QWidget *w : {static_cast<QWidget *>(m_accountMenu), static_cast<QWidget *>(m_signIn)}) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(14, 0, 14, 0);
        row->addWidget(w);
        footer->addLayout(row);
    }
    // The loop above left the account menu's row at index 0 and the sign-in row at 1. Inserting at
    // 1, 2 and 3 puts unsent, error and notice between them, so the order is menu, unsent, error,
    // notice, sign in, tracking.
    footer->insertWidget(1, m_unsent);
    footer->insertWidget(2, m_error);
    footer->insertWidget(3, m_sessionNotice);
    footer->addWidget(tracking);
    column->addLayout(footer);

    // Detail: the header strip and the screen over the backdrop, in the detail's 14 px font.
    auto *detail = new Backdrop(split);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setFont(Fonts::detail());
    m_detailLayout = new QVBoxLayout(detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);
    m_header = new HeaderStrip(detail);
    m_detailLayout->addWidget(m_header);
    connect(m_header, &HeaderStrip::titleChanged, this, &RootView::titleChanged);

    split->addWidget(sidebar);
    split->addWidget(detail);
    // Extra width goes to the detail; the sidebar keeps its size when the window grows.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 1080});

    // A child of this view, so it is destroyed with it. Its destructor calls stop, which can still
    // start a load, so the account store has to be alive at that point.
    m_reload = new ReloadLoop(m_store, model.clock(), services.session, this);

    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = m_sidebar->selectedItems();
        if (selected.isEmpty()) {
            // A row is always chosen: clicking empty space keeps the current screen.
            buildSidebar();
            return;
        }
        // Row numbers are indexes into allScreens, because buildSidebar adds the items in that
        // order and nothing here reorders them.
        const int row = m_sidebar->row(selected.first());
        if (row >= 0 && row < allScreens().size())
            m_model.setScreen(allScreens().at(row));
    });
    connect(&model, &Model::screenChanged, this, [this] {
        buildSidebar();
        refreshFooter();
        refreshDetail();
    });
    // Signing in or out can also change the detail: with the classic choice on, Today switches
    // between two kinds of view.
    connect(&m_store, &AccountStore::emailChanged, this, [this] {
        refreshFooter();
        refreshDetail();
    });
    connect(&m_store, &AccountStore::unsentChanged, this, &RootView::refreshFooter);
    connect(&m_store, &AccountStore::errorChanged, this, &RootView::refreshFooter);
    connect(&m_store, &AccountStore::sessionNoticeChanged, this, &RootView::refreshFooter);
    connect(&model.tracker(), &Tracker::pausedChanged, this, &RootView::refreshFooter);
    // The footer icons are made with a palette colour at the time of the call, so they must be
    // made again when the look changes.
    connect(&Look::notifier(), &Look::Notifier::changed, this, &RootView::refreshSidebarIcons);

    // Whatever sheet state changes, syncSheets goes through all of them again, so these signals
    // need no handlers of their own.
    connect(&model, &Model::addingChanged, this, &RootView::syncSheets);
    connect(&model, &Model::editingChanged, this, &RootView::syncSheets);
    connect(&model, &Model::signingInChanged, this, &RootView::syncSheets);
    connect(&model, &Model::searchingChanged, this, &RootView::syncSheets);
    connect(&m_store, &AccountStore::reviewChanged, this, &RootView::syncSheets);

    refreshSidebarIcons();
    refreshFooter();
    refreshDetail();
}

RootView::~RootView() = default;

bool RootView::signedIn() const { return m_store.email().has_value(); }

// Creates the rows on the first call only; later calls just move the selection to the model's
// screen.
void RootView::buildSidebar()
{
    if (m_sidebar->count() == 0) {
        for (Screen s : allScreens()) {
            auto *item = new QListWidgetItem(rawValue(s), m_sidebar);
            item->setSizeHint(QSize(0, 28));
            item->setData(Qt::UserRole, symbolOf(s));
        }
    }
    const int row = int(allScreens().indexOf(m_model.screen()));
    // Without the blocker, setCurrentRow would emit itemSelectionChanged and run the handler that
    // sets the model's screen, or that calls this function again.
    QSignalBlocker block(m_sidebar);
    m_sidebar->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_sidebar->viewport()->update();
}

void RootView::refreshSidebarIcons()
{
    m_sidebar->viewport()->update();
    m_accountMenu->setIcon(Symbols::icon(QStringLiteral("person.crop.circle"), Palette::primary()));
    m_signIn->setIcon(Symbols::icon(QStringLiteral("person.crop.circle"), Palette::primary()));
}

// The order of the tests matters. Screen time gives its text whether or not someone is signed in;
// after that, being signed in wins over the page. Signed out, Planner gives "Not signed in" while
// Today gives the sample data text.
QString RootView::caption() const
{
    if (m_model.screen() == Screen::screenTime)
        return QStringLiteral("Saved on this computer");
    if (signedIn())
        return QStringLiteral("Signed in");
    if (m_model.screen() != Screen::today)
        return QStringLiteral("Not signed in");
    return QStringLiteral("This page is sample data");
}

void RootView::refreshFooter()
{
    const bool in = signedIn();
    m_accountMenu->setVisible(in);
    m_signIn->setVisible(!in);
    // The email is read only when it exists. While signed out the button is hidden and keeps its
    // old text.
    if (in)
        m_accountMenu->setText(menuText(*m_store.email()));
    const int unsent = m_store.unsent();
    // The labels need a signed-in account as well as something to say, so a leftover count or
    // error stays hidden after signing out.
    m_unsent->setVisible(in && unsent >= 1);
    m_unsent->setText(QString::number(unsent) + QStringLiteral(" not sent yet"));
    m_error->setVisible(in && m_store.error().has_value());
    // An error may name a row; let its id break after a slash or hyphen rather than run off the column.
    QString error = m_store.error().value_or(QString());
    error.replace(QLatin1Char('/'), QStringLiteral("/\u200B")).replace(QLatin1Char('-'), QStringLiteral("-\u200B"));
    m_error->setText(error);
    // The accessible name takes the error as it came, without the zero-width spaces added for
    // wrapping.
    m_error->setAccessibleName(m_store.error().value_or(QString()));
    m_sessionNotice->setVisible(in && m_store.sessionNotice().has_value());
    m_sessionNotice->setText(m_store.sessionNotice().value_or(QString()));
    // The cast holds because the constructor stores a TrackingButton in m_tracking.
    static_cast<TrackingButton *>(m_tracking)->setState(m_model.tracker().paused(), caption());
}

// Picks a kind and its maker from the screen, then swaps the view if the kind differs from the one
// shown. Every screen has one kind except Today, which has two.
void RootView::refreshDetail()
{
    const Screen screen = m_model.screen();
    QString kind;
    ViewMakers::Detail *maker = nullptr;
    switch (screen) {
    case Screen::today:
        // The classic view needs all three: a callback that was supplied, a true answer from it,
        // and nobody signed in. The callback is asked on each refresh, so a changed setting is
        // picked up here.
        if (m_classic && m_classic() && !signedIn()) {
            kind = QStringLiteral("todayView");
            maker = &m_makers.todayView;
        } else {
            kind = QStringLiteral("dayView");
            maker = &m_makers.dayView;
        }
        break;
    case Screen::planner: kind = QStringLiteral("planner"); maker = &m_makers.planner; break;
    case Screen::screenTime: kind = QStringLiteral("screenTime"); maker = &m_makers.screenTime; break;
    case Screen::limits: kind = QStringLiteral("limits"); maker = &m_makers.limits; break;
    case Screen::habits: kind = QStringLiteral("habits"); maker = &m_makers.habits; break;
    case Screen::projects: kind = QStringLiteral("projects"); maker = &m_makers.projects; break;
    case Screen::reports: kind = QStringLiteral("reports"); maker = &m_makers.reports; break;
    }
    // Only a change of the chosen view rebuilds it; the view keeps its own state otherwise.
    if (kind == m_kind && m_view)
        return;
    m_kind = kind;
    if (m_view) {
        // The old view goes before the new one is made, so two detail views never exist side by
        // side. Deleting it also clears the QPointer.
        m_detailLayout->removeWidget(m_view);
        delete m_view;
    }
    QWidget *view = (*maker)();
    m_view = view;
    // The header's parent is the backdrop that owns the detail layout, so the new view becomes its
    // child as well.
    view->setParent(m_header->parentWidget());
    view->setFont(Fonts::detail());
    m_detailLayout->addWidget(view, 1);
    // Qt hides a widget when its parent is set, so a view added to a visible window has to be
    // shown explicitly.
    view->show();
    m_header->show(ScreenHeader::of(view), rawValue(screen));
}

QString RootView::title() const { return m_header->title(); }

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show, but start returns at once after the first. syncSheets then catches up on
    // requests made while the window was hidden.
    m_reload->start();
    syncSheets();
}

void RootView::presentAdding()
{
    // Which sheet to make is decided when the maker runs: signed in, a task sheet with no task and
    // the model's adding date; otherwise the plain add sheet. The last callback clears the model's
    // flag.
    SheetPresenter::of(this).present(addingKey, [this](QWidget *window) -> QDialog * {
        if (signedIn())
            return m_makers.taskSheet(window, std::nullopt, m_model.addingDate());
        return m_makers.addTask(window);
    }, [this] { m_model.setAdding(false); });
}

void RootView::presentEditing()
{
    const auto task = m_model.editing();
    // Remembers which task the sheet is for, so syncSheets can tell a switch to another task from
    // a repeated request for the same one.
    m_editingShown = task ? std::optional<QUuid>(task->id) : std::nullopt;
    SheetPresenter::of(this).present(editingKey, [this, task](QWidget *window) -> QDialog * {
        // The request may be out of date by the time the sheet is made. If editing has ended or
        // moved to another task, no sheet is made.
        if (!task || !m_model.editing() || m_model.editing()->id != task->id)
            return nullptr;
        return m_makers.taskSheet(window, task, std::nullopt);
    }, [this, id = m_editingShown] {
        // Clears only its own request. If the model has moved from task A to task B, the callback
        // for A leaves B's editing state alone.
        if (m_model.editing() && id && m_model.editing()->id == *id)
            m_model.setEditing(std::nullopt);
    });
}

void RootView::syncSheets()
{
    // Nothing is shown over a hidden window; showEvent calls this function again once it is
    // visible.
    if (!isVisible())
        return;
    SheetPresenter &sheets = SheetPresenter::of(this);
    // A state that is on but has no maker does nothing: no sheet is presented and none is
    // dismissed.
    const auto flag = [&](bool on, const QString &key, ViewMakers::Sheet maker, std::function<void()> off) {
        if (on && maker)
            sheets.present(key, maker, std::move(off));
        else if (!on)
            sheets.dismiss(key);
    };
    if (m_model.adding())
        presentAdding();
    else
        sheets.dismiss(addingKey);

    const auto &editing = m_model.editing();
    if (editing) {
        // Has to come before presentEditing, which overwrites m_editingShown. Going from task A to
        // task B dismisses A's sheet first; a second sync for B finds equal ids and dismisses
        // nothing.
        if (sheets.isPresented(editingKey) && m_editingShown != editing->id)
            sheets.dismiss(editingKey);
        presentEditing();
    } else {
        sheets.dismiss(editingKey);
    }
    flag(m_model.signingIn(), signingInKey, m_makers.signIn, [this] { m_model.setSigningIn(false); });
    flag(m_model.searching(), searchingKey, m_makers.search, [this] { m_model.setSearching(false); });
    // The review lives in the store, not the model, so its callback clears it there.
    flag(m_store.review().has_value(), reviewKey, m_makers.timerReview, [this] { m_store.setReview(std::nullopt); });
}

// refreshDetail asks the callback again; on screens other than Today, or while signed in, the kind
// stays the same and the view is kept.
void RootView::classicChanged() { refreshDetail(); }

} // namespace Plenwick
