/*
 * Lays out the panel once in the constructor and then keeps its changing parts current through
 * signals from the model, the account store and the tracker. Each refresh method reads the present
 * state afresh, so it can be called at any time and in any order. The later rows are the one part
 * that is torn down and made again, guarded by a copy of what they last showed. A change of
 * content leads to a layout request, which fits the window's height.
 */
#include "app/shell/MenuPanel.h"

#include "app/classictoday/NowCard.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/ViewSupport.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"
#include "app/state/Tracker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Plenwick {

QList<PlanBlock> laterToday(const QList<PlanBlock> &plan, double minute)
{
    QList<PlanBlock> later;
    for (const PlanBlock &b : plan)
        if (b.start > minute)
            later << b;
    // Stable, so blocks with equal starts stay in plan order. With starts 600, 540, 660, 720 and
    // 570 and minute 540, the result is 570, 600, 660: the block that starts right at 540 is left
    // out.
    std::stable_sort(later.begin(), later.end(), [](const PlanBlock &a, const PlanBlock &b) { return a.start < b.start; });
    return later.mid(0, 3);
}

MenuPanel::MenuPanel(Model &model, const Platform::Services &services, std::function<void()> openMainWindow,
                     QWidget *parent)
    : QWidget(parent), m_model(model), m_openMainWindow(std::move(openMainWindow))
{
    setObjectName(QStringLiteral("menuPanel"));
    setFixedWidth(340);
    setFont(Fonts::body());
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(14);

    m_card = new NowCard(model, services, true, this);
    castNowCardShadow(m_card);
    stack->addWidget(m_card);

    m_quick = new QLineEdit(this);
    m_quick->setObjectName(QStringLiteral("quickAdd"));
    m_quick->setMinimumHeight(30); // the large control size
    m_quick->setClearButtonEnabled(false);
    connect(m_quick, &QLineEdit::returnPressed, this, &MenuPanel::quickAddSubmitted);
    stack->addWidget(m_quick);

    // Holds the heading first and the rows below it; refreshLater appends new rows at the end.
    m_later = new QVBoxLayout;
    m_later->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("Later today"), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Fonts::headline());
    m_later->addWidget(heading);
    stack->addLayout(m_later);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    stack->addWidget(divider);

    auto *buttons = new QHBoxLayout;
    m_pause = new QPushButton(this);
    m_pause->setObjectName(QStringLiteral("pauseTracking"));
    // The button's text is not touched here: it follows from pausedChanged, so it is also right
    // when tracking is paused from elsewhere.
    connect(m_pause, &QPushButton::clicked, this,
            [this] { m_model.tracker().setPaused(!m_model.tracker().paused()); });
    buttons->addWidget(m_pause);
    buttons->addStretch(1);
    m_open = new QPushButton(QStringLiteral("Open ") + QStringLiteral("Plenwick"), this);
    m_open->setObjectName(QStringLiteral("openPlenwick"));
    // The callback may be empty; opened is emitted either way, after the callback has returned.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_openMainWindow)
            m_openMainWindow();
        emit opened();
    });
    buttons->addWidget(m_open);
    stack->addLayout(buttons);

    connect(&model, &Model::planChanged, this, &MenuPanel::refreshLater);
    connect(&model, &Model::liveChanged, this, &MenuPanel::refreshLater);
    connect(&model, &Model::sourcesChanged, this, [this] {
        refreshLater();
        refreshQuickAdd();
    });
    // The model may have no account store; the quick-add field then depends on sourcesChanged
    // alone.
    if (AccountStore *store = model.account()) {
        connect(store, &AccountStore::emailChanged, this, &MenuPanel::refreshQuickAdd);
        connect(store, &AccountStore::loadedAtChanged, this, &MenuPanel::refreshQuickAdd);
    }
    connect(&model.tracker(), &Tracker::pausedChanged, this, &MenuPanel::refreshPause);
    // The signals report later changes only, so the first state is filled in here, once the
    // widgets exist.
    refreshQuickAdd();
    refreshLater();
    refreshPause();
}

QList<QPair<QString, QString>> MenuPanel::laterRows() const
{
    QList<QPair<QString, QString>> rows;
    for (QWidget *row : m_laterRows) {
        // The title label is made before the start label in refreshLater, so it comes first here.
        // value() gives null for a missing label, which reads as empty text.
        const auto labels = row->findChildren<QLabel *>();
        rows.append({labels.value(0) ? labels.value(0)->text() : QString(), labels.value(1) ? labels.value(1)->text() : QString()});
    }
    return rows;
}

void MenuPanel::quickAddSubmitted()
{
    // The model trims the text and ignores what is left empty.
    m_model.addTask(m_quick->text(), QStringLiteral("Personal"));
    m_quick->clear();
}

void MenuPanel::refreshQuickAdd()
{
    const bool signedIn = isSignedIn(m_model);
    // Hidden while an account is signed in but has not loaded yet. The account is asked for
    // loadedAt only after signedIn holds, since the store can be null.
    m_quick->setVisible(!(signedIn && !m_model.account()->loadedAt()));
    m_quick->setPlaceholderText(signedIn ? QStringLiteral("Add a task for today, then press Return")
                                         : QStringLiteral("Add a task, then press Return"));
}

void MenuPanel::refreshLater()
{
    const QList<PlanBlock> later = laterToday(m_model.plan(), m_model.nowMinute(m_model.clock().now()));
    // Asked every second; the rows are made again only when what they show changes.
    QList<QPair<QString, double>> shown;
    for (const PlanBlock &b : later)
        shown.append({b.title, b.start});
    // Title and start are all a row shows, so a block whose end alone moved keeps its row. With
    // nothing later on the first call, both lists are empty and no row is made.
    if (shown == m_laterShown)
        return;
    m_laterShown = shown;
    // Deleting a row also takes it out of the layout and deletes its labels. The list must be
    // cleared with it, or laterRows would read dead pointers.
    qDeleteAll(m_laterRows);
    m_laterRows.clear();
    for (const PlanBlock &b : later) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *title = new QLabel(b.title, row);
        title->setTextFormat(Qt::PlainText);
        // The title's own width is ignored, so a long one is cut off rather than pushing the start
        // time out of the fixed width.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(title, 1);
        auto *start = new TintLabel(clockText(b.start), [] { return Palette::secondary(); }, row);
        start->setFont(Fonts::equalDigits(font()));
        line->addWidget(start);
        m_later->addWidget(row);
        m_laterRows << row;
    }
}

void MenuPanel::refreshPause()
{
    m_pause->setText(m_model.tracker().paused() ? QStringLiteral("Resume Tracking") : QStringLiteral("Pause Tracking"));
}

bool MenuPanel::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    // A layout request follows when rows come or go or the quick-add field is hidden; the show
    // event covers the first size.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitHeight();
    return done;
}

void MenuPanel::fitHeight()
{
    // A window does not follow its layout's height for its width by itself; a title that wraps
    // makes the panel taller.
    if (isWindow() && layout())
        resize(width(), layout()->totalHeightForWidth(width()));
}

void MenuPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the whole one-pixel outline inside the widget: at a width of 340
    // the line runs from 0.5 to 339.5 and covers full pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Palette::hairline(), 1));
    p.setBrush(Palette::surface());
    p.drawRoundedRect(r, 10, 10);
}

} // namespace Plenwick
