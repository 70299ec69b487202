#pragma once

#include "tracking/LimitSettings.h"
#include "tracking/UsageStore.h"

#include <QDialog>
#include <QList>
#include <QLocale>

#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

class AppList;
class Limits;

// "Add a daily limit": pick one app, a time each day and whether the app is closed when the time
// is up. Nothing is stored until "Add Limit"; a limit for an app that has one replaces it in place.
class AddLimitSheet : public QDialog {
    Q_OBJECT
public:
    AddLimitSheet(Limits &limits, Platform::DesktopEntries &entries, const QList<Tracking::AppRecord> &tracked,
                  const QLocale &locale, QWidget *parent = nullptr);

    const std::optional<Tracking::LimitedApp> &app() const { return m_app; }
    // Replaces any earlier pick (a pick is never cleared).
    void pick(const Tracking::LimitedApp &app);
    qint64 minutes() const;
    void setMinutes(qint64 minutes);
    bool block() const;
    void setBlock(bool block);
    // Stores the limit when an app is picked, then closes the sheet.
    void add();

    AppList &list() const { return *m_list; }
    QPushButton *addButton() const { return m_add; }
    QComboBox *minutesPicker() const { return m_minutes; }

private:
    Limits &m_limits;
    std::optional<Tracking::LimitedApp> m_app;
    AppList *m_list = nullptr;
    QComboBox *m_minutes = nullptr;
    QCheckBox *m_block = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace Plenwick
