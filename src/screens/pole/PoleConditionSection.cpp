/*
 * Fills the condition part of the pole form: three switches tied to flags of Pole, then a
 * captioned box with a long text for other damage. The constructor does the whole job; later
 * traffic runs through the base class, whose render() and signals the editor screen uses.
 */
#include "screens/pole/PoleConditionSection.h"

PoleConditionSection::PoleConditionSection(const PoleEditorController& controller, QWidget* parent)
    : PoleFormSection(
        controller, QStringLiteral("Condition"), QStringLiteral("pole_section_condition"), parent)
{
    QVBoxLayout* condition = column();
    // The member pointer decides which flag a switch shows and sets.
    addSwitch(condition, QStringLiteral("pole_form_corrosion"), QStringLiteral("Noticeable Corrosion"),
        &Pole::hasCorrosion);
    addSwitch(condition, QStringLiteral("pole_form_handhole"), QStringLiteral("Missing Handhole Cover"),
        &Pole::missingHandholeCover);
    addSwitch(condition, QStringLiteral("pole_form_base_cover"), QStringLiteral("Missing Base Cover"),
        &Pole::missingBaseCover);
    // Under the switches its hint alone would not say what the box is for once it holds text.
    auto* otherDamage = PoleFormFields::fieldBox(QStringLiteral("Other Damage"), QString(), this);
    otherDamage->setObjectName(QStringLiteral("pole_form_other_damage_box"));
    condition->addWidget(otherDamage);
    addLongText(otherDamage->column(), Text::otherDamage, QStringLiteral("pole_form_other_damage"),
        QStringLiteral("Describe any other damage observed..."), 2);
}
