/*
 * Builds two text fields, one for the space's name with suggestions and one for the quantity, and
 * passes a suggested name on through textEdited.
 */
#include "screens/pole/PoleLocationSection.h"

#include <QLineEdit>
#include <QStringListModel>

#include "ui/editor/NameSuggestions.h"

using Filter = PoleFormFields::Filter;

PoleLocationSection::PoleLocationSection(const PoleEditorController& controller, QWidget* parent)
    : PoleFormSection(controller, QStringLiteral("Location"), QStringLiteral("pole_section_location"), parent)
{
    QVBoxLayout* location = column();
    QLineEdit* space = addText(location, Text::spaceName, QStringLiteral("pole_form_space"),
        QStringLiteral("Area / Space *"), QStringLiteral("e.g., North Parking, Top of Garage"))
                           .edit;
    QStringListModel* names = addNameSuggestions(
        space, [this](const QString& name) { Q_EMIT textEdited(Text::spaceName, name); });
    // Setting a string list resets the model, so a render replaces the names just when they differ
    // from the controller's; an equal list is left alone.
    onRender([this, names] {
        if (names->stringList() != m_controller.spaceNames()) {
            names->setStringList(m_controller.spaceNames());
        }
    });
    addText(location, Text::quantity, QStringLiteral("pole_form_quantity"), QStringLiteral("Pole Quantity *"),
        QString(), QString(), Filter::digits);
}
