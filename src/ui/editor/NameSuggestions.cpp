#include "ui/editor/NameSuggestions.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

QStringListModel* addNameSuggestions(QLineEdit* field, const std::function<void(const QString&)>& onPick)
{
    auto* names = new QStringListModel(field);
    auto* completer = new QCompleter(names, field);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setMaxVisibleItems(6);
    field->setCompleter(completer);
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), field, onPick);
    return names;
}
