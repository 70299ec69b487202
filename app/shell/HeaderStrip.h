#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace Plenwick {

class ScreenHeader;

// The strip at the top of the detail column: the screen's title and subtitle, and its toolbar.
class HeaderStrip : public QWidget {
    Q_OBJECT
public:
    explicit HeaderStrip(QWidget *parent = nullptr);

    // Shows `header` (null: only fallbackTitle) and follows its changes.
    void show(ScreenHeader *header, const QString &fallbackTitle);
    QString title() const;
    QString subtitle() const;

signals:
    void titleChanged(const QString &title);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    QPointer<ScreenHeader> m_header;
    QString m_fallback;
    QMetaObject::Connection m_follow;
    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_tools;
};

} // namespace Plenwick
