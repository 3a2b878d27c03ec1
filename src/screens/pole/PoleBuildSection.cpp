/*
 * Lays out the pole's build fields in one column and ties many of them to conditions on the
 * current form. The shape picks which measure stands beside its dropdown, and the taper switch
 * governs both the circumference and a row of two more. The conditions read the form at each call,
 * so their outcome follows its current values.
 */
#include "screens/pole/PoleBuildSection.h"

#include <QHBoxLayout>

using Filter = PoleFormFields::Filter;

PoleBuildSection::PoleBuildSection(const PoleEditorController& controller, QWidget* parent)
    : PoleFormSection(controller, QStringLiteral("Pole Specs"), QStringLiteral("pole_section_specs"), parent)
{
    // The conditions below copy this small lambda instead of referring to it, so they do not
    // depend on a local of the constructor.
    const auto f = [this]() -> const Pole& { return form(); };
    QVBoxLayout* specs = column();
    specs->addWidget(addDropdown(QStringLiteral("pole_form_material"), QStringLiteral("Pole Material"),
        &Pole::material, &Pole::materialLabel));
    addText(specs, Text::customMaterial, QStringLiteral("pole_form_custom_material"),
        QStringLiteral("Specify Material"), QStringLiteral("Enter custom material type..."), {}, Filter::none,
        [f] { return f().material == PoleMaterial::other; });
    specs->addWidget(addDropdown(
        QStringLiteral("pole_form_color"), QStringLiteral("Pole Color"), &Pole::color, &Pole::colorLabel));
    addText(specs, Text::customColor, QStringLiteral("pole_form_custom_color"),
        QStringLiteral("Specify Color"), QStringLiteral("Enter custom color..."), {}, Filter::none,
        [f] { return f().color == PoleColor::other; });
    {
        QWidget* shape = addDropdown(
            QStringLiteral("pole_form_shape"), QStringLiteral("Pole Shape"), &Pole::shape, &Pole::shapeLabel);
        // One holder for the three measures that share the right half. Their conditions exclude
        // each other: round goes with the circumference, square with the width, other with the
        // dimensions.
        auto* measure = new QWidget(this);
        auto* measureColumn = new QVBoxLayout(measure);
        // A layout's default margins would push the measure out of line with the dropdown beside
        // it.
        measureColumn->setContentsMargins(0, 0, 0, 0);
        CaptionedBox* circumference
            = addText(measureColumn, Text::circumference, QStringLiteral("pole_form_circumference"),
                QStringLiteral("Circumference"), QStringLiteral("e.g. 15.7\""), {}, Filter::none, [f] {
                    return f().shape == PoleShape::round;
                }).box;
        // A single circumference does not describe a tapered pole, so the field is disabled while
        // the taper is on. Disabling the box disables the field inside it too.
        onRender([circumference, f] { circumference->setEnabled(!f().isTapered); });
        addText(measureColumn, Text::width, QStringLiteral("pole_form_width"), QStringLiteral("Width"),
            QStringLiteral("e.g. 4 or 5"), QStringLiteral("in"), Filter::decimal,
            [f] { return f().shape == PoleShape::square; });
        addText(measureColumn, Text::dimensions, QStringLiteral("pole_form_dimensions"),
            QStringLiteral("Dimensions"), QStringLiteral("Size details..."), {}, Filter::none,
            [f] { return f().shape == PoleShape::other; });
        specs->addLayout(PoleFormFields::halves(shape, measure));
    }
    // Same condition as the dimensions above, so the shape "other" has two fields: its size beside
    // the dropdown and its description here at full width.
    addText(specs, Text::customShape, QStringLiteral("pole_form_custom_shape"),
        QStringLiteral("Describe Shape"), QStringLiteral("e.g. Octagonal, Hexagonal..."), {}, Filter::none,
        [f] { return f().shape == PoleShape::other; });
    addText(specs, Text::height, QStringLiteral("pole_form_height"), QStringLiteral("Pole Height"), QString(),
        QStringLiteral("ft"), Filter::decimal);
    addText(specs, Text::mountingHeight, QStringLiteral("pole_form_mounting_height"),
        QStringLiteral("Fixture Mounting Height"), QString(), QStringLiteral("ft"), Filter::decimal);
    addSwitch(specs, QStringLiteral("pole_form_tapered"), QStringLiteral("Tapered Pole"), &Pole::isTapered);
    {
        // The pair sits in a widget of its own so that the row can be hidden as a whole; with only
        // its fields hidden, an empty row would still take up the column's spacing.
        auto* tapered = new QWidget(this);
        auto* row = new QHBoxLayout(tapered);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        const auto isTapered = [f] { return f().isTapered; };
        addText(left, Text::bottomCircumference, QStringLiteral("pole_form_bottom_circumference"),
            QStringLiteral("Bottom Circumference"), QString(), {}, Filter::none, isTapered);
        addText(right, Text::topCircumference, QStringLiteral("pole_form_top_circumference"),
            QStringLiteral("Top Circumference"), QString(), {}, Filter::none, isTapered);
        // Equal stretch shares the width left after the spacing: a row 412 wide gives each side
        // 200.
        row->addLayout(left, 1);
        row->addLayout(right, 1);
        specs->addWidget(tapered);
        showWhen(tapered, [f] { return f().isTapered; });
    }
    // Names no unit, filter or condition, so the defaults of addText() apply.
    addText(specs, Text::boltCircle, QStringLiteral("pole_form_bolt_circle"), QStringLiteral("Bolt Circle"),
        QStringLiteral("Bolt to bolt measurements"));
}
