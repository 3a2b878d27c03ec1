#pragma once

#include "screens/pole/PoleFormSection.h"

class MultiSelectChipGroup;

// "Pole Mounting": the mounting options, and the own one when "Other" is among them.
class PoleMountingSection : public PoleFormSection
{
    Q_OBJECT

public:
    PoleMountingSection(const PoleEditorController& controller, QWidget* parent);

private:
    MultiSelectChipGroup* m_mounting = nullptr;
};
