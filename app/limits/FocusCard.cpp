// The limits screen's focus-session card: the length and the apps a session would close while
// none runs, the time left and the breaks while one does.
#include "app/limits/LimitsCards.h"

#include "app/look/ContentUnavailable.h"
#include "app/look/Controls.h"
#include "app/look/Fonts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Plenwick {

namespace LimitsParts {

namespace {

// The controls of the focus card, one size up.
template <typename Button>
Button *large(Button *button)
{
    // Hands back the same pointer with its own type, so a call can wrap the creation of a button
    // and still yield a ProminentButton for m_start.
    button->setMinimumHeight(30);
    return button;
}

} // namespace

// Builds both faces of the card once, idle and running, in one layout; show() then makes just one
// of them visible. The clicks go to the view, and the card changes only when the view shows it a
// new state.
FocusCard::FocusCard(LimitsView &view, QWidget *parent) : Card(parent, 18), m_view(view)
{
    setObjectName(QStringLiteral("focusCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(0);

    m_idle = new QWidget(this);
    auto *idle = new QVBoxLayout(m_idle);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(12);
    idle->addWidget(headingLabel(QStringLiteral("Start a focus session"), Fonts::sized(18, QFont::DemiBold), m_idle));
    m_idleLine = secondaryLabel({}, m_idle);
    m_idleLine->setObjectName(QStringLiteral("idleLine"));
    idle->addWidget(m_idleLine);
    // Each option pairs the minutes with their label, and the picked minutes go to setLength() as
    // they are.
    QList<SegmentedPicker::Option> lengths;
    for (qint64 m : Tracking::focusLengths)
        lengths.append({m, LimitsView::lengthLabel(m)});
    m_length = new SegmentedPicker(lengths, view.length(), m_idle);
    m_length->setObjectName(QStringLiteral("length"));
    m_length->setAccessibleName(QStringLiteral("Length"));
    QObject::connect(m_length, &SegmentedPicker::picked, &view, [this](qint64 m) { m_view.setLength(m); });
    idle->addWidget(m_length, 0, Qt::AlignLeading);
    auto *idleRow = new QHBoxLayout;
    m_choose = large(plainButton(QStringLiteral("Choose Apps"), m_idle));
    m_choose->setObjectName(QStringLiteral("chooseFocusApps"));
    QObject::connect(m_choose, &QPushButton::clicked, &view,
                     [this] { m_view.setPicking(LimitsView::Picking::focus); });
    // Made without a text, because the label names an end time that moves with the clock; show()
    // sets it.
    m_start = large(new ProminentButton({}, &Palette::accentDeep, m_idle));
    m_start->setObjectName(QStringLiteral("start"));
    QObject::connect(m_start, &QAbstractButton::clicked, &view, [this] { m_view.startFocus(); });
    idleRow->addWidget(m_choose);
    idleRow->addStretch(1);
    idleRow->addWidget(m_start);
    idle->addLayout(idleRow);
    layout->addWidget(m_idle);

    m_running = new QWidget(this);
    auto *running = new QVBoxLayout(m_running);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(12);
    m_title = headingLabel({}, Fonts::sized(22, QFont::Bold), m_running);
    m_title->setObjectName(QStringLiteral("focusTitle"));
    running->addWidget(m_title);
    m_line = secondaryLabel({}, m_running);
    m_line->setObjectName(QStringLiteral("focusLine"));
    m_line->setFont(Fonts::equalDigits(QFont()));
    running->addWidget(m_line);
    auto *runRow = new QHBoxLayout;
    // One button for each break length: 5 gives "5 Minute Break" with the object name "break5".
    // The click handler copies m, since the loop variable is gone by the time of a click.
    for (qint64 m : LimitsView::breakLengths) {
        QPushButton *b = large(plainButton(QString::number(m) + QStringLiteral(" Minute Break"), m_running));
        b->setObjectName(QStringLiteral("break%1").arg(m));
        QObject::connect(b, &QPushButton::clicked, &view, [this, m] { m_view.takeBreak(m); });
        runRow->addWidget(b);
        m_breaks.append(b);
    }
    runRow->addStretch(1);
    m_end = large(plainButton(QStringLiteral("End Focus"), m_running));
    m_end->setObjectName(QStringLiteral("endFocus"));
    // This only asks: the session ends once the confirmation that the view opens is answered with
    // "End Focus".
    QObject::connect(m_end, &QPushButton::clicked, &view, [this] { m_view.setEnding(true); });
    runRow->addWidget(m_end);
    running->addLayout(runRow);
    layout->addWidget(m_running);
    // The card starts on its idle face until the first show() decides.
    m_running->hide();
}

void FocusCard::show(const FocusCardState &s, qint64 length)
{
    // The length is compared beside the state because the picker shows it directly. Before the
    // first call nothing is remembered, so that call fills everything.
    if (m_shown && m_shown->first == s && m_shown->second == length)
        return;
    m_shown = std::pair(s, length);
    // Both faces are filled whichever is visible. While no session runs, the title and the line
    // arrive empty, which does no harm on a hidden face.
    m_idle->setVisible(!s.running);
    m_running->setVisible(s.running);
    m_idleLine->setText(s.idleLine);
    m_length->setValue(length);
    m_start->setText(s.startLabel);
    m_start->setEnabled(s.canStart);
    m_title->setText(s.title);
    m_line->setText(s.line);
    // The break buttons share one flag. The const view keeps the loop from detaching the Qt list.
    for (QPushButton *b : std::as_const(m_breaks))
        b->setEnabled(s.canBreak);
}

} // namespace LimitsParts

} // namespace Plenwick
