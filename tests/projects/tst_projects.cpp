/*
 * Seeds an account with four projects and checks the projects page against it: the list of rows,
 * the details beside it, picking, clicking and the empty page. A test builds the Projects rig
 * first and then a ProjectsView on the rig's model, so the view is destroyed before the model it
 * was given. Small helpers turn widgets into plain strings, which lets a whole list be compared in
 * one go. The details test is driven by a table of rows, and the last slot only takes pictures.
 */
#include "rigs/SeededAccount.h"
#include "rigs/Shots.h"

#include "app/look/ContentUnavailable.h"
#include "app/projects/ProjectsView.h"
#include "app/shared/AccountWidgets.h"
#include "app/state/AccountStore.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

using namespace Plenwick;

namespace {

QString id(int n) { return SeededAccount::id(n); }

// Builds one project item row. The number serves as both id and sort_order, so items with higher
// numbers are expected later in the lists.
QJsonObject item(int n, std::optional<int> project, const QString &title, const QString &kind = {}, const QString &status = {},
                 const QString &due = {})
{
    QJsonObject row{{QStringLiteral("id"), id(n)}, {QStringLiteral("title"), title}, {QStringLiteral("sort_order"), n}};
    if (project)
        row.insert(QStringLiteral("project_id"), id(*project));
    // An empty argument leaves the key out instead of storing an empty string. Items 33 and 34 use
    // this to stand for rows that have no kind.
    if (!kind.isEmpty())
        row.insert(QStringLiteral("kind"), kind);
    if (!status.isEmpty())
        row.insert(QStringLiteral("status"), status);
    if (!due.isEmpty())
        row.insert(QStringLiteral("due_date"), due);
    return row;
}

// Four projects: one with parts and milestones, one bare, one of milestones only, one finished.
struct Projects : SeededAccount {
    // Rows are put in before signIn(), and the tests build their view straight afterwards without
    // loading again. With withProjects false the account is signed in but has no projects, which
    // noProjects() needs.
    explicit Projects(bool withProjects = true) : SeededAccount(false)
    {
        if (withProjects)
            seed();
        signIn();
    }
    void seed()
    {
        // The values here are tied to the expected strings in listRows() and details_data().
        // Adding an item or changing a status alters counts such as "3 of 6 parts done" and the
        // filled fractions.
        const QString projects = QStringLiteral("projects");
        // The blockers text carries markup on purpose: details() expects it on screen letter for
        // letter, tags included.
        put(projects, {{QStringLiteral("id"), id(21)}, {QStringLiteral("name"), QStringLiteral("Garden shed")},
                       {QStringLiteral("objective"), QStringLiteral("A dry place for the tools")},
                       {QStringLiteral("status"), QStringLiteral("in_progress")}, {QStringLiteral("deadline"), QStringLiteral("2027-01-31")},
                       {QStringLiteral("next_action"), QStringLiteral("Buy the boards")},
                       {QStringLiteral("blockers"), QStringLiteral("Rain & <i>wind</i>")}, {QStringLiteral("sort_order"), 1}});
        // The objective is present but empty and there is no status, deadline or item, so the page
        // has to do without each of them.
        put(projects, {{QStringLiteral("id"), id(22)}, {QStringLiteral("name"), QStringLiteral("Move house")},
                       {QStringLiteral("objective"), QString()}, {QStringLiteral("sort_order"), 2}});
        // A status of not_confirmed is expected to read the same as no status at all, as project
        // 22 shows.
        put(projects, {{QStringLiteral("id"), id(23)}, {QStringLiteral("name"), QStringLiteral("Launch")},
                       {QStringLiteral("status"), QStringLiteral("not_confirmed")}, {QStringLiteral("deadline"), QStringLiteral("2027-02-30")},
                       {QStringLiteral("sort_order"), 3}});
        put(projects, {{QStringLiteral("id"), id(24)}, {QStringLiteral("name"), QStringLiteral("Tax return")},
                       {QStringLiteral("status"), QStringLiteral("on_hold")}, {QStringLiteral("sort_order"), 4}});
        const QString items = QStringLiteral("project_items");
        // Done and dated: its line ends in "5 Mar", while item 32, done without a date, ends in
        // "Done".
        put(items, item(31, 21, QStringLiteral("Lay the base"), QStringLiteral("part"), QStringLiteral("done"), QStringLiteral("2027-03-05")));
        put(items, item(32, 21, QStringLiteral("Walls"), QStringLiteral("part"), QStringLiteral("done")));
        put(items, item(33, 21, QStringLiteral("Roof"), QString(), QStringLiteral("done")));
        put(items, item(34, 21, QStringLiteral("Door"), QString()));
        put(items, item(35, 21, QStringLiteral("Paint"), QStringLiteral("part"), QStringLiteral("on_hold")));
        put(items, item(36, 21, QStringLiteral("Base done"), QStringLiteral("milestone"), QStringLiteral("done")));
        put(items, item(37, 21, QStringLiteral("Roof on"), QStringLiteral("milestone"), QStringLiteral("not_confirmed")));
        // The capital M makes this a part. Project 21 thus has six parts (31 to 35 and 38), of
        // which 31, 32 and 33 are done.
        put(items, item(38, 21, QStringLiteral("Half way"), QStringLiteral("Milestone"), QStringLiteral("not_confirmed")));
        put(items, item(41, 23, QStringLiteral("Beta"), QStringLiteral("milestone")));
        put(items, item(42, 23, QStringLiteral("Release"), QStringLiteral("milestone"), QStringLiteral("waiting_on_review")));
        put(items, item(43, 24, QStringLiteral("Gather receipts"), QStringLiteral("part"), QStringLiteral("done")));
        put(items, item(44, 24, QStringLiteral("File it"), QStringLiteral("part"), QStringLiteral("done")));
        // Without a project_id the item belongs to no project, so it must not turn up in any count
        // or list.
        put(items, item(45, std::nullopt, QStringLiteral("Nobody's item"), QStringLiteral("part")));
    }
};

// Widgets of an earlier rendering go at the next turn of the event loop; let them go now.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Gives the text of the named label, or an empty string when there is no such label. An expected
// "" therefore accepts both a missing label and a blank one.
QString text(const QWidget *root, const QString &name)
{
    // Without this, findChild could return a label of the previous rendering that is still waiting
    // to be deleted.
    settle();
    const auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Writes each line as symbol, title and trailing text, for example "circle Door | No status yet",
// so one comparison covers content and order.
QStringList lines(const QList<ProjectItemLine *> &items)
{
    QStringList out;
    for (const ProjectItemLine *line : items)
        out << line->symbol() + QLatin1Char(' ') + line->title() + QStringLiteral(" | ") + line->trailing();
    return out;
}

// Returns null when no row is shown as well as when several are, so comparing the result with a
// row also proves that it is the only one.
ProjectListRow *shownRow(const ProjectsView &view)
{
    ProjectListRow *found = nullptr;
    for (ProjectListRow *row : view.rows()) {
        if (row->isShown()) {
            if (found)
                return nullptr; // only one row is ever tinted
            found = row;
        }
    }
    return found;
}

} // namespace

class TestProjects : public QObject {
    Q_OBJECT
private slots:
    void listRows()
    {
        Projects rig;
        ProjectsView view(*rig.model);
        // The " | bar" suffix is added only for rows with a progress bar. Launch has two
        // milestones and no part, so it reads like a project without items and gets no bar.
        QStringList rows;
        for (const ProjectListRow *row : view.rows())
            rows << row->name() + QStringLiteral(" | ") + row->countText() + (row->hasBar() ? QStringLiteral(" | bar") : QString());
        QCOMPARE(rows, (QStringList{"Garden shed | 3 of 6 parts done | bar", "Move house | No parts listed yet",
                                    "Launch | No parts listed yet", "Tax return | 2 of 2 parts done | bar"}));
        // Nothing picked: the first project is shown and its row is the selected one.
        QVERIFY(!view.picked());
        QCOMPARE(shownRow(view), view.rows().first());
        // The selection must also reach assistive technology, not just the tint that shownRow()
        // looks at.
        QVERIFY(QAccessible::queryAccessibleInterface(view.rows().first())->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(view.rows().at(1))->state().selected);
    }

