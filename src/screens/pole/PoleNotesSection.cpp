/*
 * Puts one long text field, bound to Text::notes, into the section's column and adds no logic.
 */
#include "screens/pole/PoleNotesSection.h"

PoleNotesSection::PoleNotesSection(const PoleEditorController& controller, QWidget* parent)
    : PoleFormSection(controller, QStringLiteral("Notes"), QStringLiteral("pole_section_notes"), parent)
{
    addLongText(column(), Text::notes, QStringLiteral("pole_form_notes"),
        QStringLiteral("Any additional observations..."), 3);
}
