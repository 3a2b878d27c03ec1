/*
 * Offers the mounting options as chips, with a text field for an own option. A change of the chips
 * goes out as a function that edits the pole, and each render sets the chips from the controller's
 * form, so the form holds the choice.
 */
#include "screens/pole/PoleMountingSection.h"

#include "ui/editor/MultiSelectChipGroup.h"
#include "ui/theme/AppTextStyles.h"

using Filter = PoleFormFields::Filter;

PoleMountingSection::PoleMountingSection(const PoleEditorController& controller, QWidget* parent)
    : PoleFormSection(
        controller, QStringLiteral("Pole Mounting"), QStringLiteral("pole_section_mounting"), parent)
{
    const auto f = [this]() -> const Pole& { return form(); };
    QVBoxLayout* mounting = column();
    auto* options
        = new CaptionedBox(QStringLiteral("Mounting Options"), AppTextStyles::smallLabel(), 12, this);
    mounting->addWidget(options);
    m_mounting = new MultiSelectChipGroup(8, 8, options);
    m_mounting->setObjectName(QStringLiteral("pole_form_mounting_options"));
    m_mounting->setOptions(enumValues<PoleMountingOption>(), &Pole::mountingOptionLabel);
    connect(m_mounting, &MultiSelectChipGroup::changed, this, [this](const QList<int>& values) {
        // The function carries its own copy of the values and replaces the pole's whole list, so
        // it does not need the chip group when it runs.
        const auto chosen = MultiSelectChipGroup::valuesAs<PoleMountingOption>(values);
        Q_EMIT changeRequested([chosen](Pole& p) { p.poleMountingOptions = chosen; });
    });
    onRender([this] {
        m_mounting->setSelected(m_controller.form().poleMountingOptions);
        m_mounting->setEnabled(!m_controller.isReadOnly());
    });
    options->column()->addWidget(m_mounting);
    // The condition reads the form when it is called; it holds while PoleMountingOption::other is
    // in the list.
    addText(mounting, Text::customMountingOption, QStringLiteral("pole_form_custom_mounting"),
        QStringLiteral("Specify Other Mounting Option"), QStringLiteral("Enter mounting type..."), {},
        Filter::none, [f] { return f().poleMountingOptions.contains(PoleMountingOption::other); });
}
