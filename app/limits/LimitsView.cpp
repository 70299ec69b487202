#include "app/limits/LimitsView.h"

#include "app/limits/AddLimitSheet.h"
#include "app/limits/AppList.h"
#include "app/look/Card.h"
#include "app/look/ContentUnavailable.h"
#include "app/look/Controls.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/SheetPresenter.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/InstalledApps.h"
#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/Clock.h"
#include "tracking/Checked.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace Plenwick {

using Tracking::AppLimit;
using Tracking::Instant;
using Tracking::LimitedApp;
using Tracking::LimitSettings;

namespace {

QLabel *headingLabel(const QString &text, const QFont &font, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setFont(font);
    return label;
}

TintLabel *secondaryLabel(const QString &text, QWidget *parent, bool wrap = true)
{
    auto *label = new TintLabel(text, &Palette::secondary, parent);
    label->setWordWrap(wrap);
    return label;
}

// Only the sheet's default button answers Return.
QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

// The controls of the focus card, one size up.
template <typename Button>
Button *large(Button *button)
{
    button->setMinimumHeight(30);
    return button;
}

// Lays out one widget at most `widest` wide, centred across the width and at the top, as tall as
// its width needs.
class CentredColumn final : public QLayout {
public:
    CentredColumn(QWidget *parent, int widest) : QLayout(parent), m_widest(widest)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~CentredColumn() override { delete m_item; }

    void addItem(QLayoutItem *item) override
    {
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem *takeAt(int index) override
    {
        if (index != 0)
            return nullptr;
        return std::exchange(m_item, nullptr);
    }
    QSize sizeHint() const override
    {
        return m_item ? m_item->sizeHint().boundedTo(QSize(m_widest, QLAYOUTSIZE_MAX)) : QSize();
    }
    QSize minimumSize() const override { return m_item ? m_item->minimumSize() : QSize(); }
    QSize maximumSize() const override { return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX}; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return m_item ? m_item->heightForWidth(std::min(width, m_widest)) : 0;
    }
    void setGeometry(const QRect &r) override
    {
        QLayout::setGeometry(r);
        if (!m_item)
            return;
        const int w = std::min(r.width(), m_widest);
        int h = m_item->hasHeightForWidth() ? m_item->heightForWidth(w) : m_item->sizeHint().height();
        h = std::max(h, m_item->minimumSize().height());
        m_item->setGeometry(QRect(r.x() + (r.width() - w) / 2, r.y(), w, h));
    }

private:
    QLayoutItem *m_item = nullptr;
    int m_widest;
};

} // namespace

namespace LimitsParts {

// ---- Focus-session card

class FocusCard final : public Card {
public:
    FocusCard(LimitsView &view, QWidget *parent) : Card(parent, 18), m_view(view)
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
        QObject::connect(m_end, &QPushButton::clicked, &view, [this] { m_view.setEnding(true); });
        runRow->addWidget(m_end);
        running->addLayout(runRow);
        layout->addWidget(m_running);
        m_running->hide();
    }

    void show(const FocusCardState &s, qint64 length)
    {
        m_idle->setVisible(!s.running);
        m_running->setVisible(s.running);
        m_idleLine->setText(s.idleLine);
        m_length->setValue(length);
        m_start->setText(s.startLabel);
        m_start->setEnabled(s.canStart);
        m_title->setText(s.title);
        m_line->setText(s.line);
        for (QPushButton *b : std::as_const(m_breaks))
            b->setEnabled(s.canBreak);
    }

private:
    LimitsView &m_view;
    QWidget *m_idle;
    TintLabel *m_idleLine;
    SegmentedPicker *m_length;
    QPushButton *m_choose;
    ProminentButton *m_start;
    QWidget *m_running;
    QLabel *m_title;
    TintLabel *m_line;
    QList<QPushButton *> m_breaks;
    QPushButton *m_end;
};

// ---- One row of the app-limits card

