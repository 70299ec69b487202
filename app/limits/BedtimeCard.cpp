// The limits screen's bedtime card: bedtime on or off, its window, and the apps it closes.
#include "app/limits/LimitsCards.h"

#include "app/look/Controls.h"
#include "app/look/Fonts.h"
#include "app/shared/InstalledApps.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

namespace Plenwick {

using Tracking::LimitedApp;
using Tracking::LimitSettings;

namespace LimitsParts {

// Builds the fixed parts once and leaves the window text and the app rows empty for show() to
// fill. A click calls the view, which changes the settings; the card's own labels change only when
// show() comes round with the result.
BedtimeCard::BedtimeCard(LimitsView &view, QWidget *parent) : Card(parent, 18), m_view(view)
{
    setObjectName(QStringLiteral("bedtimeCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    m_toggle = new Switch(QStringLiteral("Bedtime"), this);
    m_toggle->setObjectName(QStringLiteral("bedtime"));
    m_toggle->setFont(Fonts::sized(18, QFont::DemiBold));
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(m_toggle, &Switch::clicked, &view, [this](bool on) { m_view.setBedtimeOn(on); });
    layout->addWidget(m_toggle);
    m_window = headingLabel({}, Fonts::equalDigits(Fonts::sized(22, QFont::Bold)), this);
    m_window->setObjectName(QStringLiteral("window"));
    m_window->setWordWrap(true);
    layout->addWidget(m_window);
    TintLabel *note = secondaryLabel(
        QStringLiteral("Follows your sleep and wake-up times. Change them in Settings on your phone or laptop."), this);
    note->setFont(Fonts::callout());
    layout->addWidget(note);
    layout->addWidget(headingLabel(QStringLiteral("Closed at bedtime"), Fonts::headline(), this));
    m_none = secondaryLabel(QStringLiteral("No apps chosen."), this);
    m_none->setObjectName(QStringLiteral("noBedtimeApps"));
    layout->addWidget(m_none);
    // The rows get a layout of their own, so show() can empty it without touching the heading, the
    // "No apps chosen." line or the button around it.
    m_apps = new QVBoxLayout;
    m_apps->setContentsMargins(0, 0, 0, 0);
    m_apps->setSpacing(8);
    layout->addLayout(m_apps);
    QPushButton *choose = plainButton(QStringLiteral("Choose Apps"), this);
    choose->setObjectName(QStringLiteral("chooseBedtimeApps"));
    QObject::connect(choose, &QPushButton::clicked, &view,
                     [this] { m_view.setPicking(LimitsView::Picking::bedtime); });
    layout->addWidget(choose, 0, Qt::AlignLeading);
}

// Runs at each refresh of the screen, so each part is compared first and touched only when it
// differs. The apps come last because an unchanged list leaves the method; a new part must go
// above that return.
void BedtimeCard::show(const LimitSettings &s)
{
    // Compared with the switch itself, not with a remembered value: a click may have moved it
    // without the settings following, and this puts it back.
    if (m_toggle->isChecked() != s.bedtimeOn)
        m_toggle->setChecked(s.bedtimeOn);
    // Nothing is remembered before the first call, so that one writes the text: "23:00" and
    // "07:00" give "23:00 to 07:00".
    if (!m_shownWindow || m_shownWindow->first != s.sleep || m_shownWindow->second != s.wake) {
        m_shownWindow = std::pair(s.sleep, s.wake);
        m_window->setText(s.sleep + QStringLiteral(" to ") + s.wake);
    }
    if (m_shownApps && *m_shownApps == s.bedtimeApps)
        return;
    m_shownApps = s.bedtimeApps;
    m_none->setVisible(s.bedtimeApps.isEmpty());
    // Deleting a layout item leaves its widget alive, so the row is deleted first, while the item
    // can still name it.
    while (QLayoutItem *item = m_apps->takeAt(0)) {
        delete item->widget(); // rows hold nothing that could be running now
        delete item;
    }
    for (const LimitedApp &app : s.bedtimeApps) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("bedtimeApp"));
        row->setProperty("appId", app.id);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new InstalledIcon(app.id, 22, m_view.entries(), row));
        auto *name = new CappedLabel(1, row);
        name->setText(app.name);
        h->addWidget(name, 1);
        m_apps->addWidget(row);
    }
}

} // namespace LimitsParts

} // namespace Plenwick
