#pragma once

#include "sync/SyncEngine.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace SyncTest {

// The result of a task that the test does not await; filled when the task finishes.
template <typename T>
struct Outcome {
    std::optional<T> value;
    bool done() const { return value.has_value(); }
};

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    T value = co_await task;
    out->value = std::move(value);
}

// Starts watching a task; with a remote that never holds, it is done at once.
template <typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    collect(std::move(task), out);
    return out;
}

// A time source the test moves by hand, in milliseconds since 1970.
struct ManualTime {
    qint64 ms = 1'767'225'600'000; // 2026-01-01
    Sync::HybridClock::Now source()
    {
        return [this] { return ms; };
    }
};

} // namespace SyncTest
