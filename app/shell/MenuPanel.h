#pragma once

#include "app/state/ViewTypes.h"
#include "platform/Services.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Plenwick {

class Model;
class NowCard;

// The menu-bar panel: the compact now card, a quick-add field, what comes later today, and the
// buttons that pause tracking and open the main window. Built each time it opens.
class MenuPanel : public QWidget {
    Q_OBJECT
public:
    MenuPanel(Model &model, const Platform::Services &services, std::function<void()> openMainWindow,
              QWidget *parent = nullptr);

    NowCard &nowCard() const { return *m_card; }
    QLineEdit &quickAdd() const { return *m_quick; }
    QPushButton &pauseButton() const { return *m_pause; }
    QPushButton &openButton() const { return *m_open; }
    // The later-today rows as shown: title and start.
    QList<QPair<QString, QString>> laterRows() const;

signals:
    // "Open Plenwick" was pressed; the panel's window closes.
    void opened();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void quickAddSubmitted();
    void refreshQuickAdd();
    void refreshLater();
    void refreshPause();
    void fitHeight();

    Model &m_model;
    std::function<void()> m_openMainWindow;
    NowCard *m_card = nullptr;
    QLineEdit *m_quick = nullptr;
    QVBoxLayout *m_later = nullptr;
    QList<QWidget *> m_laterRows;
    QList<QPair<QString, double>> m_laterShown; // title and start of each row
    QPushButton *m_pause = nullptr;
    QPushButton *m_open = nullptr;
};

// The blocks of the plan that start after `minute`, earliest first (equal starts in plan order),
// at most three.
QList<PlanBlock> laterToday(const QList<PlanBlock> &plan, double minute);

} // namespace Plenwick
