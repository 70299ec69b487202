/*
 * Shows the plan block running at a given minute, or else the next one, with a progress line and a
 * button to mark the running block done. Each new minute comes in through setNow(), which compares
 * what the texts would show with what they show already and mostly moves just the line. When that
 * differs, or when the plan or tasks change, refresh() works out the texts, strike-out, line and
 * button again from the model.
 */
#include "app/today/NowBar.h"

#include "app/look/Controls.h"

#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/state/Model.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {
constexpr int progressWidth = 420;
constexpr int progressHeight = 6;
} // namespace


NowBar::NowBar(Model &model, QWidget *parent) : Card(parent, 18), m_model(model)
{
    setObjectName(QStringLiteral("nowBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(18);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_caption = new TintLabel(&Palette::secondary, this);
    m_caption->setFont(Fonts::detail());
    m_headline = new CappedLabel(2, this);
    m_detail = new TintLabel(&Palette::secondary, this);
    m_detail->setFont(Fonts::equalDigits(Fonts::detail()));
    m_progressRow = new QWidget(this);
    auto *progressLayout = new QVBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 6, 0, 0);
    // The shared progress line, at most 420 wide, kept to the left.
    m_progress = new ProgressLine(m_progressRow);
    m_progress->setFixedHeight(progressHeight);
    m_progress->setMaximumWidth(progressWidth);
    m_progress->setMinimumWidth(0);
    progressLayout->addWidget(m_progress);
    texts->addWidget(m_caption);
    texts->addWidget(m_headline);
    texts->addWidget(m_detail);
    texts->addWidget(m_progressRow);
    row->addLayout(texts, 1);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("markDone"));
    m_button->setFont(Fonts::detail());
    m_button->setMinimumHeight(32);
    m_button->setIconSize(QSize(16, 16));
    m_button->setIcon(Symbols::icon(QStringLiteral("checkmark"), &Palette::primary));
    connect(m_button, &QPushButton::clicked, this, &NowBar::markDone);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    // These go straight to refresh(): a renamed block or a changed done mark is not part of what
    // setNow() compares, so it would go unnoticed there.
    connect(&model, &Model::planChanged, this, &NowBar::refresh);
    connect(&model, &Model::tasksChanged, this, &NowBar::refresh);
    // Runs last because it writes to the widgets made above.
    refresh();
}

namespace {

// What the texts are made of at a minute: the blocks named and the whole minutes shown.
NowBar::Shown shownAt(const Model &model, double now)
{
    // At most one id is set, since the next block is looked up only when none is running; with
    // neither, both ids are null and the minutes are 0. Rounding makes the value change at the
    // half minute: 24.6 left gives 25, 24.4 gives 24.
    const std::optional<PlanBlock> current = model.block(now);
    const std::optional<PlanBlock> next = current ? std::nullopt : model.nextBlock(now);
    const double left = current ? current->end - now : next ? next->start - now : 0;
    return {current ? current->id : QUuid(), next ? next->id : QUuid(), std::round(left)};
}

} // namespace

void NowBar::setNow(double now)
{
    if (now == m_now)
        return;
    m_now = now;
    // Most seconds move only the progress line: the texts change with the whole minutes they
    // show, and the plan and the tasks with their own signals.
    if (m_shown && *m_shown == shownAt(m_model, now)) {
        // With nothing running the line is hidden and there is nothing to move. In a block from
        // 540 to 600, minute 555 gives 15 / 60 = 0.25; the cap keeps the value from passing the
        // full line.
        if (const std::optional<PlanBlock> current = m_model.block(now))
            m_progress->setValue(std::min((now - current->start) / (current->end - current->start), 1.0));
        return;
    }
    refresh();
}

void NowBar::markDone()
{
    // Reads the clock again instead of using m_now, so the click acts on the block running at that
    // moment. If none is, nothing happens; a second click on the same block toggles it back.
    const double minute = m_model.nowMinute(m_model.clock().now());
    if (const auto block = m_model.block(minute))
        m_model.toggleDone(*block);
}

void NowBar::refresh()
{
    // Remembered before drawing, so the next setNow() compares with exactly the state drawn here.
    m_shown = shownAt(m_model, m_now);
    const std::optional<PlanBlock> current = m_model.block(m_now);
    const bool done = m_model.isDone(current);
    QString caption;
    QString headline;
    QString detail;
    if (current) {
        caption = QStringLiteral("Do this now");
        headline = current->title;
        detail = clockText(current->start) + QStringLiteral(" to ") + clockText(current->end) + QStringLiteral(", ")
               + durationText(current->end - m_now) + QStringLiteral(" left");
    } else {
        caption = QStringLiteral("Right now, nothing is planned");
        // With no later block either, the detail stays empty and only the caption and headline
        // speak.
        if (const std::optional<PlanBlock> next = m_model.nextBlock(m_now)) {
            headline = QStringLiteral("Next: ") + next->title;
            detail = QStringLiteral("At ") + clockText(next->start) + QStringLiteral(", in ")
                   + durationText(next->start - m_now);
        } else {
            headline = QStringLiteral("You're free for the rest of the day");
        }
    }
    // Each text, and the font below, is set only when it differs, which spares the labels needless
    // updates when a refresh changes little.
    if (m_caption->text() != caption)
        m_caption->setText(caption);
    if (m_headline->text() != headline)
        m_headline->setText(headline);
    // The font is built afresh each time, so a strike-out left by a finished block disappears when
    // the next one takes over.
    QFont font = Fonts::sized(26, QFont::Bold);
    font.setStrikeOut(done);
    if (m_headline->font() != font)
        m_headline->setFont(font);
    if (m_detail->text() != detail)
        m_detail->setText(detail);

    // Hiding the row rather than the line also removes its 6 px top margin. progress() reads this
    // hidden state.
    m_progressRow->setVisible(current.has_value());
    if (current)
        m_progress->setValue(std::min((m_now - current->start) / (current->end - current->start), 1.0));

    // Breaks show their times and progress but cannot be marked done, so they get no button.
    const bool button = current && !current->isBreak;
    m_button->setVisible(button);
    const QString label = done ? QStringLiteral("Done") : QStringLiteral("Mark Done");
    if (m_button->text() != label)
        m_button->setText(label);
}

QString NowBar::caption() const { return m_caption->text(); }
QString NowBar::headline() const { return m_headline->text(); }
QString NowBar::detail() const { return m_detail->text(); }
bool NowBar::isStruck() const { return m_headline->font().strikeOut(); }

std::optional<double> NowBar::progress() const
{
    // While the row is hidden the line still holds the value of the last running block, so none is
    // returned instead.
    if (m_progressRow->isHidden())
        return std::nullopt;
    return m_progress->value();
}

// Null stands for a button that is not offered, as in a break or with nothing running; callers
// have to check for it.
QPushButton *NowBar::button() const { return m_button->isHidden() ? nullptr : m_button; }

} // namespace Plenwick