    void details_data()
    {
        // Columns not fetched by name in details() are read there through QTEST, which looks them
        // up by the string given.
        QTest::addColumn<int>("project");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("objective");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<QStringList>("facts");
        QTest::addColumn<QStringList>("parts"); // empty: the invitation to list them
        QTest::addColumn<QStringList>("milestones");
        // Compared only when there is a progress card, so the 0.0 in rows without one is a filler.
        QTest::addColumn<double>("filled");

        // Three of the six parts are done, hence 0.5. "Half way" is listed with the parts and its
        // not_confirmed status reads "No status yet".
        QTest::newRow("parts and milestones")
            << 21 << "In progress" << "A dry place for the tools" << true
            << QStringList{"Next action: Buy the boards", "Blocked by: Rain & <i>wind</i>", "Deadline: 31 January 2027"}
            << QStringList{"checkmark.circle.fill Lay the base | 5 Mar", "checkmark.circle.fill Walls | Done",
                           "checkmark.circle.fill Roof | Done", "circle Door | No status yet", "circle Paint | On hold",
                           "circle Half way | No status yet"}
            << QStringList{"checkmark.circle.fill Base done | Done", "flag Roof on | No status yet"} << 0.5;
        QTest::newRow("no items, no status") << 22 << "You haven't set a status for this project yet." << "" << false
                                             << QStringList() << QStringList() << QStringList() << 0.0;
        // "2027-02-30" is no day: the current date shows.
        QTest::newRow("milestones only")
            << 23 << "You haven't set a status for this project yet." << "" << false << QStringList{"Deadline: 21 December 2026"}
            << QStringList() << QStringList{"flag Beta | No status yet", "flag Release | Waiting on review"} << 0.0;
        QTest::newRow("all parts done") << 24 << "On hold" << "" << true << QStringList()
                                        << QStringList{"checkmark.circle.fill Gather receipts | Done", "checkmark.circle.fill File it | Done"}
                                        << QStringList() << 1.0;
    }
    void details()
    {
        QFETCH(int, project);
        QFETCH(QStringList, facts);
        QFETCH(QStringList, parts);
        QFETCH(QStringList, milestones);
        Projects rig;
        ProjectsView view(*rig.model);
        view.pick(QUuid(id(project)));
        QCOMPARE(view.shownProject(), QUuid(id(project)));
        // Taken after pick(), so that it is the detail of the picked project.
        QWidget *detail = view.detail();
        // The view starts on project 21, which has a progress card. Were its old widgets still
        // around, projects 22 and 23 could seem to have one too.
        settle();
        QTEST(text(detail, QStringLiteral("projectStatus")), "status");
        QTEST(text(detail, QStringLiteral("objective")), "objective");
        QTEST(detail->findChild<QWidget *>(QStringLiteral("progressCard")) != nullptr, "progress");
        // A fact without a label is skipped, so a project with none gives an empty list. The order
        // comes from this loop and says nothing about the order on screen.
        QStringList shownFacts;
        for (const QString &label : {QStringLiteral("Next action"), QStringLiteral("Blocked by"), QStringLiteral("Deadline")}) {
            if (auto *value = detail->findChild<QLabel *>(QStringLiteral("fact:") + label)) {
                shownFacts << label + QStringLiteral(": ") + value->text();
                // Plain text keeps the tags in project 21's blockers visible instead of turning
                // them into italics.
                QCOMPARE(value->textFormat(), Qt::PlainText);
                QVERIFY(value->textInteractionFlags() & Qt::TextSelectableByMouse);
            }
        }
        QCOMPARE(shownFacts, facts);
        // A kind other than exactly "milestone" makes a part.
        QCOMPARE(lines(view.parts()), parts);
        // The invitation and the list of parts exclude each other: exactly one of them is there.
        // The milestones section below is simply absent when it would be empty.
        QCOMPARE(detail->findChild<QWidget *>(QStringLiteral("partsInvite")) != nullptr, parts.isEmpty());
        QCOMPARE(lines(view.milestones()), milestones);
        QCOMPARE(detail->findChild<QWidget *>(QStringLiteral("Milestones")) != nullptr, !milestones.isEmpty());
        if (auto *card = detail->findChild<QWidget *>(QStringLiteral("progressCard")))
            QTEST(card->findChild<ProgressCapsule *>()->fraction(), "filled");
        // The row in the list has a capsule of its own, apart from the one in the card. Project 24
        // is fourth in sort order, so its row is at index 3.
        if (project == 24) {
            const ProjectListRow *row = view.rows().at(3);
            QCOMPARE(row->findChild<ProgressCapsule *>()->fraction(), 1.0);
        }
    }

