#pragma once

#include "screens/pole/PoleFormSection.h"

// "Pole Heads": the heads on top of the pole and what they are.
class PoleHeadsSection : public PoleFormSection
{
    Q_OBJECT

public:
    PoleHeadsSection(const PoleEditorController& controller, QWidget* parent);

    // The section's last field: the floods' rows come after it on Tab.
    QWidget* lastField() const { return m_lastField; }

Q_SIGNALS:
    void sensorsRequested();

private:
    QWidget* m_lastField = nullptr;
};
