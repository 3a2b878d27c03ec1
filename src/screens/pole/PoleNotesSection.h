#pragma once

#include "screens/pole/PoleFormSection.h"

// "Notes": anything else the auditor saw.
class PoleNotesSection : public PoleFormSection
{
    Q_OBJECT

public:
    PoleNotesSection(const PoleEditorController& controller, QWidget* parent);
};
