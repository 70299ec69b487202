/*
 * Ties an app list, a minutes menu and a check box to the stored limit settings. The chosen app
 * lives in m_app: a click in the list reaches pick(), which fills it, enables the add button and
 * has the list redraw its marks, and the list's mark callback reads it back. The time and the
 * check box have no copy here and are read from their widgets when add() runs. add() is the one
 * place that writes to Limits; Cancel closes the dialog without going through it.
 */
#include "app/limits/AddLimitSheet.h"

#include "app/limits/AppList.h"
#include "app/limits/LimitsView.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/Widgets.h"
#include "app/shared/InstalledApps.h"
#include "app/state/Limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Plenwick {

using Tracking::LimitedApp;

AddLimitSheet::AddLimitSheet(Limits &limits, Platform::DesktopEntries &entries,
                             const QList<Tracking::AppRecord> &tracked, const QLocale &locale, QWidget *parent)
    : QDialog(parent), m_limits(limits)
{
    setObjectName(QStringLiteral("addLimitSheet"));
    setWindowTitle(QStringLiteral("Add a daily limit"));
    setFixedWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    QLabel *heading = plainLabel(QStringLiteral("Add a daily limit"), this);
    heading->setFont(Fonts::sized(17, QFont::Bold));
    layout->addWidget(heading);

    // The list keeps no choice of its own: the first callback reports a click, the second is asked
    // for each row's mark and compares ids with m_app. Before the first pick m_app is empty, so no
    // row has a mark.
    m_list = new AppList([this](const LimitedApp &app) { pick(app); },
                         [this](const LimitedApp &app) -> AppList::Mark {
                             if (m_app && m_app->id == app.id)
                                 return {QStringLiteral("checkmark"), &Palette::accent, QStringLiteral("Chosen")};
                             return {};
                         },
                         entries, this);
    layout->addWidget(m_list);

    auto *time = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Time each day"), this);
    m_minutes = new QComboBox(this);
    m_minutes->setObjectName(QStringLiteral("timeEachDay"));
    // The minutes travel as item data beside the text, so minutes() and setMinutes() never parse
    // the label.
    for (qint64 m : LimitsView::limitMenuMinutes)
        m_minutes->addItem(durationText(double(m)), m);
    label->setBuddy(m_minutes);
    m_minutes->setAccessibleName(QStringLiteral("Time each day"));
    time->addWidget(label);
    time->addWidget(m_minutes);
    time->addStretch(1);
    layout->addLayout(time);
    setMinutes(60);

    m_block = new QCheckBox(QStringLiteral("Close the app when time is up"), this);
    m_block->setObjectName(QStringLiteral("closeWhenUp"));
    layout->addWidget(m_block);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a QDialog are auto-default, so a focused Cancel would take Return; without
    // that, Return stays with the default button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    m_add = new QPushButton(QStringLiteral("Add Limit"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setDefault(true);
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &AddLimitSheet::add);
    row->addWidget(m_add);
    layout->addLayout(row);

    // The sheet is made as it comes into view: the scan is fresh each time.
    m_list->setApps(installedApps(entries, tracked, locale));
    m_list->searchField()->setFocus();
    adjustSize();
}

void AddLimitSheet::pick(const LimitedApp &app)
{
    m_app = app;
    m_add->setEnabled(true);
    m_list->marksChanged();
}

qint64 AddLimitSheet::minutes() const { return m_minutes->currentData().toLongLong(); }

void AddLimitSheet::setMinutes(qint64 minutes)
{
    // A time that is not in the menu gives -1 and leaves the current choice as it is.
    const int index = m_minutes->findData(minutes);
    if (index >= 0)
        m_minutes->setCurrentIndex(index);
}

bool AddLimitSheet::block() const { return m_block->isChecked(); }

void AddLimitSheet::setBlock(bool block) { m_block->setChecked(block); }

void AddLimitSheet::add()
{
    if (m_app) {
        // Works on a copy of all settings and hands the whole back, so the limits of other apps
        // are kept.
        Tracking::LimitSettings s = m_limits.settings();
        s.set(Tracking::AppLimit{m_app->id, m_app->name, minutes(), block()});
        m_limits.setSettings(s);
    }
    accept();
}

} // namespace Plenwick
