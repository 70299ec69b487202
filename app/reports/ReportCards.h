#pragma once

#include "app/reports/ReportPage.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <utility>

class QHBoxLayout;
class QPainter;
class QToolButton;
class QVBoxLayout;

namespace Plenwick {

class TintLabel;

// A thin bar: a faint track of the full width and the accent part for the fraction (never below 0
// or past 1, nothing for NaN), grown in with the page's reveal.
void paintFillBar(QPainter &painter, const QRectF &rect, double fraction, double reveal);

// The three concentric rings and their legend.
class RingsView : public QWidget {
    Q_OBJECT
public:
    explicit RingsView(ReportPage &page, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(400 - 40, 186); }
    QSize minimumSizeHint() const override { return QSize(186, 186); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportPage &m_page;
};

// One comparison tile: title, value and note.
class TileView : public QWidget {
    Q_OBJECT
public:
    explicit TileView(QWidget *parent = nullptr);
    void setTile(const ReportPage::Tile &tile);
    ReportPage::Tile tile() const { return m_tile; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportPage::Tile m_tile;
};

// One day of "Planned and done": the planned and done bars, the weekday and the done time.
class DayColumn : public QAbstractButton {
    Q_OBJECT
public:
    DayColumn(ReportPage &page, int index, QWidget *parent = nullptr);
    void refresh(double scale);
    double plannedHeight() const;
    double doneHeight() const;
    QString doneLabel() const;
    QSize sizeHint() const override { return QSize(60, 6 + 170 + 6 + 18 + 6 + 16 + 6); }
    QSize minimumSizeHint() const override { return QSize(40, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ReportPage &m_page;
    int m_index;
    double m_scale = 60;
};

// The hint and the seven day columns.
class PlannedColumns : public QWidget {
    Q_OBJECT
public:
    explicit PlannedColumns(ReportPage &page, QWidget *parent = nullptr);
    void refresh();
    QList<DayColumn *> columns() const { return m_columns; }
    // The columns' scale: the week's largest planned day, but at least 60 minutes.
    static double scaleOf(const ReportModel &model);

private:
    ReportPage &m_page;
    QList<DayColumn *> m_columns;
};

// Done minutes per project, the first six, with bars scaled to the first.
class ProjectList : public QWidget {
    Q_OBJECT
public:
    explicit ProjectList(ReportPage &page, QWidget *parent = nullptr);
    static double scaleOf(const ReportModel &model);
    // The bar's filled fraction of a project row (never negative, never NaN).
    static double fraction(qint64 minutes, double scale);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(260, heightForWidth(260)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportPage &m_page;
};

// The open day's tasks and applications.
class DayPanel : public QWidget {
    Q_OBJECT
public:
    explicit DayPanel(ReportPage &page, QWidget *parent = nullptr);
    void refresh();
    std::optional<int> day() const { return m_day; }
    QStringList taskLines() const;
    QStringList appLines() const;
    QString title() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ReportPage &m_page;
    std::optional<int> m_day;
    QToolButton *m_close;
    double m_opacity = 1;
};

// One day's row of the hour map: 24 cells shaded by the seconds counted in each hour.
class HourRow : public QWidget {
    Q_OBJECT
public:
    HourRow(ReportPage &page, int index, QWidget *parent = nullptr);
    void refresh();
    QRectF cellRect(int hour) const;
    // The cell's fill opacity (accent) or, for an empty hour, nothing.
    std::optional<double> cellOpacity(int hour) const;
    bool isBedtime(int hour) const;
    QString cellTip(int hour) const;
    QSize sizeHint() const override { return QSize(600, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ReportPage &m_page;
    int m_index;
    Tracking::HourList m_hours;
};

class HourMap : public QWidget {
    Q_OBJECT
public:
    explicit HourMap(ReportPage &page, QWidget *parent = nullptr);
    void refresh();
    QList<HourRow *> rows() const { return m_rows; }

private:
    QList<HourRow *> m_rows;
};

// One habit's mark on one day.
class HabitCell : public QWidget {
    Q_OBJECT
public:
    HabitCell(ReportPage &page, int index, QWidget *parent = nullptr);
    void show(const Account::HabitWeek &habit, Account::HabitWeek::Cell cell);
    Account::HabitWeek::Cell cell() const { return m_cell; }
    QSize sizeHint() const override { return QSize(34, 30); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ReportPage &m_page;
    int m_index;
    Account::HabitWeek::Cell m_cell = Account::HabitWeek::Cell::open;
};

class HabitGrid : public QWidget {
    Q_OBJECT
public:
    explicit HabitGrid(ReportPage &page, QWidget *parent = nullptr);
    void refresh();
    QList<HabitCell *> cells() const;
    QStringList streaks() const;
    static QString streakText(qint64 streak);

private:
    ReportPage &m_page;
    QVBoxLayout *m_layout;
    // The habits and days the grid was built for.
    std::optional<std::pair<QList<Account::HabitWeek>, QStringList>> m_shown;
};

// The week's six most used applications with bars scaled to the first.
class TopAppList : public QWidget {
    Q_OBJECT
public:
    explicit TopAppList(ReportPage &page, QWidget *parent = nullptr);
    QList<Tracking::TopApp> apps() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportPage &m_page;
};

// One daily limit and its mark for each day of the week.
class LimitLine : public QWidget {
    Q_OBJECT
public:
    LimitLine(ReportPage &page, QWidget *parent = nullptr);
    void show(const ReportModel::LimitDays &entry);
    QRectF markRect(int day) const;
    QString markTip(int day) const;
    QSize sizeHint() const override { return QSize(600, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ReportPage &m_page;
    ReportModel::LimitDays m_entry;
    std::optional<int> m_over;
};

class LimitsKept : public QWidget {
    Q_OBJECT
public:
    explicit LimitsKept(ReportPage &page, QWidget *parent = nullptr);
    void refresh();
    QList<LimitLine *> lines() const { return m_lines; }

private:
    ReportPage &m_page;
    QVBoxLayout *m_layout;
    QList<LimitLine *> m_lines;
};

// One highlight: title, value and note.
class HighlightView : public TileView {
    Q_OBJECT
public:
    using TileView::TileView;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Every card of the page, in page order.
class ReportPageCards {
public:
    QLabel *headline = nullptr;
    TintLabel *summary = nullptr;
    RingsView *rings = nullptr;
    QList<TileView *> tiles;
    PlannedColumns *planned = nullptr;
    ProjectList *projects = nullptr;
    ReportSection *dayPanelCard = nullptr;
    DayPanel *dayPanel = nullptr;
    HourMap *hourMap = nullptr;
    HabitGrid *habits = nullptr;
    TopAppList *apps = nullptr;
    ReportSection *limitsCard = nullptr;
    LimitsKept *limits = nullptr;
    QWidget *highlightsRow = nullptr;
    QHBoxLayout *highlightsLayout = nullptr;
    QList<HighlightView *> highlights;
    FitRow *summaryRow = nullptr;
    FitRow *plannedRow = nullptr;
    FitRow *habitsRow = nullptr;
};

} // namespace Plenwick
