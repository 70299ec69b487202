/*
 * Lays out one application's icon, name and duration in a row that takes no mouse input, and
 * rewrites the duration only when its text changes.
 */
#include "app/shared/AppRow.h"

#include "app/look/AppIcon.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/shared/ViewSupport.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Plenwick {

AppRow::AppRow(const TrackedApp &app, double minutes, int iconSize, Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_app(app)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_icon = new AppIcon(iconApp(app), iconSize, entries, this);
    m_name = new QLabel(app.name, this);
    // A QLabel guesses the format by default; plain text shows a name containing markup characters
    // as it is written.
    m_name->setTextFormat(Qt::PlainText);
    m_minutes = new TintLabel([] { return Palette::secondary(); }, this);
    m_minutes->setFont(Fonts::equalDigits(Fonts::detail()));
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    // Takes the spare width, which pushes the duration to the trailing edge.
    row->addStretch(1);
    row->addWidget(m_minutes, 0, Qt::AlignVCenter);
    // Comes last because it reads and writes the label made above.
    setMinutes(minutes);
}

void AppRow::setMinutes(double minutes)
{
    // Compares the formatted text rather than the number, so minutes that read the same cause no
    // new layout.
    const QString text = durationText(minutes);
    if (m_minutes->text() != text)
        m_minutes->setText(text);
}

QString AppRow::nameText() const { return m_name->text(); }
QString AppRow::minutesText() const { return m_minutes->text(); }

} // namespace Plenwick
