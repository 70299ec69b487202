/*
 * Fetches four tables at the same time and assembles them into one AccountData. loadAll starts a
 * paging coroutine per table, all sharing one Cancellation, and then awaits them in a fixed order.
 * Each page goes through decodePage, and Paging decides from its ids whether another is requested.
 * Failures are held in FirstFailure until all four tasks have ended, so the caller gets either
 * complete data or one exception.
 */
#include "account/Loading.h"

#include "account/Http_p.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace Account {

namespace {

// One row of user_settings as read here: only its `value` matters.
struct Setting {
    QJsonValue value;

    // Has the same shape as the row types' fromJson, so decodePage can take Setting as its Row. A
    // JSON null under "value" is accepted; only a missing key is refused.
    static std::optional<Setting> fromJson(const QJsonValue &json, QString *error)
    {
        const QJsonValue value = json.toObject().value(QStringLiteral("value"));
        if (!json.isObject() || value.isUndefined()) {
            if (error)
                *error = QStringLiteral("a setting without value");
            return std::nullopt;
        }
        return Setting{value};
    }
};

// All or nothing: a single unreadable row fails the page, so a table is never silently shortened.
// One id is appended per row, which lets Paging judge a full page by the count of ids.
template <typename Row>
QList<Row> decodePage(const QByteArray &body, const QString &table, QStringList &ids)
{
    const DecodingError unreadable(QStringLiteral("The server sent %1 the app can't read.").arg(table));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray())
        throw unreadable;
    QList<Row> rows;
    const QJsonArray array = doc.array();
    rows.reserve(array.size());
    for (const QJsonValue &json : array) {
        auto row = Row::fromJson(json, nullptr);
        if (!row)
            throw unreadable;
        rows.append(std::move(*row));
        // Only to tell pages apart; a row without a text id counts by its whole text.
        const QJsonValue id = json.toObject().value(QStringLiteral("id"));
        ids.append(id.isString() ? id.toString()
                                 : QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact)));
    }
    return rows;
}

// Every row of one table that is not deleted, page after page.
template <typename Row>
QCoro::Task<QList<Row>> rows(Supabase server, QString table, Session session, Query extra,
                             std::shared_ptr<Cancellation> cancellation)
{
    QList<Row> all;
    detail::Paging paging;
    for (;;) {
        // Built anew for each page, since the offset is the number of rows gathered so far. The
        // fixed id order keeps the pages from being cut out of differently ordered results.
        Query query{
            {QStringLiteral("select"), QStringLiteral("*")},
            {QStringLiteral("deleted_at"), QStringLiteral("is.null")},
            {QStringLiteral("order"), QStringLiteral("id")},
            {QStringLiteral("limit"), QString::number(detail::Paging::pageSize)},
            {QStringLiteral("offset"), QString::number(all.size())},
        };
        query.append(extra);
        Request request;
        request.url = server.address(QStringLiteral("rest/v1/") + table, query);
        request.setBearer(session.accessToken);
        auto sent = server.send(std::move(request), cancellation);
        const QByteArray body = co_await sent;
        QStringList ids;
        QList<Row> page = decodePage<Row>(body, table, ids);
        // Appended before the paging check, because the short page that ends the loop still holds
        // rows. With 2340 rows the offsets are 0, 1000 and 2000, and the last page brings 340.
        all.append(std::move(page));
        if (!paging.more(ids))
            co_return all;
    }
}

// Ascending sort_order, an absent one counting as 0; equal keys keep the server's (id) order.
template <typename Row>
void sortByOrder(QList<Row> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.sort_order.value_or(0) < b.sort_order.value_or(0);
    });
}

template <typename Row>
void dropArchivedAndSort(QList<Row> &rows)
{
    // A row without the flag counts as not archived.
    rows.removeIf([](const Row &row) { return row.archived.value_or(false); });
    sortByOrder(rows);
}

// Keeps the first failure in the order the results are taken, and stops the rest at once.
struct FirstFailure {
    std::exception_ptr failure;
    std::shared_ptr<Cancellation> cancellation;

    // Cancelling makes the other requests fail too; those later exceptions are dropped so that
    // they cannot hide the cause.
    void take(std::exception_ptr e)
    {
        if (failure)
            return;
        failure = std::move(e);
        cancellation->cancel();
    }
};

// The parameters are taken by value because the coroutine goes on after its caller's expression
// has ended, when references could dangle.
QCoro::Task<AccountData> loadAll(Supabase server, Session session)
{
    auto cancellation = std::make_shared<Cancellation>();
    // A QCoro task runs on being called, up to its first suspension, so these four calls put the
    // requests in flight together; the awaits below only collect the results.
    auto habitsTask = rows<HabitRow>(server, QStringLiteral("habits"), session, {}, cancellation);
    auto projectsTask = rows<ProjectRow>(server, QStringLiteral("projects"), session, {}, cancellation);
    auto itemsTask = rows<ProjectItemRow>(server, QStringLiteral("project_items"), session, {}, cancellation);
    auto settingsTask = rows<Setting>(server, QStringLiteral("user_settings"), session,
                                      {{QStringLiteral("id"), QStringLiteral("eq.day_profile")}}, cancellation);

    FirstFailure first{nullptr, cancellation};
    AccountData data;
    try {
        // The order of the awaits, not the time of failing, decides which error is reported: if
        // habits fails early and settings later, the settings error wins.
        const QList<Setting> settings = co_await settingsTask;
        if (!settings.isEmpty() && settings.first().value.isObject()) {
            const QJsonObject profile = settings.first().value.toObject();
            const QJsonValue sleep = profile.value(QStringLiteral("sleepTime"));
            const QJsonValue wake = profile.value(QStringLiteral("wakeTime"));
            // Both times are taken or neither: a profile holding only wakeTime leaves the defaults
            // of AccountData in place.
            if (sleep.isString() && wake.isString()) {
                data.sleep = sleep.toString();
                data.wake = wake.toString();
            }
        }
    } catch (...) {
        // Kept instead of passed on, so that the remaining tasks are still awaited.
        first.take(std::current_exception());
    }
    try {
        QList<HabitRow> habits = co_await habitsTask;
        dropArchivedAndSort(habits);
        data.habits = std::move(habits);
    } catch (...) {
        first.take(std::current_exception());
    }
    try {
        QList<ProjectRow> projects = co_await projectsTask;
        dropArchivedAndSort(projects);
        data.projects = std::move(projects);
    } catch (...) {
        first.take(std::current_exception());
    }
    try {
        QList<ProjectItemRow> items = co_await itemsTask;
        // Items are only sorted; unlike habits and projects, they are not filtered by an archived
        // flag.
        sortByOrder(items);
        data.items = std::move(items);
    } catch (...) {
        first.take(std::current_exception());
    }
    // Must stay after the last await: throwing sooner would leave while other tasks are still
    // running.
    if (first.failure)
        std::rethrow_exception(first.failure);
    co_return data;
}

} // namespace

QCoro::Task<AccountData> load(Supabase server, Session session)
{
    return loadAll(std::move(server), std::move(session));
}

} // namespace Account
