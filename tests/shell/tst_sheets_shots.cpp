/*
 * Takes pictures of the palette, the quick add sheet and the timer review over their windows, in
 * the light and the dark look. Each test opens a window, brings its sheet up through the model or
 * the store, and checks width, text or row count before the picture, so that a wrong state fails
 * the test. overWindow then puts the two grabs together and saves the file. The sheet stays open
 * between pictures, so each one builds on the state before it.
 */
#include "rigs/SheetsRig.h"
#include "rigs/Shots.h"

#include "app/state/AccountStore.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTest>

using namespace Plenwick;

namespace {

// The sheet as it stands over its window: the window's picture with the sheet's on top, centred
// near the top edge on a soft shadow. Saved as build/shots/<name>-<light|dark>.png.
QImage overWindow(QWidget &window, QDialog &sheet, const QString &name)
{
    // Lets waiting layout and paint events run first, so the grabs show the current state and
    // look.
    QCoreApplication::processEvents();
    QImage picture = window.grab().toImage();
    const QImage top = sheet.grab().toImage();
    const qreal dpr = picture.devicePixelRatio();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Grabs are measured in device pixels, while the painter works in logical ones: at a ratio of
    // 2, a sheet 460 wide has a grab of 920.
    const QSizeF size = QSizeF(top.size()) / top.devicePixelRatio();
    const QRectF at(QPointF((picture.width() / dpr - size.width()) / 2, 60), size);
    // Each pass is a little larger and almost clear. All twelve overlap next to the sheet and only
    // the last reaches the outer edge, so the shadow fades outwards. The 4 moves it down.
    for (int i = 1; i <= 12; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(at.adjusted(-i, -i + 4, i, i + 4), 10 + i, 10 + i);
        p.fillPath(shadow, QColor(0, 0, 0, 6));
    }
    p.drawImage(at, top);
    p.setPen(QPen(Palette::hairline(), 1));
    // Moved out by half a pixel, so the line runs around the sheet and not over its edge.
    p.drawRect(at.adjusted(-0.5, -0.5, 0.5, 0.5));
    p.end();
    picture.save(Shots::folder() + QLatin1Char('/') + name + QLatin1Char('-') + Shots::lookName() + QStringLiteral(".png"));
    return picture;
}

// Gives null if the sheet has not come up before qWaitFor's timeout. Callers check for that.
template <typename T, typename Rig>
T *waitForSheet(Rig &a)
{
    T *sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = a.template sheet<T>()) != nullptr; }))
        return nullptr;
    return sheet;
}

} // namespace

class TestSheetsShots : public QObject {
    Q_OBJECT
private slots:
    void palette()
    {
        SheetsOn<ViewRig> a;
        MainWindow &w = a.open();
        a.appModel().setSearching(true);
        SearchSheet *sheet = waitForSheet<SearchSheet>(a);
        QVERIFY(sheet);
        QCOMPARE(sheet->width(), 460);
        Shots::inBothLooks([&](bool) { overWindow(w, *sheet, QStringLiteral("palette-empty")); });
        QTest::keyClicks(&sheet->field(), QStringLiteral("open"));
        QCOMPARE(sheet->rows().size(), 3);
        Shots::inBothLooks([&](bool) { overWindow(w, *sheet, QStringLiteral("palette-open")); });
    }

    void addTask()
    {
        SheetsOn<ViewRig> a;
        MainWindow &w = a.open();
        a.appModel().setAdding(true);
        AddTaskSheet *sheet = waitForSheet<AddTaskSheet>(a);
        QVERIFY(sheet);
        QCOMPARE(sheet->width(), 440);
        QCOMPARE(sheet->slotLine(), QStringLiteral("15:30 to 16:00 is free"));
        Shots::inBothLooks([&](bool) { overWindow(w, *sheet, QStringLiteral("addtask-free")); });
        QTest::keyClicks(&sheet->titleField(), QStringLiteral("Walk to the post office"));
        // One hour from 15:30 ends at 16:30, half an hour into the 16:00 block.
        sheet->lengthChoice().setCurrentIndex(3);
        QCOMPARE(sheet->slotLine(), QStringLiteral("Overlaps with Design review call, 16:00 to 17:00"));
        QVERIFY(sheet->addButton().isEnabled());
        Shots::inBothLooks([&](bool) { overWindow(w, *sheet, QStringLiteral("addtask-overlap")); });
        sheet->timedToggle().setChecked(false);
        Shots::inBothLooks([&](bool) { overWindow(w, *sheet, QStringLiteral("addtask-untimed")); });
    }

    void review()
    {
        SheetsOn<SeededAccount> a;
        MainWindow &w = a.open();
        a.signIn();
        a.appModel().setScreen(Screen::habits);
        // 1100 minutes is 18 h 20 min, so the rig's clock stands at 14:20 UTC on 21 December when
        // the timer is stopped.
        const QDateTime started(QDate(2026, 12, 20), QTime(20, 0), QTimeZone::utc());
        a.store().saveTimer(Account::HabitTimer(QUuid(SeededAccount::id(11)), QStringLiteral("2026-12-20"), started));
        a.store().stopTimer();
        TimerReview *sheet = waitForSheet<TimerReview>(a);
        QVERIFY(sheet);
        QCOMPARE(sheet->minutesField().text(), QStringLiteral("1100"));
        QCOMPARE(sheet->messageText(), QStringLiteral("The timer ran for 18h 20m, starting 20 Dec 2026, 20:00."));
        Shots::inBothLooks([&](bool) { overWindow(w, *sheet, QStringLiteral("review-habits")); });
    }
};

QTEST_MAIN(TestSheetsShots)
#include "tst_sheets_shots.moc"
