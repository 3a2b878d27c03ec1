#pragma once

#include "screens/pole/PoleFormSection.h"

// "Location": the area or space the pole stands in, with the names used before, and the quantity.
class PoleLocationSection : public PoleFormSection
{
    Q_OBJECT

public:
    PoleLocationSection(const PoleEditorController& controller, QWidget* parent);
};
