/*
 * Lays out one chip per offered lamp technology. m_chips is filled in the order of m_options, so
 * an index into one serves the other. A click emits changed() and leaves m_value alone until the
 * owner calls setValue().
 */
#include "ui/editor/LampTechnologyDropdown.h"

#include "model/Fixture.h"
#include "ui/editor/SelectableChip.h"
#include "ui/widgets/FlowLayout.h"

LampTechnologyDropdown::LampTechnologyDropdown(
    const QList<LampTechnology>& options, LampTechnology value, QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_value(value)
{
    setObjectName(QStringLiteral("lamp_technology_dropdown"));
    auto* flow = new FlowLayout(8, 8, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (LampTechnology option : options) {
        auto* chip = new SelectableChip(Fixture::lampTechnologyLabel(option), option == value, this);
        chip->setObjectName(QStringLiteral("chip_%1").arg(static_cast<int>(option)));
        connect(chip, &SelectableChip::clicked, this, [this, option] { Q_EMIT changed(option); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
}

void LampTechnologyDropdown::setValue(LampTechnology value)
{
    // Stored even when it is not among the options, so value() still returns it while no chip is
    // selected.
    m_value = value;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        m_chips[i]->setSelected(m_options[i] == value);
    }
}

SelectableChip* LampTechnologyDropdown::chip(LampTechnology value) const
{
    const qsizetype i = m_options.indexOf(value);
    // indexOf() gives -1 for a value that is not offered, hence the null.
    return i < 0 ? nullptr : m_chips[i];
}
