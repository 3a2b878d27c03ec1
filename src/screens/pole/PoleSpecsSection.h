#pragma once

#include "screens/pole/PoleFormSection.h"

// "Pole Specs": material, colour, shape and its measures, heights, taper and bolt circle.
class PoleSpecsSection : public PoleFormSection
{
    Q_OBJECT

public:
    PoleSpecsSection(const PoleEditorController& controller, QWidget* parent);
};
