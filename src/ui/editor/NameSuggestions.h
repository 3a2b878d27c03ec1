#pragma once

#include <QStringList>

#include <functional>

class QLineEdit;
class QStringListModel;

// Names already used in the area (rooms, spaces) offered under an editor's field as the auditor types:
// those containing the typed text, in any case, in a dark rounded list at most 400 px wide and 200 px
// high, one row per name, led by `rowIcon` when one is given. Returns the list to keep current with
// setStringList().
QStringListModel* addNameSuggestions(
    QLineEdit* field, const std::function<void(const QString&)>& onPick, char32_t rowIcon = 0);

// The list's greatest size.
inline constexpr int kSuggestionsMaxWidth = 400;
inline constexpr int kSuggestionsMaxHeight = 200;
