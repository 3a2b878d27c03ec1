#pragma once

#include "screens/pole/PoleFormSection.h"

// "Pole Specs": material, colour, shape and its measures, heights, taper and bolt circle.
class PoleBuildSection : public PoleFormSection
{
    Q_OBJECT

public:
    PoleBuildSection(const PoleEditorController& controller, QWidget* parent);
};
