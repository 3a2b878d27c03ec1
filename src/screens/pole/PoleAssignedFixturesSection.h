#pragma once

#include "screens/pole/PoleFormSection.h"

class QPushButton;

// "Assigned Fixtures": a card for each fixture of the area assigned to this pole, and "Assign". Opening a
// card, taking a fixture off the pole and assigning others go out by the section's signals.
class PoleAssignedFixturesSection : public PoleFormSection
{
    Q_OBJECT

public:
    // The cards come after `focusBefore` on Tab, and "Assign" after them.
    PoleAssignedFixturesSection(
        const PoleEditorController& controller, QWidget* focusBefore, QWidget* parent);

    void render() override;

Q_SIGNALS:
    void assignRequested();
    void openRequested(const QString& fixtureId);
    void unassignRequested(const QString& fixtureId);

private:
    void renderCards();

    QWidget* m_focusBefore;
    QVBoxLayout* m_cardColumn = nullptr;
    // What the cards show, to make them again only when it changed.
    QStringList m_shown{QStringLiteral("-")};
    QPushButton* m_assign = nullptr;
};
