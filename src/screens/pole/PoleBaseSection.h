#pragma once

#include "screens/pole/PoleFormSection.h"

// "Base": the base type and its height.
class PoleBaseSection : public PoleFormSection
{
    Q_OBJECT

public:
    PoleBaseSection(const PoleEditorController& controller, QWidget* parent);
};
