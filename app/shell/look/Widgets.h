#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace Plenwick {

// Text from data, safe in rich-text places: a tooltip that shows the text literally, and a
// button or menu text whose "&" is not a mnemonic.
QString plainTip(const QString &text);
QString menuText(const QString &text);

// A plain-text label that shows at most `lines` lines and ends in an ellipsis when cut.
class CappedLabel : public QWidget {
    Q_OBJECT
public:
    explicit CappedLabel(int lines, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setMaximumLines(int lines);
    void setColor(const QColor &color); // invalid: the palette's text colour
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_lines;
    QColor m_color;
};

// A small window that points at its anchor with an arrow: closed by Esc or a click outside, and
// reporting its closing once (closed()).
class Popover : public QWidget {
    Q_OBJECT
public:
    enum class Edge { bottom, top, trailing, leading }; // where the popover stands next to its anchor
    explicit Popover(QWidget *anchor, Edge edge = Edge::bottom);
    // The content; the popover takes ownership.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void popup();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void finish();
    QPointer<QWidget> m_anchor;
    Edge m_edge;
    QWidget *m_content = nullptr;
    bool m_finished = false;
};

} // namespace Plenwick
