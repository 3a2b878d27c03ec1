/*
 * Fills the section with a base type dropdown, a free text tied to the type "other", and a height
 * in inches.
 */
#include "screens/pole/PoleBaseSection.h"

using Filter = PoleFormFields::Filter;

PoleBaseSection::PoleBaseSection(const PoleEditorController& controller, QWidget* parent)
    : PoleFormSection(controller, QStringLiteral("Base"), QStringLiteral("pole_section_base"), parent)
{
    // Reads the form anew at each call, so conditions built on it follow later edits.
    const auto f = [this]() -> const Pole& { return form(); };
    QVBoxLayout* base = column();
    base->addWidget(addDropdown(QStringLiteral("pole_form_base_type"), QStringLiteral("Base Type"),
        &Pole::baseType, &Pole::baseTypeLabel));
    addText(base, Text::customBaseType, QStringLiteral("pole_form_custom_base_type"),
        QStringLiteral("Specify Base Type"), QStringLiteral("Enter base type..."), {}, Filter::none,
        [f] { return f().baseType == PoleBaseType::other; });
    // Takes no condition, unlike the custom type: the height applies to any base.
    addText(base, Text::baseHeight, QStringLiteral("pole_form_base_height"), QStringLiteral("Base Height"),
        QString(), QStringLiteral("in"), Filter::decimal);
}
