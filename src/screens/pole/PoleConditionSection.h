#pragma once

#include "screens/pole/PoleFormSection.h"

// "Condition": corrosion, missing covers and any other damage.
class PoleConditionSection : public PoleFormSection
{
    Q_OBJECT

public:
    PoleConditionSection(const PoleEditorController& controller, QWidget* parent);
};
