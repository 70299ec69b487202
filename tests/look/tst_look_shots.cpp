/*
 * Builds cards, labels, symbols and application icons on a backdrop, takes a picture of it in both
 * looks and compares one pixel with a known colour. Each picture test sets up a single widget tree
 * and hands Shots::inBothLooks a callback, whose dark flag selects the expected colour. The tree
 * is not rebuilt between looks, so whatever it paints has to ask for its colour at paint time. The
 * backdrop lives on the stack and is the root parent, so the cards and what they hold go with it
 * when a test ends.
 */
#include "rigs/Shots.h"

#include "app/look/AppIcon.h"
#include "app/look/Backdrop.h"
#include "app/look/Card.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/Widgets.h"
#include "platform/fake/FakeScreens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

using namespace Plenwick;

namespace {

// The five sample applications and their colours (light, dark).
const QList<IconApp> sampleApps{
    {QStringLiteral("Xcode"), QStringLiteral("com.apple.dt.Xcode"), 0x0B5C8F, 0x3A93CC},
    {QStringLiteral("Notes"), QStringLiteral("com.apple.Notes"), 0xD9A72E, 0xE3B94F},
    {QStringLiteral("FaceTime"), QStringLiteral("com.apple.FaceTime"), 0x3E9E78, 0x57BB93},
    {QStringLiteral("Safari"), QStringLiteral("com.apple.Safari"), 0x7FBCE0, 0x9FD2F0},
    {QStringLiteral("Messages"), QStringLiteral("com.apple.MobileSMS"), 0x93A3B0, 0x7F909E},
};

// A symbol drawn in a colour of the look, resolved at each paint.
class SymbolView final : public QWidget {
public:
    // The colour is passed as a function, not as a value, because the same widget is pictured in
    // both looks. The pointer is called without a check, so it must not be null.
    SymbolView(QString name, QColor (*color)(), QWidget *parent = nullptr)
        : QWidget(parent), m_name(std::move(name)), m_color(color)
    {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Symbols::paint(p, QRectF(rect()), m_name, m_color());
    }

private:
    QString m_name;
    QColor (*m_color)();
};

// The label is owned by parent, so callers pass the card it will sit in and never delete it.
QLabel *text(const QString &t, const QFont &font, QWidget *parent)
{
    QLabel *label = plainLabel(t, parent);
    label->setFont(font);
    return label;
}

} // namespace

class TestLookShots : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first picture, so that no animation is caught half way and the
    // pictures show final states.
    void initTestCase() { Motion::setEnabled(false); }

    void cardOnBackdrop()
    {
        Backdrop backdrop;
        // The size leaves a border of bare backdrop around the cards: the symbols card below ends
        // at 40 + 640 = 680 across and 230 + 170 = 400 down, 40 short of each edge.
        backdrop.resize(720, 440);
        auto *card = new Card(&backdrop);
        card->setGeometry(40, 40, 380, 150);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(18, 16, 18, 16);
        column->setSpacing(6);
        auto *header = new QHBoxLayout;
        header->addWidget(text(QStringLiteral("Apps today"), Fonts::headline(), card));
        header->addStretch();
        header->addWidget(text(durationText(185), Fonts::body(), card));
        header->addWidget(new SymbolView(QStringLiteral("chevron.right"), &Palette::secondary, card));
        column->addLayout(header);
        auto *capped = new CappedLabel(2, card);
        capped->setFont(Fonts::body());
        capped->setText(QStringLiteral("Build the sync screen, review pull requests and plan tomorrow before the "
                                       "design review call that closes the afternoon"));
        capped->setColor(&Palette::secondary);
        column->addWidget(capped);
        auto *clock = text(clockText(860) + QStringLiteral(" to ") + clockText(930), Fonts::equalDigits(Fonts::title()), card);
        column->addWidget(clock);
        // Takes up the height left over in the card, so the rows stay together at the top.
        column->addStretch();

        auto *hover = new Card(&backdrop, 12);
        hover->setGeometry(460, 60, 200, 70);
        auto *hoverText = new QVBoxLayout(hover);
        hoverText->setContentsMargins(12, 10, 12, 10);
        hoverText->addWidget(text(QStringLiteral("Mon 09:00: 30m on the computer"), Fonts::callout(), hover));

        auto *symbols = new Card(&backdrop);
        symbols->setGeometry(40, 230, 640, 170);
        auto *grid = new QGridLayout(symbols);
        grid->setContentsMargins(18, 14, 18, 14);
        grid->setSpacing(10);
        const QStringList names = Symbols::names();
        // Fills the grid in rows of 15, with every third symbol in the accent colour: i = 17 lands
        // in row 1, column 2, and 17 % 3 = 2 gives it the primary colour. New names simply add
        // cells or rows.
        for (int i = 0; i < names.size(); ++i)
            grid->addWidget(new SymbolView(names[i], i % 3 ? &Palette::primary : &Palette::accent, symbols), i / 15, i % 15);

        Shots::inBothLooks([&](bool dark) {
            const QImage shot = Shots::take(backdrop, QStringLiteral("look-card"));
            // The corner lies outside the cards, the nearest of which starts at 40, 40, so this
            // pixel is the backdrop's own. A failed comparison returns from this callback, not
            // from the test function.
            QCOMPARE(shot.pixelColor(0, 0), QColor(dark ? 0x14212D : 0xDCEBF7));
        });
    }

    void fallbackTiles()
    {
        Backdrop backdrop;
        backdrop.resize(420, 200);
        auto *card = new Card(&backdrop);
        card->setGeometry(24, 24, 372, 152);
        auto *grid = new QGridLayout(card);
        grid->setContentsMargins(18, 16, 18, 16);
        // Nothing is added to these entries, so no application has an icon to find and each one
        // gets the tile in its own colour.
        Platform::MemoryDesktopEntries none;
        // One column for each application: the large icon, the small icon and then the name below.
        for (int i = 0; i < sampleApps.size(); ++i) {
            grid->addWidget(new AppIcon(sampleApps[i], 48, none, card), 0, i, Qt::AlignCenter);
            grid->addWidget(new AppIcon(sampleApps[i], 24, none, card), 1, i, Qt::AlignCenter);
            grid->addWidget(text(sampleApps[i].name, Fonts::caption(), card), 2, i, Qt::AlignCenter);
        }
        Shots::inBothLooks([&](bool dark) {
            const QImage shot = Shots::take(backdrop, QStringLiteral("look-tiles"));
            const QWidget *first = grid->itemAtPosition(0, 0)->widget();
            // A point at half height, 4 in from the left edge of the 48 wide tile, away from its
            // middle and its corners. The mapped position is used directly as a pixel position in
            // the picture, so it relies on one picture pixel for each widget unit.
            const QPoint inside = first->mapTo(&backdrop, QPoint(4, 24));
            // These two values repeat the first entry of sampleApps, so changing that entry or the
            // order of the list means changing them too.
            QCOMPARE(shot.pixelColor(inside), QColor(dark ? 0x3A93CC : 0x0B5C8F));
        });
    }
};

QTEST_MAIN(TestLookShots)
#include "tst_look_shots.moc"