class LimitRow final : public QWidget {
public:
    LimitRow(LimitsView &view, const QString &id, QWidget *parent) : QWidget(parent), m_view(view), m_id(id)
    {
        setObjectName(QStringLiteral("limitRow"));
        setProperty("limitId", id);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 12, 0, 12);
        line->setSpacing(14);
        line->addWidget(new InstalledIcon(id, 28, view.entries(), this), 0, Qt::AlignVCenter);

        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        m_name = new CappedLabel(1, this);
        QFont semibold; // only the weight: size and family come from the screen
        semibold.setWeight(QFont::DemiBold);
        m_name->setFont(semibold);
        m_name->setObjectName(QStringLiteral("name"));
        top->addWidget(m_name, 1);
        m_left = new TintLabel(&Palette::secondary, this);
        m_left->setObjectName(QStringLiteral("left"));
        m_left->setFont(Fonts::equalDigits(QFont()));
        top->addWidget(m_left, 0, Qt::AlignTrailing);
        column->addLayout(top);
        m_bar = new ProgressLine(this);
        m_bar->setObjectName(QStringLiteral("progress"));
        column->addWidget(m_bar);
        m_used = secondaryLabel({}, this, false);
        m_used->setObjectName(QStringLiteral("used"));
        m_used->setFont(Fonts::equalDigits(Fonts::callout()));
        column->addWidget(m_used);
        line->addLayout(column, 1);

        m_minutes = plainButton({}, this);
        m_minutes->setObjectName(QStringLiteral("dailyTime"));
        m_minutes->setFont(Fonts::equalDigits(QFont()));
        m_menu = new QMenu(m_minutes);
        for (qint64 m : LimitsView::limitMenuMinutes) {
            QAction *a = m_menu->addAction(durationText(double(m)));
            a->setData(m);
        }
        QObject::connect(m_menu, &QMenu::triggered, &view,
                         [this](QAction *a) { m_view.setMinutes(a->data().toLongLong(), m_id); });
        m_minutes->setMenu(m_menu);
        line->addWidget(m_minutes, 0, Qt::AlignVCenter);
        m_minutes->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

        m_close = new Switch(QStringLiteral("Close the app"), this);
        m_close->setObjectName(QStringLiteral("closeApp"));
        QObject::connect(m_close, &Switch::clicked, &view, [this](bool on) { m_view.setBlock(on, m_id); });
        line->addWidget(m_close, 0, Qt::AlignVCenter);

        m_remove = new QToolButton(this);
        m_remove->setObjectName(QStringLiteral("remove"));
        m_remove->setAutoRaise(true);
        m_remove->setAccessibleName(QStringLiteral("Remove"));
        m_remove->setToolTip(QStringLiteral("Remove this limit"));
        m_remove->setIconSize(QSize(16, 16));
        m_remove->setIcon(Symbols::icon(QStringLiteral("trash"), &Palette::secondary));
        QObject::connect(m_remove, &QToolButton::clicked, &view, [this] { m_view.removeLimit(m_id); });
        line->addWidget(m_remove, 0, Qt::AlignVCenter);

        outer->addLayout(line);
        outer->addWidget(new Divider(this));
    }

    QString id() const { return m_id; }
    QMenu *menu() const { return m_menu; }

    void show(const AppLimit &limit, const LimitRowState &s)
    {
        m_name->setText(limit.name);
        m_left->setText(s.left);
        if (s.timeUp != m_timeUp || !m_shown) {
            m_left->setColor(s.timeUp ? std::function<QColor()>(&Palette::danger) : std::function<QColor()>(&Palette::secondary));
            m_timeUp = s.timeUp;
        }
        m_bar->setValue(s.progress);
        m_used->setText(s.used);
        m_minutes->setText(s.minutes);
        m_minutes->setAccessibleName(QStringLiteral("Daily time for ") + limit.name);
        if (m_close->isChecked() != limit.block)
            m_close->setChecked(limit.block);
        m_close->setEnabled(s.canClose);
        const QString tip = s.canClose ? QStringLiteral("Off: it only tells you") : QStringLiteral("This app is never closed");
        if (m_close->toolTip() != tip)
            m_close->setToolTip(tip);
        m_shown = true;
    }

private:
    LimitsView &m_view;
    QString m_id;
    CappedLabel *m_name;
    TintLabel *m_left;
    ProgressLine *m_bar;
    TintLabel *m_used;
    QPushButton *m_minutes;
    QMenu *m_menu;
    Switch *m_close;
    QToolButton *m_remove;
    bool m_timeUp = false;
    bool m_shown = false;
};

