#pragma once

#include "screens/pole/PoleFormSection.h"

// "Photocells": whether the pole has one, and whether it is individual or on a circuit.
class PolePhotocellsSection : public PoleFormSection
{
    Q_OBJECT

public:
    PolePhotocellsSection(const PoleEditorController& controller, QWidget* parent);

    // The section's last stop: the assigned fixtures' cards come after it on Tab.
    QWidget* lastStop() const { return m_lastStop; }

private:
    QWidget* m_lastStop = nullptr;
};
