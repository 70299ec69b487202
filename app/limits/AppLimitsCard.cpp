// The limits screen's app-limits card: a row for each daily limit, with its time left, its daily
// time, whether the app is closed and its removal.
#include "app/limits/LimitsCards.h"

#include "app/look/Controls.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Symbols.h"
#include "app/shared/InstalledApps.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace Plenwick {

using Tracking::AppLimit;

namespace LimitsParts {

// ---- One row of the app-limits card

class LimitRow final : public QWidget {
public:
    // Builds the fixed widgets without any limit values; show() fills them in and must run before
    // the row means anything. The id is set once, so a row serves the same app for its whole life.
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
        // setMenu() does not take ownership, so the menu is made a child of the button and goes
        // away with it.
        m_menu = new QMenu(m_minutes);
        for (qint64 m : LimitsView::limitMenuMinutes) {
            QAction *a = m_menu->addAction(durationText(double(m)));
            // The action carries the minutes as data, and the handler below reads that instead of
            // the label.
            a->setData(m);
        }
        // The row does not change its own text on a choice: it passes the new time and its id to
        // the view, and the button shows it at the next show(). The handler uses the row, which is
        // sound because the menu that sends the signal is destroyed along with the row.
        QObject::connect(m_menu, &QMenu::triggered, &view,
                         [this](QAction *a) { m_view.setMinutes(a->data().toLongLong(), m_id); });
        m_minutes->setMenu(m_menu);
        line->addWidget(m_minutes, 0, Qt::AlignVCenter);
        // A fixed policy keeps the button at its hint, so spare width goes to the name and
        // progress column, which has the stretch.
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

    // Can be called as often as wanted with fresh values; it creates no widgets. The colour, the
    // switch and the tooltip are touched only when they differ from what is already there. This
    // overload hides QWidget::show(), so making a row visible takes setVisible(true).
    void show(const AppLimit &limit, const LimitRowState &s)
    {
        m_name->setText(limit.name);
        m_left->setText(s.left);
        // The colour is set on the first call and after that only when the limit passes between
        // time left and time up.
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
        // Only the ability to click depends on canClose. The switch position still follows
        // limit.block, so a stored "on" stays visible even when it can't be changed here.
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

LimitsCard::LimitsCard(LimitsView &view, QWidget *parent) : Card(parent, 18), m_view(view)
{
    setObjectName(QStringLiteral("limitsCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    QLabel *title = headingLabel(QStringLiteral("App limits"), Fonts::sized(18, QFont::DemiBold), this);
    title->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(title);

    // The text and button for an empty list sit in one widget, so show() can hide or reveal both
    // at once.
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

    // Rows get a layout of their own, so that appending to it always lands between the title and
    // the footnote.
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
void LimitsCard::show(const QList<AppLimit> &limits, const std::function<qint64(const QString &)> &used)
{
    QStringList keys;
    keys.reserve(limits.size());
    QHash<QString, int> seen;
    // The number after the line break counts earlier rows with the same id: ids a, b, a give the
    // keys "a\n0", "b\n0" and "a\n1". Without it the two rows for a would collide in the hash
    // below, and one widget would be lost track of.
    for (const AppLimit &l : limits)
        keys << l.id + QLatin1Char('\n') + QString::number(seen[l.id]++);
    // The comparison covers order as well as content, so a mere reorder also comes through here. A
    // changed name, time or block flag leaves the keys alone and is handled by the loop at the
    // end.
    if (keys != m_keys) {
        QHash<QString, LimitRow *> old;
        // m_keys and m_rowWidgets run in parallel: index i in one belongs to index i in the other.
        // They are therefore replaced together below.
        for (qsizetype i = 0; i < m_rowWidgets.size(); ++i)
            old.insert(m_keys.at(i), m_rowWidgets.at(i));
        QList<LimitRow *> rows;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // take() also removes the entry, so whatever is left in old afterwards has no place in
            // the new list. For an unknown key it returns null, and a row is made.
            LimitRow *row = old.take(keys.at(i));
            if (!row)
                row = new LimitRow(m_view, limits.at(i).id, this);
            // Kept rows leave the layout first because they are added again in the new order; for
            // a row just made this does nothing.
            m_rowLayout->removeWidget(row);
            rows.append(row);
        }
        for (LimitRow *gone : std::as_const(old)) {
            // The click that removed it may still be running inside the row.
            m_rowLayout->removeWidget(gone);
            // deleteLater() waits for the event loop, and until then the row is still a child of
            // the card; hiding it keeps it from being drawn outside the layout.
            gone->hide();
            gone->deleteLater();
        }
        for (LimitRow *row : std::as_const(rows)) {
            m_rowLayout->addWidget(row);
            // LimitRow::show() takes a limit and hides the QWidget one, hence setVisible().
            row->setVisible(true);
        }
        m_rowWidgets = rows;
        m_keys = keys;
        m_empty->setVisible(limits.isEmpty());
    }
    // Runs on every call, also when the keys are unchanged. By now there is exactly one row per
    // limit in the same order, so the index fits both lists. Rows that repeat an id ask for the
    // same used time.
    for (qsizetype i = 0; i < limits.size(); ++i)
        m_rowWidgets.at(i)->show(limits.at(i), LimitsView::limitRow(limits.at(i), used(limits.at(i).id)));
}

} // namespace LimitsParts

} // namespace Plenwick
