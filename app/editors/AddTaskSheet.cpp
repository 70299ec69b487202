/*
 * Collects a title, a project and an optional time slot, and writes them to the model as a task
 * and a plan block. Each change of start, length or plan runs refreshSlot(), which looks for a
 * clash with overlap() and words the result with slotText(). The time toggle runs showSlot(),
 * which slides the slot rows and refits the sheet's height on every step. Times are minutes since
 * midnight, kept as item data in the two combo boxes. A clash is reported but does not stop add().
 */
#include "app/editors/AddTaskSheet.h"

#include "account/Text.h"
#include "app/look/Controls.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/PlainField.h"
#include "app/look/SymbolLine.h"
#include "app/state/Model.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace Plenwick {

namespace {

constexpr int sheetWidth = 440;

// The form's rows on one rounded card, as a grouped form shows them.
class FormGroup : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Palette::hairline(), 1));
        p.setBrush(Look::isDark() ? Palette::surfaceRaised() : Palette::surface());
        // The half-pixel inset keeps the whole 1-pixel outline inside the widget and on pixel
        // centres, so it is neither cut off nor blurred.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// Both parts of the form are made here, so that two separate layouts have the same spacing and
// read as one form.
QFormLayout *formIn(QWidget *parent)
{
    auto *form = new QFormLayout(parent);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    return form;
}

QLabel *formLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

} // namespace

const QStringList &AddTaskSheet::projects()
{
    // Built once and kept for the program's life, so the returned reference stays valid. The first
    // entry is the sheet's preselected project.
    static const QStringList names{QStringLiteral("Mac app"), QStringLiteral("Client work"), QStringLiteral("Meetings"),
                                   QStringLiteral("Personal")};
    return names;
}

QList<double> AddTaskSheet::starts()
{
    QList<double> minutes;
    // Thirteen entries: 870 is 14:30 and the last, 870 + 15 * 12 = 1050, is 17:30. These values
    // are exact as doubles, so the constructor can look one up with indexOf().
    for (int i = 0; i <= 12; ++i)
        minutes << 870.0 + 15.0 * i;
    return minutes;
}

QList<double> AddTaskSheet::lengths() { return {15, 30, 45, 60, 90}; }

std::optional<PlanBlock> AddTaskSheet::overlap(const QList<PlanBlock> &plan, double start, double length)
{
    const double end = start + length;
    for (const PlanBlock &block : plan) {
        // Both comparisons are strict. For a slot of 930 to 960, a block from 960 to 990 fails the
        // first test and is skipped, while one from 945 to 975 passes both and is returned.
        if (block.start < end && block.end > start)
            return block;
    }
    return std::nullopt;
}

// Expects the result of overlap() for the same start and length. On a clash the times shown are
// the block's and not the slot's: a block "Review" from 945 to 975 gives "Overlaps with Review,
// 15:45 to 16:15".
QString AddTaskSheet::slotText(const std::optional<PlanBlock> &overlapping, double start, double length)
{
    if (!overlapping)
        return clockText(start) + QStringLiteral(" to ") + clockText(start + length) + QStringLiteral(" is free");
    return QStringLiteral("Overlaps with ") + overlapping->title + QStringLiteral(", ") + clockText(overlapping->start) +
           QStringLiteral(" to ") + clockText(overlapping->end);
}

