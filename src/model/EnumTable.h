#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// Every enumeration has one table, EnumTable<E>, that holds each value with its name, its display label
// and its short code, in index order. The index (the number stored in rows) is the position in the
// table, so name, label and code of a value cannot drift apart. Values without a label or code carry
// an empty text.
template <class E> struct EnumEntry
{
    E value;
    const char* name;
    const char* label = "";
    const char* code = "";
};

// Specialised once per enumeration with `prefix` (the enumeration's name as used in the text form)
// and `entries`.
template <class E> struct EnumTable;

template <class E, std::size_t N> constexpr bool enumTableInOrder(const std::array<EnumEntry<E>, N>& entries)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(entries[i].value) != i)
            return false;
    }
    return true;
}

template <class E> constexpr int enumCount()
{
    return static_cast<int>(EnumTable<E>::entries.size());
}

template <class E> constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

template <class E> constexpr std::optional<E> enumFromIndex(long long index)
{
    if (index < 0 || index >= enumCount<E>())
        return std::nullopt;
    return EnumTable<E>::entries[static_cast<std::size_t>(index)].value;
}

template <class E> QList<E> enumValues()
{
    QList<E> values;
    for (const auto& entry : EnumTable<E>::entries)
        values.append(entry.value);
    return values;
}

template <class E> const EnumEntry<E>& enumEntry(E value)
{
    return EnumTable<E>::entries[static_cast<std::size_t>(value)];
}

// The value's name, e.g. "electricalPanel".
template <class E> QString enumName(E value)
{
    return QString::fromLatin1(enumEntry(value).name);
}

// The text form used in log lines, e.g. "AreaType.electricalPanel".
template <class E> QString enumText(E value)
{
    return QString::fromLatin1(EnumTable<E>::prefix) + QLatin1Char('.') + enumName(value);
}

template <class E> QString enumLabel(E value)
{
    return QString::fromUtf8(enumEntry(value).label);
}

template <class E> QString enumCode(E value)
{
    return QString::fromLatin1(enumEntry(value).code);
}

// Declares EnumTable<E>: the text-form prefix, the count and the entries in index order.
#define VORDA_ENUM_TABLE_NAMED(E, PREFIX, N, ...)                                                            \
    template <> struct EnumTable<E>                                                                          \
    {                                                                                                        \
        static constexpr const char* prefix = PREFIX;                                                        \
        static constexpr std::array<EnumEntry<E>, N> entries{{__VA_ARGS__}};                                 \
        static_assert(enumTableInOrder(entries), "table of " #E " out of index order");                      \
    }

#define VORDA_ENUM_TABLE(E, N, ...) VORDA_ENUM_TABLE_NAMED(E, #E, N, __VA_ARGS__)
