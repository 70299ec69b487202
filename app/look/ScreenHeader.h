#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace Plenwick {

// What a screen shows in the main window's header strip: its title (also the window's title),
// a subtitle and its toolbar actions, in order. A screen makes one as its direct child; the
// shell finds it with of() and follows its changes.
class ScreenHeader : public QObject {
    Q_OBJECT
public:
    explicit ScreenHeader(QWidget *screen);

    // The header of a screen widget (its direct child), or null.
    static ScreenHeader *of(const QWidget *screen);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString &subtitle);
    // Toolbar items; each action's text, icon, tooltip and enabled state are shown as they are.
    QList<QAction *> actions() const { return m_actions; }
    void setActions(const QList<QAction *> &actions);
    // A toolbar action made for this header: text, symbol name and help text.
    QAction *addAction(const QString &text, const QString &symbol, const QString &help = {});

    // Mirrors another header (a gate showing its content's header); null stops.
    void follow(ScreenHeader *other);

signals:
    void changed();

private:
    QString m_title;
    QString m_subtitle;
    QList<QAction *> m_actions;
    QPointer<ScreenHeader> m_followed;
    QMetaObject::Connection m_follow;
};

} // namespace Plenwick