// ---- App-limits card

class LimitsCard final : public Card {
public:
    LimitsCard(LimitsView &view, QWidget *parent) : Card(parent, 18), m_view(view)
    {
        setObjectName(QStringLiteral("limitsCard"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(0);
        QLabel *title = headingLabel(QStringLiteral("App limits"), Fonts::sized(18, QFont::DemiBold), this);
        title->setContentsMargins(0, 0, 0, 10);
        layout->addWidget(title);

        m_empty = new QWidget(this);
        auto *empty = new QVBoxLayout(m_empty);
        empty->setContentsMargins(0, 0, 0, 0);
        empty->setSpacing(0);
        TintLabel *none = secondaryLabel(QStringLiteral("No limits yet."), m_empty);
        none->setContentsMargins(0, 8, 0, 8);
        empty->addWidget(none);
        QPushButton *add = plainButton(QStringLiteral("Add Limit"), m_empty);
        add->setObjectName(QStringLiteral("addLimit"));
        QObject::connect(add, &QPushButton::clicked, &view, [this] { m_view.setPicking(LimitsView::Picking::limit); });
        empty->addWidget(add, 0, Qt::AlignLeading);
        layout->addWidget(m_empty);

        m_rowLayout = new QVBoxLayout;
        m_rowLayout->setSpacing(0);
        layout->addLayout(m_rowLayout);

        TintLabel *note = secondaryLabel(
            QStringLiteral("You get a warning 5 minutes before. There is no \"5 more minutes\" button. "
                           "An app that is asking to save is never forced to quit."),
            this);
        note->setObjectName(QStringLiteral("footnote"));
        note->setFont(Fonts::callout());
        note->setContentsMargins(0, 12, 0, 0);
        layout->addWidget(note);
    }

    // Rows keyed by id (and by how often the id came before, for a file that repeats one), so an
    // unchanged list only updates texts and never makes a widget.
    void show(const QList<AppLimit> &limits, const std::function<qint64(const QString &)> &used)
    {
        QStringList keys;
        keys.reserve(limits.size());
        QHash<QString, int> seen;
        for (const AppLimit &l : limits)
            keys << l.id + QLatin1Char('\n') + QString::number(seen[l.id]++);
        if (keys != m_keys) {
            QHash<QString, LimitRow *> old;
            for (qsizetype i = 0; i < m_rowWidgets.size(); ++i)
                old.insert(m_keys.at(i), m_rowWidgets.at(i));
            QList<LimitRow *> rows;
            for (qsizetype i = 0; i < keys.size(); ++i) {
                LimitRow *row = old.take(keys.at(i));
                if (!row)
                    row = new LimitRow(m_view, limits.at(i).id, this);
                m_rowLayout->removeWidget(row);
                rows.append(row);
            }
            for (LimitRow *gone : std::as_const(old)) {
                // The click that removed it may still be running inside the row.
                m_rowLayout->removeWidget(gone);
                gone->hide();
                gone->deleteLater();
            }
            for (LimitRow *row : std::as_const(rows)) {
                m_rowLayout->addWidget(row);
                row->setVisible(true);
            }
            m_rowWidgets = rows;
            m_keys = keys;
            m_empty->setVisible(limits.isEmpty());
        }
        for (qsizetype i = 0; i < limits.size(); ++i)
            m_rowWidgets.at(i)->show(limits.at(i), LimitsView::limitRow(limits.at(i), used(limits.at(i).id)));
    }

private:
    LimitsView &m_view;
    QWidget *m_empty;
    QVBoxLayout *m_rowLayout;
    QList<LimitRow *> m_rowWidgets;
    QStringList m_keys{QStringLiteral("\n")}; // never a real key list, so the first show builds
};

// ---- Bedtime card

class BedtimeCard final : public Card {
public:
    BedtimeCard(LimitsView &view, QWidget *parent) : Card(parent, 18), m_view(view)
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

    void show(const LimitSettings &s)
    {
        if (m_toggle->isChecked() != s.bedtimeOn)
            m_toggle->setChecked(s.bedtimeOn);
        m_window->setText(s.sleep + QStringLiteral(" to ") + s.wake);
        if (m_shownApps && *m_shownApps == s.bedtimeApps)
            return;
        m_shownApps = s.bedtimeApps;
        m_none->setVisible(s.bedtimeApps.isEmpty());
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

private:
    LimitsView &m_view;
    Switch *m_toggle;
    QLabel *m_window;
    TintLabel *m_none;
    QVBoxLayout *m_apps;
    std::optional<QList<LimitedApp>> m_shownApps;
};

} // namespace LimitsParts

// ---- The screen

QString LimitsView::rawValue(Picking picking)
{
    switch (picking) {
    case Picking::limit: return QStringLiteral("limit");
    case Picking::focus: return QStringLiteral("focus");
    case Picking::bedtime: return QStringLiteral("bedtime");
    }
    return {};
}

LimitsView::LimitsView(Limits &limits, Tracker &tracker, Platform::Clock &clock, LocalCalendar calendar,
                       Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent)
    , m_limits(limits)
    , m_tracker(tracker)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_entries(entries)
{
    setObjectName(QStringLiteral("limitsView"));
    auto *header = new ScreenHeader(this);
    header->setTitle(QStringLiteral("Limits and focus"));
    header->setSubtitle(QStringLiteral("For this computer only. Your phone keeps its own."));
    QAction *add = header->addAction(QStringLiteral("Add Limit"), QStringLiteral("plus"),
                                     QStringLiteral("Add a daily limit for an app"));
    connect(add, &QAction::triggered, this, [this] { setPicking(Picking::limit); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget;
    new CentredColumn(content, widest);
    m_frame = new QWidget(content);
    m_frame->setObjectName(QStringLiteral("frame"));
    content->layout()->addWidget(m_frame);
    m_grid = new QGridLayout(m_frame);
    m_grid->setContentsMargins(24, 24, 24, 24);
    m_grid->setSpacing(18);

    m_main = new QWidget(m_frame);
    m_main->setObjectName(QStringLiteral("mainColumn"));
    auto *column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    m_focus = new LimitsParts::FocusCard(*this, m_main);
    m_limitsCard = new LimitsParts::LimitsCard(*this, m_main);
    column->addWidget(m_focus);
    column->addWidget(m_limitsCard);
    m_bedtime = new LimitsParts::BedtimeCard(*this, m_frame);

    m_scroll->setWidget(content);
    // The screen stands on the window's backdrop.
    for (QWidget *w : {static_cast<QWidget *>(m_scroll), m_scroll->viewport(), content})
        w->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    arrange(width() >= wideFrom);

    connect(&m_limits, &Limits::settingsChanged, this, &LimitsView::refresh);
    connect(&Look::notifier(), &Look::Notifier::changed, this, [this] { update(); });
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &LimitsView::refresh);
    m_timer->start();
    refresh();
}

LimitsView::~LimitsView()
{
    // The screen's sheet and confirmation go with it.
    if (m_confirmation)
        m_confirmation->close();
    if (m_picking) {
        const Picking p = *m_picking;
        m_picking.reset();
        SheetPresenter::of(this).dismiss(rawValue(p));
    }
}

Instant LimitsView::now() const { return Instant::fromDateTime(m_clock.now()); }

QString LimitsView::appNames(const QList<LimitedApp> &apps, const QLocale &locale)
{
    QStringList names;
    names.reserve(apps.size());
    for (const LimitedApp &app : apps)
        names << app.name;
    return locale.createSeparatedList(names);
}

QString LimitsView::lengthLabel(qint64 minutes)
{
    if (minutes > 59)
        return minutes == 60 ? QStringLiteral("1 hour") : QString::number(minutes / 60) + QStringLiteral(" hours");
    return QString::number(minutes) + QStringLiteral(" min");
}

QString LimitsView::timeText(Instant t, const QLocale &locale, const QTimeZone &zone)
{
    return locale.toString(t.toDateTime().toTimeZone(zone).time(), QLocale::ShortFormat);
}

FocusCardState LimitsView::focusState(const LimitSettings &settings, Instant now, qint64 length, const QLocale &locale,
                                      const QTimeZone &zone)
{
    FocusCardState s;
    const std::optional<Tracking::FocusSession> &session = settings.session;
    s.running = session && session->until > now;
    s.onBreak = s.running && session->breakUntil && *session->breakUntil > now;
    s.idleLine = settings.focusApps.isEmpty()
        ? QStringLiteral("Choose the apps that pull you away. They close while you focus.")
        : QStringLiteral("Closes ") + appNames(settings.focusApps, locale) + QStringLiteral(". You get three short breaks.");
    s.startLabel = QStringLiteral("Start until ") + timeText(now + double(length) * 60.0, locale, zone);
    s.canStart = !settings.focusApps.isEmpty();
    if (!s.running)
        return s;
    s.title = s.onBreak ? QStringLiteral("On a break until ") + timeText(*session->breakUntil, locale, zone)
                        : QStringLiteral("Focusing until ") + timeText(session->until, locale, zone);
    // The time left always counts to the session's end, breaks included, and never shows below 1m.
    const double remaining = std::max((session->until - now) / 60.0, 1.0);
    const qint64 left = std::max<qint64>(Tracking::Checked::sub(Tracking::breaksPerSession, session->breaksUsed), 0);
    s.line = durationText(remaining) + QStringLiteral(" to go. ") + QString::number(left)
        + (left == 1 ? QStringLiteral(" break") : QStringLiteral(" breaks")) + QStringLiteral(" left.");
    s.canBreak = !s.onBreak && left > 0;
    return s;
}

LimitRowState LimitsView::limitRow(const AppLimit &limit, qint64 usedSeconds)
{
    using namespace Tracking;
    LimitRowState s;
    const qint64 allowance = Checked::mul(limit.minutes, 60);
    const qint64 left = std::max<qint64>(Checked::sub(allowance, usedSeconds), 0);
    s.timeUp = left == 0;
    s.left = s.timeUp ? QStringLiteral("Time's up") : durationText(double(left) / 60.0) + QStringLiteral(" left");
    s.progress = allowance <= 0 ? 1.0 : std::clamp(double(usedSeconds) / double(allowance), 0.0, 1.0);
    s.used = durationText(double(usedSeconds) / 60.0) + QStringLiteral(" used today");
    s.minutes = durationText(double(limit.minutes));
    s.canClose = canBlock(limit.id);
    return s;
}

void LimitsView::setLength(qint64 minutes)
{
    if (minutes == m_length)
        return;
    m_length = minutes;
    refresh();
}

void LimitsView::setPicking(std::optional<Picking> picking)
{
    if (picking == m_picking)
        return;
    const std::optional<Picking> old = m_picking;
    m_picking = picking;
    SheetPresenter &sheets = SheetPresenter::of(this);
    if (old)
        sheets.dismiss(rawValue(*old));
    if (!picking)
        return;
    const Picking p = *picking;
    // The sheets take what they need from the engine and the tracker, never from this screen.
    Limits *limits = &m_limits;
    Tracker *tracker = &m_tracker;
    Platform::DesktopEntries *entries = &m_entries;
    const QLocale locale = m_calendar.locale();
    SheetPresenter::Maker make = [p, limits, tracker, entries, locale](QWidget *window) -> QDialog * {
        const QList<Tracking::AppRecord> tracked = tracker->snapshot().apps;
        if (p == Picking::limit)
            return new AddLimitSheet(*limits, *entries, tracked, locale, window);
        const bool focus = p == Picking::focus;
        AppChooser::Chosen chosen;
        chosen.get = [limits, focus] { return focus ? limits->settings().focusApps : limits->settings().bedtimeApps; };
        chosen.set = [limits, focus](const QList<LimitedApp> &apps) {
            LimitSettings s = limits->settings();
            (focus ? s.focusApps : s.bedtimeApps) = apps;
            limits->setSettings(s);
        };
        return new AppChooser(focus ? QStringLiteral("Closed during focus") : QStringLiteral("Closed at bedtime"),
                              std::move(chosen), *entries, tracked, locale, window);
    };
    sheets.present(rawValue(p), std::move(make), [self = QPointer<LimitsView>(this), p] {
        if (self && self->m_picking == p)
            self->m_picking.reset();
    });
}

void LimitsView::setEnding(bool ending)
{
    if (ending == m_ending)
        return;
    m_ending = ending;
    if (!ending) {
        if (m_confirmation)
            m_confirmation->reject();
        return;
    }
    auto *box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("endFocusConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("End this focus session early?"));
    box->setText(QStringLiteral("End this focus session early?"));
    QPushButton *end = box->addButton(QStringLiteral("End Focus"), QMessageBox::DestructiveRole);
    QPushButton *keep = box->addButton(QStringLiteral("Keep Going"), QMessageBox::RejectRole);
    box->setDefaultButton(end);
    box->setEscapeButton(keep);
    connect(box, &QMessageBox::finished, this, [this, box, end] {
        const bool confirmed = box->clickedButton() == end;
        m_ending = false;
        if (confirmed)
            endFocus();
    });
    m_confirmation = box;
    box->open();
}

void LimitsView::startFocus()
{
    const Instant t = now();
    LimitSettings s = m_limits.settings();
    // A session that ran out before the enforcement tick ended it is recorded, not dropped.
    if (s.session)
        s.endFocus(t);
    s.startFocus(m_length, t);
    m_limits.setSettings(s);
}

void LimitsView::takeBreak(qint64 minutes)
{
    LimitSettings s = m_limits.settings();
    s.takeBreak(minutes, now());
    m_limits.setSettings(s);
}

void LimitsView::endFocus()
{
    LimitSettings s = m_limits.settings();
    s.endFocus(now());
    m_limits.setSettings(s);
}

void LimitsView::changeLimit(const QString &id, const std::function<void(AppLimit &)> &change)
{
    LimitSettings s = m_limits.settings();
    const auto it = std::find_if(s.limits.cbegin(), s.limits.cend(), [&](const AppLimit &l) { return l.id == id; });
    if (it == s.limits.cend())
        return;
    AppLimit limit = *it;
    change(limit);
    s.set(limit);
    m_limits.setSettings(s);
}

void LimitsView::setMinutes(qint64 minutes, const QString &id)
{
    changeLimit(id, [minutes](AppLimit &l) { l.minutes = minutes; });
}

void LimitsView::setBlock(bool block, const QString &id)
{
    changeLimit(id, [block](AppLimit &l) { l.block = block; });
    // A change that stored nothing still puts the switch back where the settings are.
    refresh();
}

void LimitsView::removeLimit(const QString &id)
{
    LimitSettings s = m_limits.settings();
    s.limits.removeIf([&](const AppLimit &l) { return l.id == id; });
    m_limits.setSettings(s);
}

void LimitsView::setBedtimeOn(bool on)
{
    LimitSettings s = m_limits.settings();
    s.bedtimeOn = on;
    m_limits.setSettings(s);
    refresh();
}

void LimitsView::refresh()
{
    const Instant t = now();
    const LimitSettings s = m_limits.settings();
    m_focus->show(focusState(s, t, m_length, m_calendar.locale(), m_calendar.zone()), m_length);
    const Tracking::UsageStore &store = m_tracker.store();
    const QTimeZone zone = m_tracker.calendar();
    m_limitsCard->show(s.limits, [&](const QString &id) { return store.seconds(id, t, zone); });
    m_bedtime->show(s);
}

void LimitsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= wideFrom);
}

void LimitsView::arrange(bool wide)
{
    if (m_arranged && wide == m_wide)
        return;
    m_wide = wide;
    m_arranged = true;
    m_grid->removeWidget(m_main);
    m_grid->removeWidget(m_bedtime);
    if (wide) {
        m_grid->addWidget(m_main, 0, 0, Qt::AlignTop);
        m_grid->addWidget(m_bedtime, 0, 1, Qt::AlignTop);
        m_bedtime->setFixedWidth(bedtimeWidth);
        m_grid->setColumnStretch(0, 1);
    } else {
        m_grid->addWidget(m_main, 0, 0);
        m_grid->addWidget(m_bedtime, 1, 0);
        m_bedtime->setMinimumWidth(0);
        m_bedtime->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

} // namespace Plenwick