AddTaskSheet::AddTaskSheet(Model &model, QWidget *window) : QDialog(window), m_model(model)
{
    setObjectName(QStringLiteral("addTaskSheet"));
    setWindowTitle(QStringLiteral("Add Task"));
    setFixedWidth(sheetWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = plainField(QStringLiteral("What do you want to do?"),
                         Fonts::sized(Fonts::title2().pixelSize(), QFont::DemiBold), this);
    m_title->setObjectName(QStringLiteral("title"));
    auto *titleRow = new QVBoxLayout;
    titleRow->setContentsMargins(20, 20, 20, 20);
    titleRow->addWidget(m_title);
    column->addLayout(titleRow);

    // The form: project and the time toggle always; start, length and the slot line while timed.
    auto *group = new FormGroup(this);
    group->setObjectName(QStringLiteral("form"));
    auto *groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(14, 12, 14, 12);
    groupColumn->setSpacing(10);
    auto *always = new QWidget(group);
    QFormLayout *top = formIn(always);
    top->setContentsMargins(0, 0, 0, 0);
    m_project = new QComboBox(always);
    m_project->setObjectName(QStringLiteral("project"));
    m_project->addItems(projects());
    m_project->setCurrentIndex(0);
    QLabel *projectLabel = formLabel(QStringLiteral("Project"), m_project, always);
    top->addRow(projectLabel, m_project);
    m_timed = new Switch(QStringLiteral("Give it a time today"), always);
    m_timed->setObjectName(QStringLiteral("timed"));
    // Checked before toggled is connected further down, so opening the sheet does not start a
    // fold.
    m_timed->setChecked(true);
    top->addRow(m_timed);
    groupColumn->addWidget(always);

    // The slot rows sit in a widget of their own, so showSlot() can limit their height and hide
    // them as one.
    m_slotRows = new QWidget(group);
    m_slotRows->setObjectName(QStringLiteral("slot"));
    QFormLayout *slot = formIn(m_slotRows);
    slot->setContentsMargins(0, 0, 0, 0);
    m_start = new QComboBox(m_slotRows);
    m_start->setObjectName(QStringLiteral("start"));
    for (double minute : starts())
        m_start->addItem(clockText(minute), minute);
    // 930 is 15:30, the fifth entry. The value has to stay in starts(): indexOf() would otherwise
    // give -1, leaving the box without a choice and start() reading 0.
    m_start->setCurrentIndex(int(starts().indexOf(930.0)));
    m_length = new QComboBox(m_slotRows);
    m_length->setObjectName(QStringLiteral("length"));
    for (double minutes : lengths())
        m_length->addItem(durationText(minutes), minutes);
    m_length->setCurrentIndex(int(lengths().indexOf(30.0)));
    QLabel *startLabel = formLabel(QStringLiteral("Start"), m_start, m_slotRows);
    QLabel *lengthLabel = formLabel(QStringLiteral("Length"), m_length, m_slotRows);
    slot->addRow(startLabel, m_start);
    slot->addRow(lengthLabel, m_length);
    m_slotLine = new SymbolLine(m_slotRows);
    m_slotLine->setObjectName(QStringLiteral("slotLine"));
    slot->addRow(m_slotLine);
    groupColumn->addWidget(m_slotRows);
    // The two parts of the form share one label column.
    int labelWidth = 0;
    // Each QFormLayout sizes its label column by its own labels, so the widest of the three sets
    // the minimum for all.
    for (QLabel *label : {projectLabel, startLabel, lengthLabel})
        labelWidth = qMax(labelWidth, label->sizeHint().width());
    for (QLabel *label : {projectLabel, startLabel, lengthLabel})
        label->setMinimumWidth(labelWidth);

    auto *groupRow = new QVBoxLayout;
    groupRow->setContentsMargins(20, 0, 20, 0);
    groupRow->addWidget(group);
    column->addLayout(groupRow);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take Return
    // from Add Task.
    m_cancel->setAutoDefault(false);
    m_add = new QPushButton(QStringLiteral("Add Task"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    // A title of blanks counts as empty; add() applies the same test.
    const auto refreshAdd = [this] { m_add->setEnabled(!Account::trimBlanks(m_title->text()).isEmpty()); };
    connect(m_title, &QLineEdit::textChanged, this, refreshAdd);
    connect(m_start, &QComboBox::currentIndexChanged, this, &AddTaskSheet::refreshSlot);
    connect(m_length, &QComboBox::currentIndexChanged, this, &AddTaskSheet::refreshSlot);
    connect(&m_model, &Model::planChanged, this, &AddTaskSheet::refreshSlot);
    connect(m_timed, &QAbstractButton::toggled, this, &AddTaskSheet::showSlot);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &AddTaskSheet::add);
    // The signals report later changes only, so the button and the slot line get their first state
    // by hand.
    refreshAdd();
    refreshSlot();
    m_title->setFocus();
}

QString AddTaskSheet::project() const { return m_project->currentText(); }
// Reads the minutes stored with the item, not its displayed text.
double AddTaskSheet::start() const { return m_start->currentData().toDouble(); }
double AddTaskSheet::length() const { return m_length->currentData().toDouble(); }

QString AddTaskSheet::slotLine() const { return m_slotLine->text(); }

// Checks the plan afresh instead of reading the slot line.
bool AddTaskSheet::slotFree() const { return !overlap(m_model.plan(), start(), length()); }

void AddTaskSheet::refreshSlot()
{
    const std::optional<PlanBlock> over = overlap(m_model.plan(), start(), length());
    if (over)
        m_slotLine->set(QStringLiteral("exclamationmark.triangle"), slotText(over, start(), length()),
                        [] { return Palette::danger(); });
    else
        m_slotLine->set(QStringLiteral("checkmark"), slotText(over, start(), length()),
                        [] { return Palette::secondary(); });
}

void AddTaskSheet::fitHeight()
{
    // The rows' visibility reaches the layouts above them only through posted events; measure
    // now instead, from the form up.
    for (QWidget *w = m_slotRows->parentWidget(); w && w != this; w = w->parentWidget()) {
        // A layout caches its size hint. Each one is cleared and laid out again before its parent
        // is measured, or the parent would add up old heights.
        if (w->layout()) {
            w->layout()->invalidate();
            w->layout()->activate();
        }
        w->updateGeometry();
    }
    layout()->invalidate();
    layout()->activate();
    // Wrapped text makes the height depend on the width, so it is asked for at the sheet's fixed
    // width.
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(sheetWidth)
                                                 : layout()->totalSizeHint().height());
}

void AddTaskSheet::showSlot(bool shown)
{
    // The rows below the toggle fold in and out on the spring; the sheet's height follows.
    if (m_fold)
        m_fold->stop();
    // The rows' full height comes from their layout, which the height limit set during a fold does
    // not change.
    const int full = m_slotRows->layout()->totalSizeHint().height();
    // Hidden rows start from 0. Rows at rest have no real limit, so qMin gives the full height;
    // during a fold the limit is the current height. A fold stopped at 40 of 100 therefore turns
    // around from 40.
    const double from = m_slotRows->isHidden() ? 0 : qMin(m_slotRows->maximumHeight(), full);
    // The rows stay visible while they fold in as well; hiding them is left to the end. The limit
    // follows at once so that they do not appear at full height first.
    m_slotRows->setVisible(true);
    m_slotRows->setMaximumHeight(qRound(from));
    const auto done = [this, shown] {
        // Lifting the limit lets the rows take their natural height again and lets the next toggle
        // recognise them as being at rest.
        m_slotRows->setMaximumHeight(QWIDGETSIZE_MAX);
        m_slotRows->setVisible(shown);
        fitHeight();
    };
    m_fold = Motion::animate(this, from, shown ? full : 0.0, Spring{0.5, 0.85}, [this](double h) {
        // The limit is held at 0 or more, in case the spring swings past its end.
        m_slotRows->setMaximumHeight(qMax(0, qRound(h)));
        fitHeight();
    });
    // With no animation to wait for, the end state is applied at once.
    if (m_fold)
        connect(m_fold, &QVariantAnimation::finished, this, done);
    else
        done();
}

void AddTaskSheet::add()
{
    const QString title = Account::trimBlanks(m_title->text());
    // add() is public, so it cannot rely on the button having been disabled.
    if (title.isEmpty())
        return;
    m_model.addTask(m_title->text(), project());
    if (m_timed->isChecked()) {
        // The block carries the task's trimmed title: sample blocks and tasks are paired by title.
        PlanBlock block{QUuid::createUuid(), title, start(), start() + length(), project(), false};
        // The lambda refers to block itself, which lives until the end of this branch, so it has
        // to run within the call.
        m_model.changePlan([&block](QList<PlanBlock> &plan) { plan.append(block); });
    }
    accept();
}

} // namespace Plenwick
