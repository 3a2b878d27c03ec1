#pragma once

#include <QString>

#include <initializer_list>
#include <optional>

// The home search: a field matches when its lower-cased text contains the lower-cased query;
// a missing field never matches.
namespace SearchMatch {

inline bool anyFieldContains(
    const QString& loweredQuery, std::initializer_list<std::optional<QString>> fields)
{
    for (const std::optional<QString>& field : fields) {
        if (field && field->toLower().contains(loweredQuery)) {
            return true;
        }
    }
    return false;
}

} // namespace SearchMatch
