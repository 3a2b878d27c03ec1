#pragma once

#include <QString>

#include <initializer_list>
#include <optional>

#include "model/Project.h"

// The home search: a field matches when its lower-cased text contains the lower-cased query;
// a missing field never matches.
namespace SearchMatch {

// Whether `field` in lower case contains `lowered`. A field of ASCII only is lowered letter by letter
// as it is compared: lowering a copy of every field was a third of a keystroke over a thousand audits.
// Any other field is lowered whole, since its lower case can change its length or give ASCII letters.
inline bool lowerContains(const QString& field, const QString& lowered)
{
    const QChar* text = field.constData();
    const qsizetype length = field.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (text[i].unicode() >= 0x80) {
            return field.toLower().contains(lowered);
        }
    }
    const QChar* wanted = lowered.constData();
    const qsizetype count = lowered.size();
    for (qsizetype start = 0; start + count <= length; ++start) {
        qsizetype i = 0;
        for (; i < count; ++i) {
            const char16_t c = text[start + i].unicode();
            if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != wanted[i].unicode()) {
                break;
            }
        }
        if (i == count) {
            return true;
        }
    }
    return false;
}

inline bool anyFieldContains(
    const QString& loweredQuery, std::initializer_list<std::optional<QString>> fields)
{
    for (const std::optional<QString>& field : fields) {
        if (field && lowerContains(*field, loweredQuery)) {
            return true;
        }
    }
    return false;
}

// An own audit matches by its name, client, address or city.
inline bool projectMatches(const Project& project, const QString& loweredQuery)
{
    return anyFieldContains(loweredQuery, {project.name, project.clientName, project.address, project.city});
}

} // namespace SearchMatch
