#pragma once

#include "app/shell/ViewMakers.h"
#include "app/state/Screen.h"
#include "platform/Services.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QListWidget;
class QToolButton;
class QVBoxLayout;

namespace Platform {
struct Services;
}

namespace Plenwick {

class AccountStore;
class HeaderStrip;
class Model;
class ReloadLoop;
class TintLabel;

// The main window's content: the sidebar of screens with the account footer and the tracking
// button, and the detail column (header strip and the chosen screen over the backdrop). It shows
// the sheets the model asks for, one at a time, and runs the reload loop while it exists.
class RootView : public QWidget {
    Q_OBJECT
public:
    RootView(Model &model, const Platform::Services &services, ViewMakers makers,
             std::function<bool()> classic, QWidget *parent = nullptr);
    ~RootView() override;

    // The choice of the "classicToday" setting changed.
    void classicChanged();

    // What the detail shows now, for tests and the window title.
    QWidget *detail() const { return m_view; }
    HeaderStrip &header() const { return *m_header; }
    QString title() const;
    ReloadLoop &reload() const { return *m_reload; }
    QListWidget &sidebar() const { return *m_sidebar; }
    QAbstractButton &trackingButton() const { return *m_tracking; }
    // The footer's texts as shown.
    QString caption() const;

    // The detail's "kind": which maker made it (for tests).
    QString detailKind() const { return m_kind; }

signals:
    void titleChanged(const QString &title);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool signedIn() const;
    void buildSidebar();
    void refreshSidebarIcons();
    void refreshFooter();
    void refreshDetail();
    void syncSheets();
    void presentAdding();
    void presentEditing();

    Model &m_model;
    AccountStore &m_store;
    const Platform::Services m_services;
    ViewMakers m_makers;
    std::function<bool()> m_classic;

    QListWidget *m_sidebar = nullptr;
    QToolButton *m_accountMenu = nullptr;
    TintLabel *m_unsent = nullptr;
    TintLabel *m_error = nullptr;
    TintLabel *m_sessionNotice = nullptr;
    QToolButton *m_signIn = nullptr;
    QAbstractButton *m_tracking = nullptr;
    HeaderStrip *m_header = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QPointer<QWidget> m_view;
    QString m_kind;
    ReloadLoop *m_reload = nullptr;
    std::optional<QUuid> m_editingShown;
};

} // namespace Plenwick
