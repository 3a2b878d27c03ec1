#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

#include "model/RowError.h"

// What went wrong, for callers that report failures as values instead of exceptions.
struct Error
{
    QString code;
    QString message;
    QString detail;
};

// A value or the Error that prevented it.
template <class T> class Result
{
public:
    Result(T value)
        : m_data(std::move(value))
    { }
    Result(Error error)
        : m_data(std::move(error))
    { }

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_data); }
    T&& value() && { return std::get<T>(std::move(m_data)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<Error>(m_data); }

private:
    std::variant<T, Error> m_data;
};

// Runs one row read and turns its RowError into an Error value with code "row".
template <class F> auto tryRead(F&& read) -> Result<decltype(read())>
{
    try {
        return read();
    } catch (const RowError& e) {
        return Error{QStringLiteral("row"), QString::fromStdString(e.what()), e.column()};
    }
}
