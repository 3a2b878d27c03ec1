/*
 * Shows a set of integer options as chips of which several can be chosen. A tap works out the next
 * selection and emits it through changed(); m_selected itself changes only in setSelected(), which
 * the owner calls in answer. m_chips follows the order of m_options, so they share indexes.
 */
#include "ui/editor/MultiSelectChipGroup.h"

#include <QEvent>

#include "ui/editor/SelectableChip.h"
#include "ui/widgets/FlowLayout.h"

MultiSelectChipGroup::MultiSelectChipGroup(int spacing, int runSpacing, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("multi_select_chip_group"));
    auto* flow = new FlowLayout(spacing, runSpacing, this);
    flow->setContentsMargins(0, 0, 0, 0);
}

void MultiSelectChipGroup::setOptions(const QList<int>& options, const std::function<QString(int)>& labelOf)
{
    // Only the chips go: m_selected stays, so a chosen value that is offered again comes back
    // selected.
    qDeleteAll(m_chips);
    m_chips.clear();
    m_options = options;
    for (int value : options) {
        auto* chip = new SelectableChip(labelOf(value), m_selected.contains(value), this);
        chip->setObjectName(QStringLiteral("chip_%1").arg(value));
        // New chips take over the group's enabled state and look, which may have been set before
        // they existed.
        chip->setEnabled(isEnabled());
        chip->setLook(m_look);
        connect(chip, &SelectableChip::clicked, this, [this, value] { tap(value); });
        layout()->addWidget(chip);
        m_chips.append(chip);
    }
}

void MultiSelectChipGroup::setChipLook(SelectableChip::Look look)
{
    m_look = look;
    for (SelectableChip* chip : std::as_const(m_chips)) {
        chip->setLook(look);
    }
}

void MultiSelectChipGroup::setSelected(const QList<int>& selected)
{
    m_selected = selected;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        m_chips[i]->setSelected(selected.contains(m_options[i]));
    }
}

SelectableChip* MultiSelectChipGroup::chip(int value) const
{
    const qsizetype i = m_options.indexOf(value);
    return i < 0 ? nullptr : m_chips[i];
}

void MultiSelectChipGroup::tap(int value)
{
    if (!isEnabled()) {
        return;
    }
    // Toggles on a copy: from {1, 3}, a tap on 3 gives {1} and a tap on 2 gives {1, 3, 2}, in
    // order of tapping.
    QList<int> next = m_selected;
    if (!next.removeOne(value)) {
        next.append(value);
    }
    Q_EMIT changed(next);
}

void MultiSelectChipGroup::changeEvent(QEvent* event)
{
    // A disabled group has to dim its chips even when they were made before it was disabled.
    if (event->type() == QEvent::EnabledChange) {
        for (SelectableChip* chip : std::as_const(m_chips)) {
            chip->setEnabled(isEnabled());
        }
    }
    QWidget::changeEvent(event);
}
