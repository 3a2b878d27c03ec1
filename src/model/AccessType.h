#pragma once

#include <QString>

#include "model/EnumTable.h"

// Whether a company user sees every audit of the company or only those granted. Unlike every other
// enumeration it is stored by its value name, "full" or "limited".
enum class AccessType { full, limited };

VORDA_ENUM_TABLE(AccessType, 2, {AccessType::full, "full"}, {AccessType::limited, "limited"});

// Reads a stored access type. Absent (callers pass "full" or an empty text for it) and "full" in any
// letter case give full; "limited" in any letter case, and any other non-empty text, give limited:
// a misspelt value must never widen a user's access.
AccessType accessTypeFromString(const QString& text);

// The stored form: "full" or "limited".
inline QString accessTypeName(AccessType type)
{
    return enumName(type);
}
