// Errors are values: an operation that can fail returns Result<T>.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace portico::fnd {

// Carries either a value or an Error out of an operation that can fail; callers test the result
// before reading the side it holds.
struct Error {
    std::string domain;
    long code = 0;
    std::string message;
};

template <class T> class Result {
public:
    // Both constructors are implicit so that a function can return a plain T or an Error.
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Throws std::bad_variant_access when an Error is held; error() does the same when a value is
    // held.
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

struct Ok {};
using Status = Result<Ok>;

} // namespace portico::fnd