    // Picking an id that no project has keeps the id as the choice, while the page falls back to
    // the first project. picked() and shownProject() can therefore differ.
    void pickedAndGone()
    {
        Projects rig;
        ProjectsView view(*rig.model);
        const QUuid gone = QUuid::createUuid();
        view.pick(gone);
        QCOMPARE(view.picked(), gone);
        QCOMPARE(view.shownProject(), QUuid(id(21)));
        QCOMPARE(shownRow(view), view.rows().first());
        QCOMPARE(text(view.detail(), QStringLiteral("projectName")), QStringLiteral("Garden shed"));
    }

    void clickingARow()
    {
        Projects rig;
        ProjectsView view(*rig.model);
        view.resize(1100, 700);
        view.show();
        // The window has to be up before the click, so that the rows are laid out and can receive
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(view.rows().at(2), Qt::LeftButton);
        QCOMPARE(text(view.detail(), QStringLiteral("projectName")), QStringLiteral("Launch"));
        QCOMPARE(shownRow(view), view.rows().at(2));
        QCOMPARE(view.picked(), QUuid(id(23)));
        // A reload keeps the choice.
        QCoro::waitFor(rig.store().load());
        // The detail is asked for again, as the reload may have replaced the widgets read before
        // it.
        QCOMPARE(text(view.detail(), QStringLiteral("projectName")), QStringLiteral("Launch"));
    }

    void noProjects()
    {
        Projects rig(false);
        ProjectsView view(*rig.model);
        // Checked first, because the lines below dereference the result.
        QVERIFY(view.empty());
        QCOMPARE(view.empty()->symbol(), QStringLiteral("folder"));
        QCOMPARE(view.empty()->title(), QStringLiteral("No projects yet"));
        QCOMPARE(view.empty()->description(), QStringLiteral("Add them on your phone or laptop."));
        QVERIFY(view.rows().isEmpty());
        view.resize(900, 600);
        Shots::inBothLooks([&](bool) { Shots::take(view, QStringLiteral("today-projects-empty")); });
    }

    // Nothing is compared here; the slot only produces the images. The second pick gives a page
    // with milestones but no parts, which looks different from project 21's.
    void pictures()
    {
        Projects rig;
        ProjectsView view(*rig.model);
        view.resize(1100, 760);
        Shots::inBothLooks([&](bool) { Shots::take(view, QStringLiteral("today-projects")); });
        view.pick(QUuid(id(23)));
        Shots::inBothLooks([&](bool) { Shots::take(view, QStringLiteral("today-projects-milestones")); });
    }
};

// Widgets need a full QApplication, which this macro creates. The moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestProjects)
#include "tst_projects.moc"
