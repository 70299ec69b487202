#pragma once

#include "app/reports/ReportModel.h"

#include <QColor>
#include <QLayout>
#include <QObject>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

// The page's day link: the day under the pointer and the day whose panel is open (0 Monday …
// 6 Sunday), shared by every card that shows days, and how far the rings and bars have grown in.
class ReportPageState : public QObject {
    Q_OBJECT
public:
    std::optional<int> hovered() const { return m_hovered; }
    std::optional<int> picked() const { return m_picked; }
    double reveal() const { return m_reveal; }

    // The tint behind day i: the accent at 0.14 while hovered or picked, else clear.
    QColor dayHighlight(int i) const;
    // The pointer entered (inside) or left day i; leaving clears only a hover that still names i.
    void hover(bool inside, int i);
    // Opens day i's panel, or closes it when it is open.
    void pick(int i);
    void setReveal(double reveal);

signals:
    void changed();

private:
    std::optional<int> m_hovered;
    std::optional<int> m_picked;
    double m_reveal = 0;
};

// Two cards side by side when the width allows both at their widths and 16 apart, else one above
// the other at full width. Each side is fixed at its width or takes at least it.
class FitRow : public QLayout {
public:
    FitRow(QWidget *left, int leftWidth, bool leftFixed, QWidget *right, int rightWidth, bool rightFixed,
           QWidget *parent = nullptr);
    ~FitRow() override;

    // The narrowest width that still holds the two side by side.
    int sideBySideWidth() const { return m_leftWidth + spacing() + m_rightWidth; }
    bool sideBySide(int width) const { return width >= sideBySideWidth(); }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    QPair<int, int> widths(int width) const;
    QList<QLayoutItem *> m_items;
    int m_leftWidth, m_rightWidth;
    bool m_leftFixed, m_rightFixed;
};

// A report card: an optional 17 px semibold title (smaller rather than in two lines), then the
// content, padded 20 on the card.
class ReportSection : public QWidget {
    Q_OBJECT
public:
    ReportSection(const QString &title, QWidget *content, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
};

class ReportPageCards;

// One week's page of report cards. Made anew for each week; new data for the same week reaches
// it through setModels() and keeps the hovered and picked days and the reveal.
class ReportPage : public QWidget {
    Q_OBJECT
public:
    ReportPage(Platform::DesktopEntries &entries, QWidget *parent = nullptr);
    ~ReportPage() override;

    void setModels(std::shared_ptr<const ReportModel> now, std::shared_ptr<const ReportModel> before);
    const ReportModel &now() const { return *m_now; }
    const ReportModel &before() const { return *m_before; }
    ReportPageState &state() { return m_state; }
    Platform::DesktopEntries &entries() const { return m_entries; }
    // Whether the reveal animates (off in tests, pictures and under reduce motion).
    void reveal();

    // Texts the page shows, for tests.
    static QString percentText(double fraction);
    static QString compareNote(double thisWeek, double weekBefore, const std::function<QString(double)> &amount);

    struct Ring {
        QString title;
        std::optional<double> fraction;
        QString caption;
        double shade = 1;
    };
    QList<Ring> rings() const;
    struct Tile {
        QString title;
        QString value;
        QString note;
    };
    QList<Tile> tiles() const;
    QString headline() const;
    QString summary() const;

    ReportPageCards &cards() const { return *m_cards; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    Platform::DesktopEntries &m_entries;
    std::shared_ptr<const ReportModel> m_now;
    std::shared_ptr<const ReportModel> m_before;
    ReportPageState m_state;
    std::unique_ptr<ReportPageCards> m_cards;
    bool m_revealStarted = false;
};

} // namespace Plenwick
