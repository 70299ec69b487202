#pragma once

// Shared by the backend tests: a stand-in server, a Supabase client pointed at it, and a way to
// run a coroutine to its end from a test function, its failure kept rather than lost.

#include "account/Supabase.h"
#include "backend/StandInServer.h"

#include "platform/fake/FakeClock.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace BackendTest {

template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;

    bool ok() const { return !error && value.has_value(); }
    // The description of the failure when it is of type E; absent otherwise.
    template <typename E>
    std::optional<E> failure() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
    QString description() const
    {
        if (!error)
            return QString();
        try {
            std::rethrow_exception(error);
        } catch (const Account::Failure &f) {
            return f.description();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    }
};

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T> *out, QEventLoop *loop, bool *done)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value = true;
        } else {
            T value = co_await task;
            out->value = std::move(value);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

// Runs the task in a nested event loop until it ends (at most 20 s, then the test fails).
template <typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    QEventLoop loop;
    Outcome<T> out;
    bool done = false;
    auto runner = capture<T>(std::move(task), &out, &loop, &done);
    if (!done) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(20'000);
        loop.exec();
    }
    if (!done)
        qFatal("A backend call did not finish within 20 seconds.");
    return out;
}

// A token function's coroutine: SupabaseRemote is given a plain lambda that returns this task.
inline QCoro::Task<QString> giveToken(QString token)
{
    co_return token;
}

// A started stand-in server and a client for it.
struct Backend {
    Backend()
    {
        if (!server.start())
            qFatal("The stand-in server could not listen.");
    }
    Account::Supabase supabase() { return Account::Supabase(server.url(), server.apiKey(), &http, &clock); }

    StandIn::StandInServer server;
    QNetworkAccessManager http;
    Platform::FakeClock clock;
};

} // namespace BackendTest
