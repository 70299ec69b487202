#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace Plenwick {

// An on/off switch with its label at the leading edge and the switch at the trailing edge;
// checkable, so it reads as a check box to assistive tools. Given more width than it needs, the
// label keeps the room and the switch stays at the trailing edge.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

// A row of segments of which exactly one is chosen, each standing for a number; keeps its natural
// width. Left and Right move the choice when it has focus.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    struct Option {
        qint64 value;
        QString label;
    };
    SegmentedPicker(QList<Option> options, qint64 value, QWidget *parent = nullptr);

    qint64 value() const;
    void setValue(qint64 value);
    const QList<Option> &options() const { return m_options; }
    int currentIndex() const { return m_current; }
    // The segment's rectangle, for clicks.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Only for a choice made by the user.
    void picked(qint64 value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int index);
    QList<int> widths() const;
    QList<Option> m_options;
    int m_current = 0;
};

// A thin linear progress bar: a track and the filled share of it (0 to 1) in the accent colour.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ProgressLine(QWidget *parent = nullptr);
    double value() const { return m_value; }
    void setValue(double value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect fillRect(double value) const; // as painted; empty for none
    double m_value = 0;
};

// A one-pixel line across the width in the hairline colour.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Plenwick
