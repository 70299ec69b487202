#pragma once

#include "platform/Services.h"

#include <QWidget>

class QScrollArea;

namespace Plenwick {

class DayTimeline;
class Model;
class NowCard;
class ScreenHeader;

// The classic Today screen, shown with sample data: the now card above the day timeline, and the
// side column to the right, under a fixed sample title.
class TodayView : public QWidget {
    Q_OBJECT
public:
    TodayView(Model &model, const Platform::Services &services, QWidget *parent = nullptr);

    ScreenHeader &header() const { return *m_header; }
    NowCard &nowCard() const { return *m_card; }
    DayTimeline &timeline() const { return *m_timeline; }
    QScrollArea &side() const { return *m_side; }

    // "3h 50m of 4h 20m went to your plan · sample data" for the model's live minutes.
    static QString subtitle(double live);

private:
    Model &m_model;
    ScreenHeader *m_header = nullptr;
    NowCard *m_card = nullptr;
    DayTimeline *m_timeline = nullptr;
    QScrollArea *m_side = nullptr;
};

} // namespace Plenwick
