/*
 * Lays out the fields for the pole's heads, all in the constructor; the base class then renders
 * them. Dropdowns and the emergency tile ask for changes of the Pole's members, line edits report
 * their text, and the sensors tile only asks for the sensors to be edited. Each dropdown except
 * Technology has a text field that appears while its "other" value is chosen. The order of the
 * statements sets both the layout and the Tab order.
 */
#include "screens/pole/PoleHeadsSection.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "model/Labels.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"

using Filter = PoleFormFields::Filter;

namespace {

// addDropdown() takes its label function as a plain pointer from the enum to QString and deduces
// the enum from it and from the member; this wrapper has exactly that type.
QString poleVoltageLabel(PoleVoltage v)
{
    return voltageLabel(v);
}

} // namespace

PoleHeadsSection::PoleHeadsSection(const PoleEditorController& controller, QWidget* parent)
    : PoleFormSection(controller, QStringLiteral("Pole Heads"), QStringLiteral("pole_section_heads"), parent)
{
    // The conditions below call this at each render, so they see the form as it is then. The
    // return type is spelled out because a lambda would otherwise return a copy of the whole Pole.
    const auto f = [this]() -> const Pole& { return form(); };
    QVBoxLayout* heads = column();
    addText(heads, Text::headsPerPole, QStringLiteral("pole_form_heads"), QStringLiteral("Heads per Pole"),
        QString(), {}, Filter::digits);
    // Each row's fields are made left to right, one statement each: the Tab order is the order they are
    // made in, and two made as arguments of one call come in whatever order the compiler picks.
    {
        // The dropdown's index is cast straight to the enum and back, so the enum's values have to
        // count up from 0 in the order enumValues() lists them.
        QWidget* type = addDropdown(QStringLiteral("pole_form_fixture_type"), QStringLiteral("Fixture Type"),
            &Pole::headFixtureType, &Fixture::fixtureTypeLabel);
        QWidget* technology = addDropdown(QStringLiteral("pole_form_technology"),
            QStringLiteral("Technology"), &Pole::headTechnology, &Pole::technologyLabel);
        heads->addLayout(PoleFormFields::halves(type, technology));
    }
    // Only the box is made here; its line edit comes with the first render that finds the type set
    // to other. Choosing another type hides the box again.
    addText(heads, Text::customFixtureType, QStringLiteral("pole_form_custom_fixture_type"),
        QStringLiteral("Specify Fixture Type"), QStringLiteral("Enter fixture type..."), {}, Filter::none,
        [f] { return f().headFixtureType == FixtureType::other; });
    {
        QWidget* voltage = addDropdown(QStringLiteral("pole_form_voltage"), QStringLiteral("Voltage"),
            &Pole::headVoltage, &poleVoltageLabel);
        // addText() puts its field into a layout while halves() wants a widget, so this plain
        // widget carries the field. The layout is made on the widget first because addText() takes
        // the parent from it. Without the zero margins the field would sit inset from its
        // neighbour.
        auto* wattage = new QWidget(this);
        auto* wattageColumn = new QVBoxLayout(wattage);
        wattageColumn->setContentsMargins(0, 0, 0, 0);
        addText(wattageColumn, Text::wattage, QStringLiteral("pole_form_wattage"), QStringLiteral("Wattage"),
            QString(), QStringLiteral("W"), Filter::decimal);
        heads->addLayout(PoleFormFields::halves(voltage, wattage, Qt::AlignBottom));
    }
    // When first shown, its edit is placed on Tab by walking back from this box to the nearest
    // stop, the Wattage edit, and so comes before Color Temperature.
    addText(heads, Text::customVoltage, QStringLiteral("pole_form_custom_voltage"),
        QStringLiteral("Specify Voltage"), QStringLiteral("Enter voltage..."), {}, Filter::none,
        [f] { return f().headVoltage == PoleVoltage::other; });
    heads->addWidget(addDropdown(QStringLiteral("pole_form_color_temp"), QStringLiteral("Color Temperature"),
        &Pole::headColorTemp, &Fixture::colorTemperatureLabel));
    // Not filtered as a number, since an entry such as 3800K ends in a letter.
    addText(heads, Text::customColorTemp, QStringLiteral("pole_form_custom_color_temp"),
        QStringLiteral("Specify Color Temperature"), QStringLiteral("e.g. 3800K"), {}, Filter::none,
        [f] { return f().headColorTemp == ColorTemperature::other; });
    {
        QWidget* lampType = addDropdown(QStringLiteral("pole_form_lamp_type"), QStringLiteral("Lamp Type"),
            &Pole::headLampType, &Fixture::lampTypeLabel);
        QWidget* lampBase = addDropdown(QStringLiteral("pole_form_lamp_base"), QStringLiteral("Lamp Base"),
            &Pole::headLampBase, &Fixture::lampBaseLabel);
        heads->addLayout(PoleFormFields::halves(lampType, lampBase));
    }
    // This field and the next depend on separate dropdowns, so none, one or both may show, the
    // type above the base.
    addText(heads, Text::customLampType, QStringLiteral("pole_form_custom_lamp_type"),
        QStringLiteral("Specify Lamp Type"), QStringLiteral("Enter lamp type..."), {}, Filter::none,
        [f] { return f().headLampType == LampType::other; });
    addText(heads, Text::customLampBase, QStringLiteral("pole_form_custom_lamp_base"),
        QStringLiteral("Specify Lamp Base"), QStringLiteral("Enter lamp base..."), {}, Filter::none,
        [f] { return f().headLampBase == LampBaseType::other; });
    {
        auto* lamps = new QWidget(this);
        auto* lampsColumn = new QVBoxLayout(lamps);
        lampsColumn->setContentsMargins(0, 0, 0, 0);
        addText(lampsColumn, Text::lamps, QStringLiteral("pole_form_lamps"),
            QStringLiteral("Lamps per Fixture"), QString(), {}, Filter::digits);
        // The dropdown can be made inside the call because the lamps field already exists: only
        // one field is made among the arguments, so the Tab order is certain.
        heads->addLayout(PoleFormFields::halves(lamps,
            addDropdown(QStringLiteral("pole_form_control_type"), QStringLiteral("Control Type"),
                &Pole::headControlType, &Fixture::controlTypeLabel),
            Qt::AlignBottom));
    }
    addText(heads, Text::customControlType, QStringLiteral("pole_form_custom_control_type"),
        QStringLiteral("Specify Control Type"), QStringLiteral("Enter control type..."), {}, Filter::none,
        [f] { return f().headControlType == ControlType::other; });
    heads->addWidget(addDropdown(QStringLiteral("pole_form_conduit_type"), QStringLiteral("Conduit Type"),
        &Pole::headConduitType, &Fixture::conduitTypeLabel));
    addText(heads, Text::customConduitType, QStringLiteral("pole_form_custom_conduit_type"),
        QStringLiteral("Specify Conduit Type"), QStringLiteral("Enter conduit type..."), {}, Filter::none,
        [f] { return f().headConduitType == ConduitType::other; });
    {
        // The tap sends a flip of whatever the form holds when the change is applied, unlike
        // addSwitch(), which sends the value. Each request must therefore be applied exactly once.
        QWidget* emergency = addToggleTile(
            QStringLiteral("pole_form_emergency"), QStringLiteral("Emergency"), AppIcons::checkCircle,
            AppIcons::warning, AppColors::error, [f] { return f().headHasEmergency; },
            [] { return QStringLiteral("Emergency"); },
            [this] { Q_EMIT changeRequested([](Pole& p) { p.headHasEmergency = !p.headHasEmergency; }); });
        // A tap changes nothing in the form itself. The tile counts as on while the list has
        // entries, so it follows the sensors at the next render.
        QWidget* sensors = addToggleTile(
            QStringLiteral("pole_form_sensors"), QStringLiteral("Sensors"), AppIcons::checkCircle,
            AppIcons::eye, AppColors::goldDeep, [f] { return !f().headSensors.isEmpty(); },
            [f] {
                // Three sensors read "Sensors (3)"; an empty list drops the number.
                const auto n = f().headSensors.size();
                return n == 0 ? QStringLiteral("Sensors") : QStringLiteral("Sensors (%1)").arg(n);
            },
            [this] { Q_EMIT sensorsRequested(); });
        heads->addSpacing(8);
        heads->addLayout(PoleFormFields::halves(emergency, sensors));
    }
    // Free text, because a size such as 2x4 is not a number.
    addText(heads, Text::fixtureFootprint, QStringLiteral("pole_form_footprint"),
        QStringLiteral("Fixture Dimensions"), QStringLiteral("e.g., 2x4, 1x4"));
    // This field has no condition, so its edit exists already and m_lastField is not null. A field
    // with `shownWhen` in its place would give null here.
    m_lastField = addText(heads, Text::fixturePartNumber, QStringLiteral("pole_form_fixture_part_number"),
        QStringLiteral("Fixture Part Number"), QStringLiteral("Model/part number..."))
                      .edit;
}
