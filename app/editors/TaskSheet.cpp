/*
 * Edits a task through a plain state object, with the widgets as its view. TaskSheetState turns a
 * stored task, or a day for a new one, into field values, and finalDraft() turns them back into a
 * draft. Each control writes its value into the state and then calls refresh(), which enables Save
 * by canSave(). save() tests the same final draft again, turns it into a change and hands that to
 * the store. The choice lists are rebuilt from the state, so they can be refilled while the sheet
 * is open without losing what was picked.
 */
#include "app/editors/TaskSheet.h"

#include "account/Day.h"
#include "account/Text.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/PlainField.h"
#include "app/look/SymbolView.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/state/AccountStore.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace Plenwick {

namespace {

// The whole numbers among the pieces of `text` between `separator`s, as day and clock texts are read.
QList<qint64> numbersIn(const QString &text, QChar separator)
{
    QList<qint64> numbers;
    for (const QStringView piece : QStringView(text).split(separator, Qt::SkipEmptyParts)) {
        // A piece that is no whole number is left out and later ones move up: "14:30" gives 14 and
        // 30, but "x:30" gives just 30, which the caller then reads as the hour.
        if (const auto n = Account::wholeNumber(piece))
            numbers.append(*n);
    }
    return numbers;
}

QString dayText(QDate day)
{
    // Padded with zeros to a fixed width, so 5 March of the year 800 becomes "0800-03-05".
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

// A grouped form: its rows in one rounded box, a hairline between neighbours.
class FormBox : public QWidget {
public:
    explicit FormBox(QWidget *parent) : QWidget(parent)
    {
        m_rows = new QVBoxLayout(this);
        m_rows->setContentsMargins(0, 0, 0, 0);
        // The rows touch, so a hairline at the top of a row lies right on the border between two
        // neighbours.
        m_rows->setSpacing(0);
    }
    // A row with a label on the leading side and its control on the trailing side.
    QWidget *addRow(const QString &label, QWidget *control)
    {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 7, 12, 7);
        if (!label.isEmpty()) {
            auto *text = new QLabel(label, row);
            text->setTextFormat(Qt::PlainText);
            text->setBuddy(control);
            line->addWidget(text);
        }
        line->addStretch(1);
        // Controls are created without a parent; the row takes them over and deletes them with
        // itself.
        control->setParent(row);
        line->addWidget(control);
        m_rows->addWidget(row);
        // The row is returned so that the caller can hide or slide label and control together.
        return row;
    }
    // No stretch is added here, so the content gets the full width and long text can wrap in it.
    QWidget *addWide(QWidget *content)
    {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 9, 12, 9);
        content->setParent(row);
        line->addWidget(content);
        m_rows->addWidget(row);
        return row;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(Palette::primary(), 0.08), 1));
        p.setBrush(Look::isDark() ? withOpacity(Palette::primary(), 0.05) : QColor(Qt::white));
        p.drawRoundedRect(r, 8, 8);
        // Hairlines between the visible rows.
        bool first = true;
        for (int i = 0; i < m_rows->count(); ++i) {
            QWidget *w = m_rows->itemAt(i)->widget();
            // Hidden or fully collapsed rows are passed over, so they leave no second line on the
            // same border. With visible rows at 0, 36 and 72 the lines are drawn at 36 and 72.
            if (!w || !w->isVisible() || w->height() == 0)
                continue;
            if (!first)
                p.fillRect(QRectF(12, w->y(), width() - 24, 1), Palette::hairline());
            first = false;
        }
    }

private:
    QVBoxLayout *m_rows;
};

QString capitalised(const QString &word)
{
    // For display only: fillCategories() keeps the unchanged word as the item's data, and that is
    // what goes into the draft.
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

} // namespace

// --- State ----------------------------------------------------------------------------------

