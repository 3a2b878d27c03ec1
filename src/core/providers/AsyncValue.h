#pragma once

// The value of a future or signal provider as its listeners see it: loading, data or error.
//
//   const AsyncValue<bool>& ready = ...;
//   if (ready.isLoading()) ... else if (ready.hasError()) ready.error() else *ready.value()

#include <QString>

#include <optional>

template <typename T> class AsyncValue
{
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue failure(QString message)
    {
        AsyncValue v;
        v.m_error = std::move(message);
        return v;
    }

    bool isLoading() const { return !m_value && !m_error; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<T>& value() const { return m_value; }
    QString error() const { return m_error.value_or(QString()); }

    // The value, or the fallback while loading or after an error.
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    bool operator==(const AsyncValue& other) const requires std::equality_comparable<T>
    {
        return m_value == other.m_value && m_error == other.m_error;
    }

private:
    AsyncValue() = default;
    std::optional<T> m_value;
    std::optional<QString> m_error;
};
