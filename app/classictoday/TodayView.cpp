/*
 * Builds the screen from ready-made widgets and ties it to the shared model. The constructor sets
 * up two columns: the stretching one with card and timeline, and a fixed-width scroll area beside
 * it. The Add Task action opens nothing itself; it changes the model's adding state. The subtitle
 * is worked out again from the model's live minutes at each liveChanged.
 */
#include "app/classictoday/TodayView.h"

#include "app/classictoday/DayTimeline.h"
#include "app/classictoday/NowCard.h"
#include "app/classictoday/SideColumn.h"
#include "app/look/Look.h"
#include "app/look/ScreenHeader.h"
#include "app/state/Model.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Plenwick {

TodayView::TodayView(Model &model, const Platform::Services &services, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("todayView"));
    m_header = new ScreenHeader(this);
    // The sample day's date, whatever today is.
    m_header->setTitle(QStringLiteral("Monday, 21 December"));
    m_header->setSubtitle(subtitle(model.live()));
    QAction *add = m_header->addAction(QStringLiteral("Add Task"), QStringLiteral("plus"),
                                       QStringLiteral("Add a task (Ctrl+N)"));
    add->setObjectName(QStringLiteral("addTask"));
    connect(add, &QAction::triggered, this, [this] {
        // No day chosen elsewhere is carried into the sheet.
        if (m_model.addingDate())
            m_model.setAddingDate(std::nullopt);
        // Set after the date is cleared, so whatever responds to this flag finds no leftover day.
        m_model.setAdding(true);
    });
    connect(&model, &Model::liveChanged, this, [this] { m_header->setSubtitle(subtitle(m_model.live())); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("mainColumn"));
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(20, 8, 20, 0);
    column->setSpacing(16);
    m_card = new NowCard(model, services, false, main);
    castNowCardShadow(m_card);
    column->addWidget(m_card);
    m_timeline = new DayTimeline(model, services, 540, 1080, 1.2, 54, main);
    column->addWidget(m_timeline, 1);
    row->addWidget(main, 1);

    m_side = new QScrollArea(this);
    m_side->setObjectName(QStringLiteral("sideColumn"));
    m_side->setFixedWidth(292);
    m_side->setFrameShape(QFrame::NoFrame);
    m_side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_side->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_side->setWidgetResizable(true);
    m_side->setAutoFillBackground(false);
    // The viewport and the content widget fill their own backgrounds apart from the scroll area,
    // so each has to be switched off for the window to show through.
    m_side->viewport()->setAutoFillBackground(false);
    auto *sideContent = new QWidget;
    sideContent->setAutoFillBackground(false);
    auto *sideStack = new QVBoxLayout(sideContent);
    sideStack->setContentsMargins(0, 8, 20, 8);
    sideStack->addWidget(new SideColumn(model, services.desktopEntries, sideContent));
    sideStack->addStretch(1);
    m_side->setWidget(sideContent);
    sideContent->setAutoFillBackground(false); // setWidget() turned it on
    row->addWidget(m_side, 0);
}

QString TodayView::subtitle(double live)
{
    // The live minutes go into both figures, so the gap between them stays at 30 minutes: live 25
    // gives 255 of 285, or 4h 15m of 4h 45m.
    return durationText(live + 230) + QStringLiteral(" of ") + durationText(live + 260) +
           QStringLiteral(" went to your plan \u00B7 sample data");
}

} // namespace Plenwick