TaskSheetState::TaskSheetState(const std::optional<Account::TaskRow> &original, const std::optional<QString> &day,
                               const QDateTime &now, const LocalCalendar &calendar)
    : original(original),
      draft(original ? Account::TaskDraft(*original)
                     : Account::TaskDraft(day ? *day : Account::Day::today(now, calendar.zone())))
{
    // The day: the draft's date (today when it has none) as a local date; any other text shows today.
    const QDateTime dayStart = calendar.dateOfDay(draft.date.value_or(Account::Day::today(now, calendar.zone())), now);
    // The parameter has the same name as the member, so this-> is needed to reach the field.
    this->day = calendar.date(dayStart);

    // The start: hour and minute from the clock text (09:00 when there is none); a time no day has
    // falls back to the time of day of the picked day's moment (00:00 for a day read from its text).
    const QList<qint64> parts = numbersIn(draft.start.value_or(QStringLiteral("09:00")), QLatin1Char(':'));
    // Missing parts are filled in: a text without numbers gives 9:00, and "7" gives 7:00.
    const qint64 hour = parts.isEmpty() ? 9 : parts.at(0);
    const qint64 minute = parts.size() < 2 ? 0 : parts.at(1);
    // A text such as "25:00" would make an invalid QTime, so it takes the other branch.
    if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) {
        time = QTime(int(hour), int(minute));
    } else {
        const QTime of = dayStart.toTimeZone(calendar.zone()).time();
        time = QTime(of.hour(), of.minute());
    }
    // Depends on whether a start is stored, not on whether it could be read. An untimed task still
    // has 09:00 waiting in the time field for when the box is ticked.
    timed = draft.start.has_value();
}

Account::TaskDraft TaskSheetState::finalDraft() const
{
    // Works on a copy, so it can be called at every refresh without touching what is being edited.
    Account::TaskDraft out = draft;
    // A repeating task keeps its series' first day; an undated one-off stays undated.
    if (!original || (!original->recurrence && original->date))
        out.date = dayText(day);
    // Without a time the start is dropped from the result, but the state keeps it: ticking the box
    // again brings the same time back. 9:05 is written as "09:05".
    out.start = timed ? std::optional<QString>(QString::asprintf("%02d:%02d", time.hour(), time.minute())) : std::nullopt;
    return out;
}

QList<qint64> TaskSheetState::lengthOptions() const
{
    QList<qint64> options{15, 30, 45, 60, 90, 120, 180};
    // A length outside the usual list is added so that it can be shown: a draft of 25 gives 15,
    // 25, 30 and so on. The draft decides, so the extra entry is gone once another length is
    // picked.
    if (draft.minutes && !options.contains(*draft.minutes))
        options.append(*draft.minutes);
    std::sort(options.begin(), options.end());
    return options;
}

QStringList TaskSheetState::categoryOptions() const
{
    QStringList options = Account::TaskDraft::categories();
    // Unlike the lengths, this looks at the original task, so its unusual category stays on offer
    // after another one is picked.
    const std::optional<QString> stored = original ? original->category : std::nullopt;
    if (stored && !stored->isEmpty() && !options.contains(*stored))
        options.append(*stored);
    return options;
}

QList<Account::ProjectRow> TaskSheetState::projectOptions(const Account::AccountData &data) const
{
    QList<Account::ProjectRow> options;
    for (const Account::ProjectRow &p : data.projects) {
        // Archived projects are left out, except the one the task was stored with. A project with
        // no archived value counts as active.
        if (!p.archived.value_or(false) || (original && original->project_id == p.id))
            options.append(p);
    }
    return options;
}

// Judges finalDraft() and not the raw draft, since the day and the time are merged in there.
bool TaskSheetState::canSave(bool loaded) const { return loaded && !finalDraft().problem(); }

// --- Sheet ----------------------------------------------------------------------------------

