#pragma once

#include "ViewRig.h"

#include "app/state/AccountStore.h"
#include "backend/StandInServer.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// A view rig signed in to a stand-in backend on this machine, with one user's tasks, habits,
// projects and project items, loaded. Tests add rows with put() before signIn(), or hold the
// first load with holdNext().
struct SeededAccount : ViewRig {
    StandIn::StandInServer server;
    QString email = QStringLiteral("ada@example.com");
    QString password = QStringLiteral("secret-ada");
    QString userId;

    // Ids of the seeded rows.
    static QString id(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

    explicit SeededAccount(bool seed = true, const QDateTime &now = ViewRig::start()) : ViewRig(now)
    {
        if (!server.start())
            qFatal("the stand-in server did not start");
        fakes.bundle.values.insert(QStringLiteral("SupabaseURL"), server.url().toString());
        fakes.bundle.values.insert(QStringLiteral("SupabaseKey"), server.apiKey());
        userId = server.addUser(email, password);
        if (seed)
            seedRows();
    }

    // A row of `table` owned by the user.
    void put(const QString &table, QJsonObject row)
    {
        row.insert(QStringLiteral("user_id"), userId);
        server.putRow(table, row);
    }

    void seedRows()
    {
        const QString today = QStringLiteral("2026-12-21");
        put(QStringLiteral("tasks"), {{QStringLiteral("id"), id(1)}, {QStringLiteral("title"), QStringLiteral("Write the report")},
                                      {QStringLiteral("date"), today}, {QStringLiteral("start_time"), QStringLiteral("09:00")},
                                      {QStringLiteral("duration_min"), 90}, {QStringLiteral("category"), QStringLiteral("work")},
                                      {QStringLiteral("priority"), QStringLiteral("high")}, {QStringLiteral("status"), QStringLiteral("not_started")}});
        put(QStringLiteral("tasks"), {{QStringLiteral("id"), id(2)}, {QStringLiteral("title"), QStringLiteral("Call the bank")},
                                      {QStringLiteral("date"), today}, {QStringLiteral("start_time"), QStringLiteral("15:00")},
                                      {QStringLiteral("duration_min"), 30}, {QStringLiteral("category"), QStringLiteral("personal")},
                                      {QStringLiteral("priority"), QStringLiteral("medium")}, {QStringLiteral("status"), QStringLiteral("completed")}});
        put(QStringLiteral("tasks"), {{QStringLiteral("id"), id(3)}, {QStringLiteral("title"), QStringLiteral("Water the plants")},
                                      {QStringLiteral("date"), today}, {QStringLiteral("category"), QStringLiteral("personal")},
                                      {QStringLiteral("priority"), QStringLiteral("low")}, {QStringLiteral("status"), QStringLiteral("not_started")}});
        put(QStringLiteral("habits"), {{QStringLiteral("id"), id(11)}, {QStringLiteral("name"), QStringLiteral("Read")},
                                       {QStringLiteral("kind"), QStringLiteral("count")}, {QStringLiteral("unit"), QStringLiteral("pages")},
                                       {QStringLiteral("daily_target"), 20}, {QStringLiteral("icon"), QStringLiteral("book")},
                                       {QStringLiteral("sort_order"), 1}});
        put(QStringLiteral("habits"), {{QStringLiteral("id"), id(12)}, {QStringLiteral("name"), QStringLiteral("Stretch")},
                                       {QStringLiteral("kind"), QStringLiteral("check")}, {QStringLiteral("sort_order"), 2}});
        put(QStringLiteral("projects"), {{QStringLiteral("id"), id(21)}, {QStringLiteral("name"), QStringLiteral("Garden shed")},
                                         {QStringLiteral("objective"), QStringLiteral("A dry place for the tools")},
                                         {QStringLiteral("status"), QStringLiteral("in_progress")},
                                         {QStringLiteral("deadline"), QStringLiteral("2027-01-31")}, {QStringLiteral("sort_order"), 1}});
        put(QStringLiteral("project_items"), {{QStringLiteral("id"), id(31)}, {QStringLiteral("project_id"), id(21)},
                                              {QStringLiteral("kind"), QStringLiteral("part")}, {QStringLiteral("title"), QStringLiteral("Lay the base")},
                                              {QStringLiteral("status"), QStringLiteral("done")}, {QStringLiteral("sort_order"), 1}});
        put(QStringLiteral("project_items"), {{QStringLiteral("id"), id(32)}, {QStringLiteral("project_id"), id(21)},
                                              {QStringLiteral("kind"), QStringLiteral("milestone")}, {QStringLiteral("title"), QStringLiteral("Roof on")},
                                              {QStringLiteral("due_date"), QStringLiteral("2027-01-15")}, {QStringLiteral("sort_order"), 2}});
    }

    // More habits, one of each kind and some edge cases, after the two seeded ones (ids 13 to 18):
    // a timer in " min ", an amount habit, an unknown kind, counts in "ml" and " ML ", and a
    // walk on weekends only (Monday 21 December is a day off for it).
    void seedHabitKinds()
    {
        const auto habit = [this](int n, const QString &name, QJsonObject fields) {
            fields.insert(QStringLiteral("id"), id(n));
            fields.insert(QStringLiteral("name"), name);
            fields.insert(QStringLiteral("sort_order"), n);
            put(QStringLiteral("habits"), fields);
        };
        habit(13, QStringLiteral("Practise piano"), {{QStringLiteral("kind"), QStringLiteral("timer")}, {QStringLiteral("daily_target"), 20},
                                                     {QStringLiteral("unit"), QStringLiteral(" min ")}, {QStringLiteral("icon"), QStringLiteral("sparkles")}});
        habit(14, QStringLiteral("Write"), {{QStringLiteral("kind"), QStringLiteral("progress")}, {QStringLiteral("daily_target"), 500},
                                            {QStringLiteral("unit"), QStringLiteral("words")}, {QStringLiteral("icon"), QStringLiteral("pen")}});
        habit(15, QStringLiteral("Breathe"), {{QStringLiteral("kind"), QStringLiteral("breathe")}, {QStringLiteral("icon"), QStringLiteral("Dumbbell")}});
        habit(16, QStringLiteral("Water"), {{QStringLiteral("kind"), QStringLiteral("count")}, {QStringLiteral("daily_target"), 2000},
                                            {QStringLiteral("unit"), QStringLiteral("ml")}, {QStringLiteral("icon"), QStringLiteral("droplets")}});
        habit(17, QStringLiteral("Tea"), {{QStringLiteral("kind"), QStringLiteral("count")}, {QStringLiteral("daily_target"), 1000},
                                          {QStringLiteral("unit"), QStringLiteral(" ML ")}, {QStringLiteral("icon"), QStringLiteral("leaf")}});
        habit(18, QStringLiteral("Long walk"), {{QStringLiteral("days"), QJsonArray{0, 6}}, {QStringLiteral("icon"), QStringLiteral("footprints")}});
    }
    // A logged amount of habit n on a day (before signIn()).
    void putLog(int habit, const QString &day, double value)
    {
        const QString key = id(habit) + QLatin1Char('_') + day;
        put(QStringLiteral("habit_logs"), {{QStringLiteral("id"), key}, {QStringLiteral("habit_id"), id(habit)},
                                           {QStringLiteral("date"), day}, {QStringLiteral("value"), value}});
    }

    // Keeps the next request of the load (the first read of a table) until releaseHeld().
    void holdNext() { server.holdNext(StandIn::match("GET", QStringLiteral("/rest/v1/habits"))); }
    void releaseHeld() { server.releaseHeld(); }

    // Signs in by password; with `wait`, until the first load has finished, else only until the
    // session is adopted (the sign-in goes on to load, which holdNext() can keep running).
    void signIn(bool wait = true)
    {
        if (!wait) {
            store().signIn(email, password); // runs on by itself
            QTRY_VERIFY_WITH_TIMEOUT(store().email().has_value(), 10000);
            return;
        }
        QCoro::waitFor(store().signIn(email, password));
        QTRY_VERIFY_WITH_TIMEOUT(store().loadedAt().has_value(), 10000);
    }
};
