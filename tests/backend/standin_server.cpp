// The stand-in backend as a program, for trying the application by hand:
//   build/tests/backend/standin-server [--port 54321] [--key KEY]
// prints the .env lines, signs up ada@example.com (password "secret-ada") with a week of tasks,
// habits and a project, and prints every email the server "sends" (codes and links).
#include "backend/StandInServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace {

// Completes the caller's fields with the owner and stores the row. `row` is taken by value, so the
// insert changes only this copy. The caller must supply "id" itself, because putRow needs both id
// and user_id.
void put(StandIn::StandInServer &server, const QString &user, const QString &table, QJsonObject row)
{
    row.insert(QStringLiteral("user_id"), user);
    server.putRow(table, row);
}

// Pads n with zeros to twelve decimal digits, so id(101) gives
// 10000000-0000-4000-8000-000000000101. The same n gives the same id on each run, which lets one
// row refer to another by number.
QString id(int n) { return QStringLiteral("10000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// Fills the tables for one user. Ids are handed out in blocks: tasks from 1, habits from 101, the
// project 201 and its items from 301. Rows are stored by id within their table, so a new row needs
// a number its table does not use yet.
void seed(StandIn::StandInServer &server, const QString &user)
{
    // Read once, so that all dates below count from the same day even if midnight passes during
    // seeding.
    const QDate today = QDate::currentDate();
    // `day` counts from today: 0 is today and 4 is four days ahead. A null `start` marks a task
    // without a time.
    const struct {
        int day;
        const char *title, *start;
        int minutes;
        const char *category;
    } tasks[] = {
        {0, "Write the quarterly report", "09:00", 90, "work"}, {0, "Team stand-up", "10:30", 15, "work"},
        {0, "Lunch with Sam", "12:30", 60, "personal"},         {0, "Review the budget", "14:00", 45, "work"},
        {0, "Water the plants", nullptr, 0, "personal"},        {1, "Dentist", "08:30", 45, "health"},
        {1, "Plan the workshop", "11:00", 60, "work"},          {2, "Run 5 km", "07:00", 30, "health"},
        {3, "Call the bank", "16:00", 20, "personal"},          {4, "Read chapter 3", "20:00", 40, "learning"},
    };
    // The ten tasks take id(1) to id(10) in the order of the array.
    int n = 1;
    for (const auto &t : tasks) {
        QJsonObject row{{QStringLiteral("id"), id(n++)}, {QStringLiteral("title"), QString::fromUtf8(t.title)},
                        {QStringLiteral("date"), today.addDays(t.day).toString(Qt::ISODate)},
                        {QStringLiteral("category"), QString::fromLatin1(t.category)},
                        {QStringLiteral("priority"), QStringLiteral("medium")},
                        {QStringLiteral("status"), QStringLiteral("not_started")}};
        // Both time fields go in together or not at all. "Water the plants" has a null start, so
        // its 0 minutes are never stored as a duration.
        if (t.start) {
            row.insert(QStringLiteral("start_time"), QString::fromLatin1(t.start));
            row.insert(QStringLiteral("duration_min"), t.minutes);
        }
        put(server, user, QStringLiteral("tasks"), row);
    }
    // Habits take their ids from 101 and their place in the list from sort_order, counted from 1.
    put(server, user, QStringLiteral("habits"), {{QStringLiteral("id"), id(101)}, {QStringLiteral("name"), QStringLiteral("Read")},
                                                 {QStringLiteral("kind"), QStringLiteral("count")}, {QStringLiteral("unit"), QStringLiteral("pages")},
                                                 {QStringLiteral("daily_target"), 20}, {QStringLiteral("icon"), QStringLiteral("book")},
                                                 {QStringLiteral("sort_order"), 1}});
    put(server, user, QStringLiteral("habits"), {{QStringLiteral("id"), id(102)}, {QStringLiteral("name"), QStringLiteral("Water")},
                                                 {QStringLiteral("kind"), QStringLiteral("count")}, {QStringLiteral("unit"), QStringLiteral("ml")},
                                                 {QStringLiteral("daily_target"), 2000}, {QStringLiteral("icon"), QStringLiteral("drop")},
                                                 {QStringLiteral("sort_order"), 2}});
    // Leaves out kind, unit and daily_target. putRow stores a row as it is given, so this is the
    // one habit without those fields.
    put(server, user, QStringLiteral("habits"), {{QStringLiteral("id"), id(103)}, {QStringLiteral("name"), QStringLiteral("Stretch")},
                                                 {QStringLiteral("sort_order"), 3}});
    put(server, user, QStringLiteral("habits"), {{QStringLiteral("id"), id(104)}, {QStringLiteral("name"), QStringLiteral("Practise piano")},
                                                 {QStringLiteral("kind"), QStringLiteral("timer")}, {QStringLiteral("daily_target"), 20},
                                                 {QStringLiteral("unit"), QStringLiteral("min")}, {QStringLiteral("sort_order"), 4}});
    // The items below name this row through project_id, so its id(201) and theirs must change
    // together.
    put(server, user, QStringLiteral("projects"), {{QStringLiteral("id"), id(201)}, {QStringLiteral("name"), QStringLiteral("Garden shed")},
                                                   {QStringLiteral("objective"), QStringLiteral("A dry place for the tools")},
                                                   {QStringLiteral("status"), QStringLiteral("in_progress")},
                                                   {QStringLiteral("deadline"), today.addDays(40).toString(Qt::ISODate)},
                                                   {QStringLiteral("next_action"), QStringLiteral("Order the timber")},
                                                   {QStringLiteral("sort_order"), 1}});
    // A null status means that the item is stored without that field, as with "Roof on" and
    // "Paint".
    const struct {
        const char *title, *kind, *status;
    } items[] = {{"Lay the base", "part", "done"}, {"Build the frame", "part", "in_progress"},
                 {"Roof on", "milestone", nullptr}, {"Paint", "part", nullptr}};
    // n serves as both id and sort_order here, so the items run from 301 to 304 in array order.
    n = 301;
    for (const auto &i : items) {
        // n is read twice in this initializer, so it is raised only after the row is stored,
        // unlike in the task loop.
        QJsonObject row{{QStringLiteral("id"), id(n)}, {QStringLiteral("project_id"), id(201)},
                        {QStringLiteral("title"), QString::fromLatin1(i.title)}, {QStringLiteral("kind"), QString::fromLatin1(i.kind)},
                        {QStringLiteral("sort_order"), n}};
        if (i.status)
            row.insert(QStringLiteral("status"), QString::fromLatin1(i.status));
        put(server, user, QStringLiteral("project_items"), row);
        ++n;
    }
}

} // namespace

// Sets the key, starts listening, then adds the user and rows. Connections are served by the event
// loop, which starts only at exec(), so a client that connects early still finds the complete
// data.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"), QStringLiteral("54321")});
    parser.addOption({QStringLiteral("key"), QStringLiteral("Public API key."), QStringLiteral("key"), QStringLiteral("stand-in-key")});
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // that were parsed.
    parser.process(app);

    StandIn::StandInServer server;
    server.setApiKey(parser.value(QStringLiteral("key")));
    // Port 0 asks for a free port. The address printed later comes from the server, so it shows
    // the port in use and not the one asked for.
    if (!server.start(quint16(parser.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "Could not listen on port %s.\n", qPrintable(parser.value(QStringLiteral("port"))));
        return 1;
    }
    const QString user = server.addUser(QStringLiteral("ada@example.com"), QStringLiteral("secret-ada"));
    seed(server, user);
    // The first two lines can be pasted into an .env file, where the third, starting with #, is a
    // comment.
    std::printf("SUPABASE_URL=%s\nSUPABASE_KEY=%s\n# ada@example.com / secret-ada\n", qPrintable(server.url().toString()),
                qPrintable(server.apiKey()));
    // Output to a pipe or file is buffered in blocks. Without the flush, a script waiting for
    // these lines could see nothing while exec() runs.
    std::fflush(stdout);
    // Emails it would send: codes and links to paste into the sign-in sheet.
    qsizetype seen = 0;
    // Declared after `server` and `seen`, which its handler uses by reference, so it is destroyed
    // before them.
    QTimer mail;
    // Polls the outbox and prints only what is new. `seen` lives outside the handler and keeps its
    // value between ticks: with two mails printed and three in the outbox, only index 2 is printed
    // and `seen` becomes 3.
    QObject::connect(&mail, &QTimer::timeout, [&] {
        const auto outbox = server.outbox();
        for (; seen < outbox.size(); ++seen)
            std::printf("mail to %s: code %s link %s\n", qPrintable(outbox[seen].email), qPrintable(outbox[seen].code),
                        qPrintable(outbox[seen].link.toString()));
        std::fflush(stdout);
    });
    // A mail shows up about half a second after it is sent at the latest.
    mail.start(500);
    return app.exec();
}