TaskSheet::TaskSheet(AccountStore &store, Platform::Clock &clock, LocalCalendar calendar,
                     const std::optional<Account::TaskRow> &original, const std::optional<QString> &day,
                     QWidget *parent)
    : QDialog(parent), m_store(store), m_clock(clock), m_calendar(std::move(calendar)),
      m_state(original, day, clock.now(), m_calendar)
{
    // The state was built from the member m_calendar, as the parameter has been moved from;
    // m_calendar must therefore be declared before m_state.
    setObjectName(QStringLiteral("taskSheet"));
    setWindowTitle(original ? QStringLiteral("Edit Task") : QStringLiteral("New Task"));
    setFixedSize(440, 440);
    setFont(Fonts::body());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBox = new QHBoxLayout;
    titleBox->setContentsMargins(20, 20, 20, 20);
    // Return in the field is left to the sheet, which presses Save when it is enabled.
    m_title = plainField(QStringLiteral("What do you want to do?"), Fonts::sized(17, QFont::DemiBold), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    // textEdited reports typing but not setText(), so filling the field does not run the handler.
    m_title->setText(m_state.draft.title);
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state.draft.title = text;
        refresh();
    });
    titleBox->addWidget(m_title);
    column->addLayout(titleBox);

    auto *formArea = new QHBoxLayout;
    formArea->setContentsMargins(20, 0, 20, 0);
    auto *form = new FormBox(this);
    formArea->addWidget(form);
    column->addLayout(formArea);

    // A repeating task gets a note in place of the day field. m_day is created in the other branch
    // alone, so code that uses it must allow for that.
    if (m_state.original && m_state.original->recurrence) {
        auto *note = new QWidget;
        note->setObjectName(QStringLiteral("repeats"));
        auto *line = new QHBoxLayout(note);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new SymbolView(QStringLiteral("repeat"), 14, [] { return Palette::secondary(); }, note));
        auto *text = new TintLabel(QStringLiteral("This task repeats. Changes apply to every repeat."),
                                   [] { return Palette::secondary(); }, note);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        form->addWide(note);
    } else {
        m_day = new QDateEdit;
        m_day->setObjectName(QStringLiteral("day"));
        m_day->setCalendarPopup(true);
        m_day->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
        m_day->setLocale(m_calendar.locale());
        QString format = m_calendar.locale().dateFormat(QLocale::ShortFormat);
        // A short date format may have a two-digit year, which would hide the century: "dd/MM/yy"
        // becomes "dd/MM/yyyy". The check comes first because replacing inside "yyyy" would double
        // it.
        if (!format.contains(QStringLiteral("yyyy")))
            format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        m_day->setDisplayFormat(format);
        // Set before the signal is connected, as are the tick box and the time below. Their
        // handlers call refresh(), which uses m_save, and that button does not exist yet.
        m_day->setDate(m_state.day);
        connect(m_day, &QDateEdit::dateChanged, this, [this](QDate d) {
            m_state.day = d;
            refresh();
        });
        form->addRow(QStringLiteral("Day"), m_day);
    }

    m_timed = new QCheckBox;
    m_timed->setObjectName(QStringLiteral("timed"));
    m_timed->setAccessibleName(QStringLiteral("Give it a time"));
    m_timed->setChecked(m_state.timed);
    connect(m_timed, &QCheckBox::toggled, this, [this](bool on) {
        m_state.timed = on;
        showStartRow(on);
        refresh();
    });
    form->addRow(QStringLiteral("Give it a time"), m_timed);

    m_time = new QTimeEdit;
    m_time->setObjectName(QStringLiteral("start"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setTime(m_state.time);
    connect(m_time, &QTimeEdit::timeChanged, this, [this](QTime t) {
        // Seconds are dropped, as the field and the saved text have hours and minutes only.
        m_state.time = QTime(t.hour(), t.minute());
        refresh();
    });
    m_startRow = form->addRow(QStringLiteral("Start"), m_time);
    // The first state is set directly; the slide is for later toggles.
    m_startRow->setVisible(m_state.timed);

    m_length = new QComboBox;
    m_length->setObjectName(QStringLiteral("length"));
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // refilling a list does not write back into the state.
    connect(m_length, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_length->itemData(index);
        // "Not set" carries no data, so its invalid variant becomes an empty length.
        m_state.draft.minutes = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
        // Rebuilt at once, so that an unusual length which is no longer chosen leaves the list.
        fillLengths();
        refresh();
    });
    form->addRow(QStringLiteral("Length"), m_length);

    m_project = new QComboBox;
    m_project->setObjectName(QStringLiteral("project"));
    connect(m_project, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_project->itemData(index);
        m_state.draft.project = v.isValid() ? Account::parseUuid(v.toString()) : std::nullopt;
        refresh();
    });
    form->addRow(QStringLiteral("Project"), m_project);

    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("category"));
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        m_state.draft.category = m_category->itemData(index).toString();
        refresh();
    });
    form->addRow(QStringLiteral("Category"), m_category);
    for (QComboBox *box : {m_length, m_project, m_category})
        box->setMinimumWidth(160);

    // The sheet's size is fixed, so this stretch takes up the height that the start row gains or
    // gives back.
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Keeps Return for Save even when Cancel has the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_save = new QPushButton(original ? QStringLiteral("Save") : QStringLiteral("Add Task"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &TaskSheet::save);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // The lists are filled from the state before the first refresh(), which also sets Save for the
    // first time.
    fillLengths();
    fillProjects();
    fillCategories();
    // The project choices and the default button follow the account while the sheet is open.
    connect(&m_store, &AccountStore::dataChanged, this, [this] {
        fillProjects();
        refresh();
    });
    connect(&m_store, &AccountStore::loadedAtChanged, this, &TaskSheet::refresh);
    connect(&Look::notifier(), &Look::Notifier::changed, this, [this] { update(); });
    refresh();
}

