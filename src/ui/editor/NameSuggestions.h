#pragma once

#include <QStringList>

#include <functional>

class QLineEdit;
class QStringListModel;

// Names already used in the area (rooms, spaces) offered under an editor's field as the auditor types:
// those containing the typed text, in any case. Returns the list to keep current with setStringList().
QStringListModel* addNameSuggestions(QLineEdit* field, const std::function<void(const QString&)>& onPick);
