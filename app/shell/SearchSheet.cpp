/*
 * Builds a list of titled actions from the model, filters it by the query and shows one button per
 * match. Both typing and a change of tasks go through refill, which replaces m_items and the rows
 * together, so the first item is always the top row. A click and Return meet in runLater, which
 * closes the sheet and leaves the action to a timer owned by the model's side. The actions hold a
 * pointer to the model and never refer to the sheet.
 */
#include "app/shell/SearchSheet.h"

#include "app/look/Controls.h"
#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/PlainField.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/state/Model.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace Plenwick {

namespace {

// Shared by the size hints and the painting, which must agree or titles would be cut too early or
// overlap the symbol.
constexpr int rowPad = 8;
constexpr int symbolSize = 16;
constexpr int symbolGap = 8;

// A palette row: its symbol and title, highlighted under the pointer. Flat and never a default
// button, so Return in the query field cannot press it.
class PaletteRow : public QPushButton {
public:
    PaletteRow(const QString &title, const QString &symbol, QWidget *parent)
        : QPushButton(parent), m_title(title), m_symbol(symbol)
    {
        setFlat(true);
        setAutoDefault(false);
        setDefault(false);
        // "&" in a task's title is a character, not a mnemonic.
        setText(menuText(title));
        setAccessibleName(title);
        setFont(Fonts::body());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

    QString title() const { return m_title; }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // A title 100 pixels wide gives 16 + 16 + 8 + 100 = 140. The height is 16 plus the taller
        // of symbol and font, so a 20 pixel font gives 36.
        return QSize(rowPad * 2 + symbolSize + symbolGap + fm.horizontalAdvance(m_title),
                     rowPad * 2 + qMax(symbolSize, fm.height()));
    }
    // Only the symbol and padding are required, 32 pixels in all, so a long title can shrink;
    // paintEvent then elides it.
    QSize minimumSizeHint() const override { return QSize(rowPad * 2 + symbolSize, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset keeps the antialiased edge inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isDown() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(isDown() ? withOpacity(Palette::accent(), 0.22) : Palette::hairline());
            p.drawRoundedRect(r, 6, 6);
        }
        if (hasFocus()) {
            p.setPen(QPen(Palette::accent(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        }
        const QColor ink = Palette::primary();
        Symbols::paint(p, QRectF(rowPad, (height() - symbolSize) / 2.0, symbolSize, symbolSize), m_symbol, ink);
        p.setPen(ink);
        p.setFont(font());
        // Text starts at 8 + 16 + 8 = 32, and stops 8 short of the right edge.
        const QRect text = rect().adjusted(rowPad + symbolSize + symbolGap, 0, -rowPad, 0);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(m_title, Qt::ElideRight, text.width()));
    }

private:
    QString m_title;
    QString m_symbol;
};

} // namespace

SearchSheet::SearchSheet(Model &model, QWidget *window) : QDialog(window), m_model(model)
{
    setObjectName(QStringLiteral("searchSheet"));
    setWindowTitle(QStringLiteral("Search and Commands"));
    setFixedWidth(460);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_field = plainField(QStringLiteral("Search tasks and commands"), Fonts::title2(), this);
    m_field->setObjectName(QStringLiteral("query"));
    // 460 less the 16 pixel margins on both sides, so the field fills its row at 428.
    m_field->setFixedWidth(460 - 32);
    auto *fieldRow = new QVBoxLayout;
    fieldRow->setContentsMargins(16, 16, 16, 16);
    fieldRow->addWidget(m_field);
    column->addLayout(fieldRow);
    column->addWidget(new Divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("items"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedSize(460, 280);
    // The content takes the viewport's width. With the horizontal bar off, rows must fit that
    // width, and long titles are elided.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(8, 8, 8, 8);
    m_list->setSpacing(2);
    // The stretch keeps a short list at the top. It must stay the last entry, as refill leaves one
    // item in place when it clears the rows.
    m_list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll);

    auto *hint = new TintLabel(QStringLiteral("Return runs the first one. Esc closes."), [] { return Palette::secondary(); }, this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setFont(Fonts::caption());
    hint->setContentsMargins(8, 8, 8, 8);
    column->addWidget(hint);

    connect(m_field, &QLineEdit::textChanged, this, &SearchSheet::refill);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchSheet::runFirst);
    // The list follows the tasks while the sheet is open.
    connect(&m_model, &Model::tasksChanged, this, &SearchSheet::refill);
    refill();
    m_field->setFocus();
}

// Static and free of the sheet's state: the list depends only on the model and the query. The
// returned actions capture the model's address, so it must outlive them.
QList<SearchSheet::Item> SearchSheet::items(Model &model, const QString &text)
{
    Model *m = &model;
    QList<Item> all{
        {QStringLiteral("Add a task"), QStringLiteral("plus"), [m] {
             // The date is cleared before the flag is set, because setting the flag can bring up
             // the add sheet, which reads the date.
             m->setAddingDate(std::nullopt);
             m->setAdding(true);
         }},
        {QStringLiteral("Open Limits and focus"), QStringLiteral("moon"), [m] { m->setScreen(Screen::limits); }},
        {QStringLiteral("Open Today"), QStringLiteral("sun.max"), [m] { m->setScreen(Screen::today); }},
        {QStringLiteral("Open Screen time"), QStringLiteral("chart.bar.xaxis"), [m] { m->setScreen(Screen::screenTime); }},
    };
    for (const TaskItem &task : model.tasks()) {
        if (task.done)
            continue;
        // The task as it is now: its id, even if it is ticked elsewhere before the item runs.
        const QUuid id = task.id;
        all.append({QStringLiteral("Mark done: ") + task.title, QStringLiteral("checkmark.circle"),
                    [m, id] { m->toggleTask(id); }});
    }
    // An empty query keeps everything, so the sheet opens with the commands followed by the open
    // tasks.
    if (text.isEmpty())
        return all;
    QList<Item> kept;
    for (Item &item : all) {
        // The match covers the whole title, prefix included: "done" keeps every task row, and
        // "OPEN" keeps the three commands that start with "Open". Spaces in the query count.
        if (item.id.contains(text, Qt::CaseInsensitive))
            kept.append(std::move(item));
    }
    return kept;
}

QStringList SearchSheet::rows() const
{
    QStringList titles;
    for (const Item &item : m_items)
        titles << item.id;
    return titles;
}

void SearchSheet::refill()
{
    m_items = items(m_model, m_field->text());
    // Stops at one, the trailing stretch. takeAt hands over the layout item but not its widget, so
    // both are deleted.
    while (m_list->count() > 1) {
        QLayoutItem *row = m_list->takeAt(0);
        delete row->widget();
        delete row;
    }
    QWidget *content = m_list->parentWidget();
    int at = 0;
    for (const Item &item : std::as_const(m_items)) {
        auto *row = new PaletteRow(item.id, item.icon, content);
        // The click handler holds its own copy of the item, so it does not depend on m_items,
        // which the next refill replaces.
        connect(row, &QPushButton::clicked, this, [this, item] { runLater(item); });
        // Inserting at a rising index keeps the items' order and pushes the stretch down: three
        // rows take 0 to 2, and the stretch ends at 3.
        m_list->insertWidget(at++, row);
    }
}

void SearchSheet::runFirst()
{
    // The rows shown already follow the query and the tasks.
    if (!m_items.isEmpty())
        runLater(m_items.first());
}

void SearchSheet::runLater(const Item &item)
{
    // The sheet starts to close at once; the action runs on the model's side after the delay,
    // also when the sheet is gone by then.
    close();
    // The model is the timer's context object, so the action is dropped if the model is destroyed
    // within the delay. The timer keeps its own copy of the function, independent of the row and
    // of m_items.
    QTimer::singleShot(runDelayMs, &m_model, item.run);
}

void SearchSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Asks for focus on each show, so typing goes straight into the query.
    m_field->setFocus();
}

} // namespace Plenwick