void TaskSheet::fillLengths()
{
    // Clearing and refilling would otherwise emit currentIndexChanged for states that exist only
    // halfway through.
    QSignalBlocker block(m_length);
    m_length->clear();
    m_length->addItem(QStringLiteral("Not set"));
    for (const qint64 minutes : m_state.lengthOptions())
        m_length->addItem(durationText(double(minutes)), QVariant::fromValue(minutes));
    // lengthOptions() includes the draft's own length, so the lookup finds it. The value is
    // searched for with the same qint64 type it was stored with.
    m_length->setCurrentIndex(m_state.draft.minutes ? m_length->findData(QVariant::fromValue(*m_state.draft.minutes)) : 0);
}

void TaskSheet::fillProjects()
{
    // The choice is restored from the draft and not from the old index, because rows can move: if
    // an earlier project is archived, the chosen one slips from index 3 to 2.
    QSignalBlocker block(m_project);
    m_project->clear();
    m_project->addItem(QStringLiteral("None"));
    for (const Account::ProjectRow &p : m_state.projectOptions(m_store.data()))
        m_project->addItem(p.name, Account::uuidText(p.id));
    // A project the account does not offer shows no choice and stays as it is unless one is picked.
    m_project->setCurrentIndex(m_state.draft.project ? m_project->findData(Account::uuidText(*m_state.draft.project)) : 0);
}

void TaskSheet::fillCategories()
{
    QSignalBlocker block(m_category);
    m_category->clear();
    for (const QString &c : m_state.categoryOptions())
        m_category->addItem(capitalised(c), c);
    // A category that is not in the list gives -1, so the box shows no choice and the draft keeps
    // its value.
    m_category->setCurrentIndex(m_category->findData(m_state.draft.category));
}

void TaskSheet::showStartRow(bool shown)
{
    const int full = m_startRow->sizeHint().height();
    // A row in mid-slide is lower than its full height, so the new slide starts from its current
    // height; a hidden row starts from 0.
    const int from = m_startRow->isVisible() ? std::min(m_startRow->height(), full) : 0;
    if (shown && !m_startRow->isVisible()) {
        // The limit is set before the row is shown, or it would appear at full height for a
        // moment.
        m_startRow->setMaximumHeight(0);
        m_startRow->show();
    }
    if (m_slide)
        m_slide->stop(); // a toggle during the slide turns it around from where it is
    // The callbacks hold a guarded pointer, which turns null if the row is deleted before they
    // run.
    QPointer<QWidget> row(m_startRow);
    QVariantAnimation *slide = Motion::animate(m_startRow, from, shown ? full : 0, Spring{0.5, 0.85},
                                               [row](double h) {
                                                   if (row)
                                                       row->setMaximumHeight(std::max(0, int(std::lround(h))));
                                               });
    const auto settle = [row, shown] {
        if (!row)
            return;
        // Without lifting the limit, a row that has slid out would keep the last animated height
        // as its maximum.
        row->setMaximumHeight(QWIDGETSIZE_MAX);
        row->setVisible(shown);
    };
    m_slide = slide;
    // If no animation was made, the row goes to its end state straight away.
    if (slide)
        connect(slide, &QVariantAnimation::finished, this, settle);
    else
        settle();
}

void TaskSheet::refresh()
{
    m_save->setEnabled(m_state.canSave(m_store.loadedAt().has_value()));
    update();
}

void TaskSheet::save()
{
    const Account::TaskDraft final = m_state.finalDraft();
    // Tested again here, because the account may have changed since Save was last enabled, and a
    // draft with a problem must not reach the store.
    if (final.problem() || !m_store.loadedAt())
        return;
    // An existing task is compared as original and final draft; a new one is stamped with the
    // current time. Either may yield no change, in which case nothing goes to the store and the
    // sheet still closes.
    std::optional<Account::Change> change = m_state.original ? Account::edit(*m_state.original, final)
                                                             : Account::newTask(final, m_clock.now());
    if (change) {
        const Sync::Data patch = change->patch;
        // The patch is copied into the lambda, so it outlives the sheet, and it is the same
        // whatever fields are stored by then.
        m_store.edit(change->table, change->id, [patch](const Sync::Data &) { return patch; });
    }
    accept();
}

} // namespace Plenwick
