/*
 * Checks the look's colours, fonts, text helpers, labels, popovers, animations and accessibility
 * flags, mostly through real widgets. The look, the motion switch and the application palette are
 * shared by the whole process: init() resets the first two before each test, and tests that change
 * the palette put it back themselves. Expected text sizes are mostly worked out from font metrics
 * or from a second, freshly made widget, so they don't depend on which font is installed. Tests
 * that show windows and tips wait for the window system before measuring, because showing, moving
 * and hiding can take effect late.
 */
#include "app/look/Fonts.h"
#include "app/look/TintLabel.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/Widgets.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

#include <cmath>

using namespace Plenwick;

namespace {

using ColorOf = QColor (*)();

// Test rows carry a name, and this table turns it into the function to call. Functions are kept
// instead of colours so that a test can ask again after changing the look. An unknown name yields
// a null pointer from value(), which colors() checks for.
const QHash<QString, ColorOf> &namedColors()
{
    static const QHash<QString, ColorOf> colors{
        {"accent", &Palette::accent},         {"accentDeep", &Palette::accentDeep},
        {"surface", &Palette::surface},       {"surfaceRaised", &Palette::surfaceRaised},
        {"danger", &Palette::danger},         {"muted", &Palette::muted},
        {"link", &Palette::link},             {"glowYellow", &Palette::glowYellow},
        {"glowOrange", &Palette::glowOrange}, {"glowPink", &Palette::glowPink},
        {"ink", &Palette::ink},               {"artViolet", &Palette::artViolet},
        {"artIndigo", &Palette::artIndigo},   {"artBlue", &Palette::artBlue},
        {"nowCard", &Palette::nowCard},       {"blockFill", &Palette::blockFill},
        {"nowMarker", &Palette::nowMarker},
    };
    return colors;
}

// The text a menu or button shows for its label: "&&" is an "&", a single "&" marks a mnemonic.
QString shownText(const QString &label)
{
    QString out;
    for (qsizetype i = 0; i < label.size(); ++i) {
        // Skips the "&" and takes the next character as it is: "A && B" gives "A & B", while "A &
        // B" gives "A  B", with the "&" gone and both spaces kept. An "&" at the very end has
        // nothing after it and is dropped by the branch below.
        if (label[i] == QLatin1Char('&') && i + 1 < label.size())
            ++i;
        else if (label[i] == QLatin1Char('&'))
            continue;
        out += label[i];
    }
    return out;
}

// Relative luminance, from 0 for black to 1 for white. The stored channels are gamma encoded, so
// each is made linear first, with a straight segment near black, and then weighted by how bright
// it looks. The weights add up to 1.
double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two opaque colours, 1 to 21.
double contrast(const QColor &a, const QColor &b)
{
    // Putting the lighter colour on top makes the order of the arguments irrelevant. The 0.05
    // keeps the divisor above zero: white against black is 1.05 / 0.05 = 21, and equal colours
    // give 1.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The tooltip label on screen, once shown.
QWidget *shownTip()
{
    // QTipLabel is private to Qt, so it can only be recognised by its class name. A tip that is
    // hidden but not yet deleted doesn't count.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestLookWidgets : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. A failed check leaves its test at once and skips
    // any restoring at its end, so the starting state is set here and not left to the test before.
    void init()
    {
        Look::setDark(false);
        Motion::setEnabled(true);
    }

    void colors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("dark");
        QTest::addColumn<quint32>("light");
        // The u suffix matters: a row's value must have exactly the type of its column, and a
        // plain int would not match quint32. The values are RGB without alpha, dark first and then
        // light.
        QTest::newRow("accent") << "accent" << 0x5DB2E4u << 0x0B5C8Fu;
        QTest::newRow("accentDeep") << "accentDeep" << 0x2474A8u << 0x0B5C8Fu;
        QTest::newRow("surface") << "surface" << 0x1B2126u << 0xFFFFFFu;
        QTest::newRow("surfaceRaised") << "surfaceRaised" << 0x252D34u << 0xF3F6F8u;
        QTest::newRow("danger") << "danger" << 0xFF6B57u << 0xD0402Bu;
        QTest::newRow("muted") << "muted" << 0x8CA0B2u << 0x7C8FA0u;
        QTest::newRow("link") << "link" << 0xA79DFFu << 0x4A3FD0u;
        QTest::newRow("glowYellow") << "glowYellow" << 0xFFD27Au << 0xFFD27Au;
        QTest::newRow("glowOrange") << "glowOrange" << 0xFF9A62u << 0xFF9A62u;
        QTest::newRow("glowPink") << "glowPink" << 0xF778B4u << 0xF778B4u;
        QTest::newRow("ink") << "ink" << 0x1A1030u << 0x1A1030u;
        QTest::newRow("artViolet") << "artViolet" << 0x5A4DD6u << 0x6D5FF0u;
        QTest::newRow("artIndigo") << "artIndigo" << 0x2B2296u << 0x3A2FC4u;
        QTest::newRow("artBlue") << "artBlue" << 0x1D4F73u << 0x2A6F9Fu;
        // The row's title differs from its name column here; the lookup goes by the column, so
        // titles are free to describe.
        QTest::newRow("nowCard is black in dark") << "nowCard" << 0x000000u << 0x0B5C8Fu;
        QTest::newRow("blockFill") << "blockFill" << 0x1F3A4Du << 0xE2EFF8u;
        QTest::newRow("nowMarker") << "nowMarker" << 0xC93A26u << 0xC93A26u;
    }

    void colors()
    {
        QFETCH(QString, name);
        QFETCH(quint32, dark);
        QFETCH(quint32, light);
        const ColorOf color = namedColors().value(name);
        QVERIFY(color);
        // Each colour is resolved from the look at the moment it is asked for.
        for (bool darkLook : {true, false, true}) {
            // Going dark, light and dark again catches a colour that was kept from an earlier
            // call: accent has to give 0x5DB2E4, 0x0B5C8F and 0x5DB2E4.
            Look::setDark(darkLook);
            const QColor c = color();
            // rgb() carries the alpha in its top byte. The mask removes it to match the table, and
            // the alpha is checked separately.
            QCOMPARE(c.rgb() & 0xFFFFFF, darkLook ? dark : light);
            QCOMPARE(c.alpha(), 255);
        }
        // The loop ends in the dark look, so the light answer below shows that adaptiveColor()
        // goes by its argument and not by the current look.
        QCOMPARE(adaptiveColor(true, dark, light).rgb() & 0xFFFFFF, dark);
        QCOMPARE(adaptiveColor(false, dark, light).rgb() & 0xFFFFFF, light);
    }

    void lookChangeIsAnnounced()
    {
        // init() left the look light, so the first call is a change, the second repeats it and
        // must stay silent, and the third changes back: two signals from three calls.
        QSignalSpy changed(&Look::notifier(), &Look::Notifier::changed);
        Look::setDark(true);
        Look::setDark(true);
        Look::setDark(false);
        QCOMPARE(changed.size(), 2);
        // The signal's argument is the new state, true for dark.
        QCOMPARE(changed.at(0).at(0).toBool(), true);
    }

    void hairlineFollowsTheText()
    {
        const QPalette before = QApplication::palette();
        // Two text colours far apart show that the hairline is taken from the current palette at
        // each call and is not a fixed grey.
        for (const QColor text : {QColor(Qt::white), QColor(0x1D, 0x23, 0x29)}) {
            QPalette p = before;
            p.setColor(QPalette::WindowText, text);
            QApplication::setPalette(p);
            QCOMPARE(Palette::hairline().rgb() & 0xFFFFFF, text.rgb() & 0xFFFFFF);
            // The tolerance allows for alpha rounded to eight bits, where 0.12 becomes 31 / 255,
            // about 0.1216.
            QVERIFY(qAbs(Palette::hairline().alphaF() - 0.12) < 0.005);
        }
        // init() doesn't touch the application palette, so the saved one has to be put back for
        // the tests that follow.
        QApplication::setPalette(before);
    }

    void fontSizes()
    {
        // Sizes are in pixels. A font set up in points would report -1 from pixelSize() and fail
        // here.
        QCOMPARE(Fonts::body().pixelSize(), 13);
        QCOMPARE(Fonts::detail().pixelSize(), 14);
        QCOMPARE(Fonts::callout().pixelSize(), 12);
        QCOMPARE(Fonts::caption().pixelSize(), 11);
        // Headline has the size of body text and stands out by its weight alone, so both are
        // checked.
        QCOMPARE(Fonts::headline().pixelSize(), 13);
        QCOMPARE(Fonts::headline().weight(), QFont::DemiBold);
        QCOMPARE(Fonts::title3().pixelSize(), 15);
        QCOMPARE(Fonts::title2().pixelSize(), 17);
        QCOMPARE(Fonts::title().pixelSize(), 22);
        // The look sets sizes and weights but keeps the application's font family.
        QCOMPARE(Fonts::body().families(), QApplication::font().families());
    }

    void equalDigits_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("body") << Fonts::body();
        QTest::newRow("title, bold") << Fonts::sized(22, QFont::Bold);
        QTest::newRow("caption") << Fonts::caption();
    }

