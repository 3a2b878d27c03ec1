#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "cloud/backend/BackendError.h"

// The outcome of one backend call: a value, or the error that the backend or the network gave.
template <typename T = std::monostate> class BackendResult
{
public:
    // Empty results exist only as placeholders (awaiting code needs them); they count as failed.
    BackendResult()
        : m_error(BackendError::usage(QStringLiteral("No result")))
    { }
    BackendResult(T value)
        : m_value(std::move(value))
    { }
    BackendResult(BackendError error)
        : m_error(std::move(error))
    { }

    static BackendResult success() { return BackendResult(T{}); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    T takeValue() { return std::move(*m_value); }
    const BackendError& error() const { return m_error; }

private:
    std::optional<T> m_value;
    BackendError m_error;
};

using BackendStatus = BackendResult<>;
