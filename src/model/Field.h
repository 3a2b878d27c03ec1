#pragma once

#include <optional>
#include <type_traits>
#include <utility>

// One argument of a record's copyWith for a field that may be absent. Three states, so that a copy
// can clear a field as well as keep or replace it:
//   not given (default)          keeps the record's value
//   a value                      replaces it
//   std::nullopt / empty optional clears it
// Passing a std::optional sets exactly what it holds, so a form can hand over its optional values
// unchanged.
template <class T> class Field
{
public:
    Field() = default;
    Field(std::nullopt_t)
        : m_given(true)
    { }
    Field(std::optional<T> value)
        : m_given(true)
        , m_value(std::move(value))
    { }
    template <class U>
    requires(
        std::is_constructible_v<T,
            U&&> && !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> && !std::is_same_v<std::remove_cvref_t<U>, Field<T>> && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>)
        Field(U&& value)
        : m_given(true)
        , m_value(T(std::forward<U>(value)))
    { }

    bool isGiven() const { return m_given; }

    std::optional<T> applyTo(const std::optional<T>& current) const { return m_given ? m_value : current; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};
