#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace Plenwick {

// The warning banner: a small floating panel at the top right of the screen's available area.
// It never takes focus, stays above other windows, and hides itself after a while.
// Only one is ever up: showing a new one closes the previous one at once.
class Banner : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 332; // 300 of text and 16 of padding each side
    static constexpr int margin = 16;
    static constexpr int lifeMs = 6000;

    // `visibleFrame` gives the screen's available area (without panels), or nothing without a screen.
    using VisibleFrame = std::function<std::optional<QRect>()>;
    explicit Banner(VisibleFrame visibleFrame = {}, int lifeMs = Banner::lifeMs, QObject *parent = nullptr);
    ~Banner() override;

    void show(const QString &title, const QString &message);

    // The panel shown last; it may already be closed (then it is not visible).
    QWidget *panel() const { return m_panel; }
    bool isShowing() const;
    QString title() const { return m_title; }
    QString message() const { return m_message; }

    // The screen's available area of the primary screen, if there is one.
    static std::optional<QRect> primaryVisibleFrame();

private:
    void closePanel();

    VisibleFrame m_visibleFrame;
    QPointer<QWidget> m_panel;
    QTimer m_hide;
    QString m_title;
    QString m_message;
};

} // namespace Plenwick