    void equalDigits()
    {
        QFETCH(QFont, font);
        const QFont digits = Fonts::equalDigits(font);
        // Equal digits must not cost the font its size or weight, otherwise a clock would no
        // longer match the text around it.
        QCOMPARE(digits.pixelSize(), font.pixelSize());
        QCOMPARE(digits.weight(), font.weight());
        const QFontMetricsF metrics(digits);
        const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char c = '1'; c <= '9'; ++c)
            QCOMPARE(metrics.horizontalAdvance(QLatin1Char(c)), zero);
        // Single digits of equal width are not quite enough, because kerning between neighbours
        // could still make "11:11" narrower than "00:00". A running clock would then shift as it
        // counts.
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("11:11")), metrics.horizontalAdvance(QStringLiteral("00:00")));
    }

    void plainTextStaysPlain()
    {
        // One string with two traps: tags that rich text would swallow, and an "&" that a menu or
        // button would take for a mnemonic.
        const QString text = QStringLiteral("<b>A & B</b>");

        QScopedPointer<QLabel> label(plainLabel(text));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Polishing applies the style and its font, so that the size hint and the metrics below
        // speak of the same font.
        label->ensurePolished();
        // If the tags were read as markup, only "A & B" would be laid out and the label would be
        // narrower than the full string.
        QVERIFY(label->sizeHint().width() >= QFontMetrics(label->font()).horizontalAdvance(text));
        QCOMPARE(cappedLines(text, label->font(), 1000, 1), QStringList{text});

        QTextDocument tip;
        // A tip is read as HTML, so the test goes the same way: the tags have to come back out as
        // ordinary characters.
        tip.setHtml(plainTip(text));
        QCOMPARE(tip.toPlainText(), text);
        // An empty text must stay empty and not become markup around nothing, because Qt shows no
        // tip for an empty string.
        QVERIFY(plainTip(QString()).isEmpty());

        QMenu menu;
        QAction *item = menu.addAction(menuText(text));
        QCOMPARE(shownText(item->text()), text);
        // QAction derives the icon text from the label by removing mnemonics, so this is Qt's own
        // reading of the escaped text, next to that of shownText().
        QCOMPARE(item->iconText(), text);
        QVERIFY(QKeySequence::mnemonic(item->text()).isEmpty());

        QPushButton button(menuText(text));
        QCOMPARE(shownText(button.text()), text);
        // QPushButton turns a mnemonic in its text into a shortcut, so an empty shortcut means
        // that the "&" was escaped.
        QVERIFY(button.shortcut().isEmpty());
        // Unescaped, the "&" would have eaten a character and made a shortcut.
        QVERIFY(shownText(text) != text);
    }

    // Short tips stay on one line; a long one wraps past about 360 px, and a line break is kept.
    void tipsWrapOnlyWhenLong_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("a button's tip") << "Stop the Practise / piano timer" << 1;
        QTest::newRow("a day's tip") << "Tuesday: 0m done of 1h 45m planned" << 1;
        QTest::newRow("a block's tip") << "Design review call, 14:00 to 15:30" << 1;
        QTest::newRow("long") << QString("Review pull requests and plan tomorrow before the design review call that "
                                         "closes the afternoon, then write up the notes for everyone") << 3;
        QTest::newRow("two lines of its own") << "Read\n20 of 30 pages" << 2;
    }
    void tipsWrapOnlyWhenLong()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QWidget anchor;
        anchor.resize(100, 100);
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        // Shows a tip, measures it and waits until it is gone, so that the next call can't measure
        // this one. The result is an invalid size if no tip appeared or if it didn't go away in
        // time.
        const auto tipSize = [&](const QString &tip) {
            QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), plainTip(tip), &anchor);
            QWidget *label = shownTip();
            const QSize size = label ? label->size() : QSize();
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !shownTip(); }))
                return QSize();
            return size;
        };
        // A tip of one character is the yardstick: its height is one line plus the frame, and its
        // width less that of the "x" is the frame's share.
        const QSize one = tipSize(QStringLiteral("x"));
        const QFontMetrics metrics(QToolTip::font());
        const int frame = one.width() - metrics.horizontalAdvance(QLatin1Char('x'));
        const QSize size = tipSize(text);
        // Subtracting the one-line tip cancels the frame. With a line spacing of 16 and heights of
        // 22 and 54, this is 32 / 16 + 1 = 3 lines.
        QCOMPARE((size.height() - one.height()) / metrics.lineSpacing() + 1, lines);
        // The limit of 360 is for the text, so the frame is added, and 1 more for rounding.
        QVERIFY(size.width() <= 360 + frame + 1);
    }

    // Text on the accent fill (the chosen sidebar row, a selection, a ticked box) reads at 4.5:1 or
    // better in both looks; the accent itself stays.
    void textOnTheAccent()
    {
        for (bool dark : {false, true}) {
            Look::apply(dark);
            QCOMPARE(Palette::accent().rgb() & 0xFFFFFF, dark ? 0x5DB2E4u : 0x0B5C8Fu);
            QVERIFY2(contrast(Palette::onAccent(), Palette::accent()) >= 4.5, dark ? "dark" : "light");
            // Widgets draw selections from the application palette, so the same rule is checked
            // there and not just on the look's own colours.
            const QPalette p = QApplication::palette();
            QCOMPARE(p.color(QPalette::Highlight), Palette::accent());
            QVERIFY(contrast(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)) >= 4.5);
        }
        // Look::apply() also changes the application palette, which init() doesn't reset, so the
        // light look is applied again for later tests.
        Look::apply(false);
    }

    // A check box's box shows in both looks: an edge of 3:1 against the window when clear, the
    // accent with a mark of 4.5:1 on it when ticked.
    void checkBoxesShowInBothLooks()
    {
        for (bool dark : {false, true}) {
            Look::apply(dark);
            QWidget window;
            auto *column = new QVBoxLayout(&window);
            auto *clear = new QCheckBox(QStringLiteral("Close the app when time is up"), &window);
            auto *ticked = new QCheckBox(QStringLiteral("Give it a time"), &window);
            ticked->setChecked(true);
            column->addWidget(clear);
            column->addWidget(ticked);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QImage shot = window.grab().toImage();
            const qreal dpr = shot.devicePixelRatio();
            const QColor windowColor = QApplication::palette().color(QPalette::Window);
            // The indicator's rectangle comes in the check box's own coordinates. It is moved to
            // those of the window and then scaled to the pixels of the grabbed picture: at a ratio
            // of 2, a box at 11, 13 that is 16 wide becomes one at 22, 26 that is 32 wide.
            const auto box = [&](QCheckBox *b) {
                QStyleOptionButton option;
                option.initFrom(b);
                const QRect r = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, b);
                return QRect(b->mapTo(&window, r.topLeft()) * dpr, r.size() * dpr);
            };
            // Finds the pixel that stands out most from the given colour. It starts at 1, the
            // lowest ratio there is, so a uniform box of that colour gives 1.
            const auto strongest = [&](const QRect &r, const QColor &against) {
                double best = 1;
                // QRect's bottom() and right() name the last row and column inside it, hence the
                // <= in both loops.
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        best = std::max(best, contrast(shot.pixelColor(x, y), against));
                return best;
            };
            const QRect clearBox = box(clear);
            // One strong pixel is enough, because a clear box may be nothing but a thin edge
            // around the window's colour.
            QVERIFY2(strongest(clearBox, windowColor) >= 3, dark ? "dark" : "light");
            const QRect tickedBox = box(ticked);
            const QColor accent = Palette::accent();
            // Counts pixels whose brightness is almost that of the accent. A ratio below 1.05 is
            // used instead of equality, so slight blending doesn't matter.
            int accentPixels = 0;
            for (int y = tickedBox.top(); y <= tickedBox.bottom(); ++y)
                for (int x = tickedBox.left(); x <= tickedBox.right(); ++x)
                    accentPixels += contrast(shot.pixelColor(x, y), accent) < 1.05;
            // A third leaves room for the mark and for softened corners: a box of 16 by 16 needs
            // more than 256 / 3, so at least 86 pixels.
            QVERIFY(accentPixels > tickedBox.width() * tickedBox.height() / 3);
            QVERIFY2(strongest(tickedBox, accent) >= 4.5, dark ? "dark" : "light");
        }
        Look::apply(false);
    }

    // A wrapped label's height is measured again whenever what it depends on changed since
    // the last question, and answers as a label made that way does.
    void tintLabelHeightFollowsItsText_data()
    {
        QTest::addColumn<QString>("change");
        // Each name selects one change in apply() below, with two exceptions: "nothing" matches no
        // branch and is the plain repeat, and "width" changes the question instead of the label.
        for (const char *change : {"nothing", "text", "font", "width", "margins", "indent", "unwrapped", "rich"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void tintLabelHeightFollowsItsText()
    {
        QFETCH(QString, change);
        const QString text = QStringLiteral("You've used this computer for 4h 20m. 4h 5m of it was during a planned task.");
        auto make = [&](TintLabel &label) {
            label.setText(text);
            label.setWordWrap(true);
            label.setFont(Fonts::sized(13));
        };
        TintLabel label({});
        make(label);
        int width = 160;
        QVERIFY(label.heightForWidth(width) > QFontMetrics(label.font()).height()); // wrapped
        // Asks at a second width, so the latest answer is the one for 400. If the label handed
        // that out again for 160, even the "nothing" row would fail.
        label.heightForWidth(400);
        auto apply = [&](TintLabel &l) {
            if (change == QLatin1String("text"))
                l.setText(text + text);
            else if (change == QLatin1String("font"))
                l.setFont(Fonts::sized(20));
            else if (change == QLatin1String("margins"))
                l.setContentsMargins(0, 12, 0, 12);
            else if (change == QLatin1String("indent"))
                l.setIndent(40);
            else if (change == QLatin1String("unwrapped"))
                l.setWordWrap(false);
            else if (change == QLatin1String("rich")) {
                l.setTextFormat(Qt::RichText);
                l.setText(QStringLiteral("<h1>Big</h1>") + text);
            }
        };
        // This label is changed after it has been measured, while the fresh one below gets the
        // same change before its first question. A height kept too long shows up as a difference
        // between them.
        apply(label);
        if (change == QLatin1String("width"))
            width = 90;
        TintLabel fresh({});
        make(fresh);
        apply(fresh);
        // No fixed height is expected, as it would depend on the font. The two labels just have to
        // agree, also in the "unwrapped" row.
        QCOMPARE(label.heightForWidth(width), fresh.heightForWidth(width));
    }

    void cappedLabel()
    {
        const QFont font = Fonts::body();
        const QFontMetricsF metrics(font);
        const QString text = QStringLiteral("Review pull requests and plan tomorrow's work carefully");
        // Exactly as wide as the first three words, so the whole text can't fit on two lines and
        // has to be cut.
        const qreal narrow = metrics.horizontalAdvance(QStringLiteral("Review pull requests"));

        const QStringList two = cappedLines(text, font, narrow, 2);
        QCOMPARE(two.size(), 2);
        // U+2026 is the ellipsis. It belongs on the last line kept, and within the width, not
        // added beyond it.
        QVERIFY(two.last().endsWith(QChar(0x2026)));
        QVERIFY(metrics.horizontalAdvance(two.last()) <= narrow + 0.5);
        QVERIFY(!two.first().endsWith(QChar(0x2026)));

        // A maximum of 0 means no limit, so nothing is cut.
        const QStringList all = cappedLines(text, font, narrow, 0);
        QVERIFY(all.size() > 2);
        QVERIFY(!all.last().endsWith(QChar(0x2026)));
        // Joining the lines with single spaces gives the text back, so wrapping neither loses a
        // word nor leaves the space at a break on a line.
        QCOMPARE(all.join(QLatin1Char(' ')), text);

        QCOMPARE(cappedLines(QStringLiteral("Short"), font, 1000, 1), QStringList{QStringLiteral("Short")});
        QCOMPARE(cappedLines(QStringLiteral("One\nTwo"), font, 1000, 2),
                 (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        // The last line allowed takes the rest of the text, with its line breaks turned into
        // spaces: "One", then "Two Three".
        QCOMPARE(cappedLines(QStringLiteral("One\nTwo\nThree"), font, 1000, 2).last(), QStringLiteral("Two Three"));
        // Empty text gives no lines at all, not one empty line.
        QVERIFY(cappedLines(QString(), font, 100, 2).isEmpty());

        CappedLabel label(2);
        label.setFont(font);
        label.setText(text);
        const int line = int(std::ceil(metrics.lineSpacing()));
        // The total is rounded up once and not line by line: at a spacing of 15.3, two lines need
        // 31 and not 32.
        QCOMPARE(label.heightForWidth(int(narrow)), int(std::ceil(2 * metrics.lineSpacing())));
        QCOMPARE(label.heightForWidth(10000), line);
        label.setMaximumLines(1);
        // The same width was asked about before with two lines, so the new maximum has to replace
        // that answer.
        QCOMPARE(label.heightForWidth(int(narrow)), line);
        // Screen readers get the full text, however much of it is cut on screen.
        QCOMPARE(label.accessibleName(), text);
    }

    void popoverClosesOnce()
    {
        QWidget window;
        window.resize(400, 300);
        auto *anchor = new QPushButton(QStringLiteral("Anchor"), &window);
        anchor->setGeometry(150, 40, 100, 30);
        auto *elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &window);
        elsewhere->setGeometry(10, 250, 100, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Popover popover(anchor);
        auto *content = new QLineEdit;
        content->setFixedSize(180, 60);
        popover.setContent(content);
        QSignalSpy closed(&popover, &Popover::closed);

        // Esc closes it.
        popover.popup();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        QVERIFY(popover.isVisible());
        // Being the active popup is what makes Qt send it the keys and the clicks made elsewhere,
        // which both ways of closing below rely on.
        QCOMPARE(QApplication::activePopupWidget(), &popover);
        QTest::keyClick(&popover, Qt::Key_Escape);
        QTRY_VERIFY(!popover.isVisible());
        QCOMPARE(closed.size(), 1);
        // Hiding or closing a popover that is already hidden must not report again, so the count
        // stays at 1.
        popover.hide();
        popover.close();
        QCOMPARE(closed.size(), 1);

        // A click outside closes it too, reported once more.
        popover.popup();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        // The click goes to the window and not straight to the button, so that it passes through
        // Qt's popup handling as a real one would. The point is 10 + 5, 250 + 5 in the window,
        // well away from the anchor.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, elsewhere->mapTo(&window, QPoint(5, 5)));
        QTRY_VERIFY(!popover.isVisible());
        // The spy counts across both openings: one from Esc and one from the click.
        QCOMPARE(closed.size(), 2);
    }

    void popoverPointsAtItsAnchor()
    {
        QWidget window;
        const QRect screen = window.screen()->availableGeometry();
        // Starts near the top left of the usable screen, which leaves room below the anchor and to
        // its right for the first two popovers.
        window.setGeometry(screen.left() + 100, screen.top() + 100, 400, 300);
        auto *anchor = new QWidget(&window);
        anchor->setGeometry(150, 40, 100, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect anchorRect(anchor->mapToGlobal(QPoint()), anchor->size());

        Popover below(anchor);
        auto *content = new QWidget;
        content->setFixedSize(180, 60);
        below.setContent(content);
        below.popup();
        // bottom() is the last row inside a rectangle, so + 1 means touching without overlap: an
        // anchor at 140 that is 30 high ends at 169, and the popover starts at 170.
        QCOMPARE(below.geometry().top(), anchorRect.bottom() + 1);
        // Centres of odd and even widths can differ by one pixel through rounding.
        QVERIFY(qAbs(below.geometry().center().x() - anchorRect.center().x()) <= 1);
        // The popover is taller than its content of 60, so it has room of its own around it.
        QVERIFY(below.height() > 60);
        below.close();

        Popover beside(anchor, Popover::Edge::trailing);
        auto *other = new QWidget;
        other->setFixedSize(180, 60);
        beside.setContent(other);
        beside.popup();
        QCOMPARE(beside.geometry().left(), anchorRect.right() + 1);
        QVERIFY(qAbs(beside.geometry().center().y() - anchorRect.center().y()) <= 1);
        beside.close();

        // Without room below the anchor it stands above it.
        window.move(window.x(), screen.bottom() - 100);
        // The window system may carry out a move later, so the anchor's new position is awaited
        // before it is read.
        QTRY_VERIFY(anchor->mapToGlobal(QPoint()).y() > screen.bottom() - 100);
        const QRect low(anchor->mapToGlobal(QPoint()), anchor->size());
        // Makes sure that the popover really can't fit below, as otherwise the next check would
        // prove nothing.
        QVERIFY(low.bottom() + below.height() > screen.bottom());
        // The same popover opened downwards before, so the side is chosen anew each time it opens.
        below.popup();
        QCOMPARE(below.geometry().bottom(), low.top() - 1);
        below.close();
    }

    void motionOffAppliesTheEnd()
    {
        Motion::setEnabled(false);
        QObject owner;
        QList<double> seen;
        // With motion off there is no animation object to return. The callback gets the end value
        // once, before animate() returns, so callers reach their final state without an event loop
        // and must be ready for null.
        QCOMPARE(Motion::animate(&owner, 0, 10, Spring{}, [&](double v) { seen.append(v); }), nullptr);
        QCOMPARE(seen, QList<double>{10});
        QCOMPARE(Motion::animate(&owner, 0, 5, 200, QEasingCurve::InOutQuad, [&](double v) { seen.append(v); }),
                 nullptr);
        QCOMPARE(seen, (QList<double>{10, 5}));
    }

    void motionGlides()
    {
        QObject owner;
        QList<double> seen;
        QVariantAnimation *a = Motion::animate(&owner, 0, 10, Spring{0.2, 0.5}, [&](double v) { seen.append(v); });
        QVERIFY(a);
        QTRY_VERIFY(a->state() == QAbstractAnimation::Stopped || seen.size() > 3);
        // The value has to settle on exactly 10 after swinging past it. The check is repeated
        // until it holds, and the -1 stands in while nothing has been seen, because last() needs a
        // list that isn't empty.
        QTRY_COMPARE(seen.isEmpty() ? -1.0 : seen.last(), 10.0);
        QVERIFY(seen.size() > 3);
        QVERIFY(*std::max_element(seen.begin(), seen.end()) > 10); // a loose spring overshoots

        // An animation stops with its owner.
        auto *gone = new QObject;
        int calls = 0;
        // QPointer turns null when its object is deleted, which shows that the animation went with
        // its owner and didn't merely stop.
        QPointer<QVariantAnimation> b = Motion::animate(gone, 0, 1, Spring{}, [&](double) { ++calls; });
        QVERIFY(b);
        delete gone;
        QVERIFY(!b);
        const int before = calls;
        // Runs the event loop for a while, so that a tick still on its way would be counted.
        QTest::qWait(50);
        QCOMPARE(calls, before);
    }

    void hiddenFromAccessibility()
    {
        QWidget window;
        auto *decoration = new QWidget(&window);
        auto *visible = new QPushButton(QStringLiteral("Go"), &window);
        hideFromAccessibility(decoration);
        // A widget that isn't shown reports itself invisible anyway, so the window is shown first
        // to make the flag mean something.
        window.show();
        QAccessibleInterface *hidden = QAccessible::queryAccessibleInterface(decoration);
        QVERIFY(hidden);
        // The widget still has an accessibility interface and is just marked invisible there. The
        // button beside it shows that the mark doesn't spread to its neighbours.
        QVERIFY(hidden->state().invisible);
        QVERIFY(!QAccessible::queryAccessibleInterface(visible)->state().invisible);
    }
};

// Creates the QApplication that the fonts, palettes and widgets above need, then runs the tests.
QTEST_MAIN(TestLookWidgets)
#include "tst_look_widgets.moc"
