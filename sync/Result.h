#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace Sync {

// The error of an operation that failed: one sentence a person can read.
struct Failure {
    QString text;
    bool operator==(const Failure &) const = default;
};

// A value or the reason there is none. Operations that can fail return this
// instead of throwing, so failures travel through coroutines as plain values.
template <typename T, typename E = Failure>
class Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    const E &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

} // namespace Sync
