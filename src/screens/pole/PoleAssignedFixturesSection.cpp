/*
 * Shows the controller's assigned fixtures as a column of cards and passes their signals on as the
 * section's own. It changes no assignment itself: the cards follow on the next render(). Each
 * render compares what the cards would show with what they show now, and rebuilds the whole column
 * only on a difference, restoring the focus and Tab order that a rebuild loses.
 */
#include "screens/pole/PoleAssignedFixturesSection.h"

#include <QPushButton>

#include <algorithm>

#include "screens/pole/AssignedFixtureCard.h"
#include "ui/theme/AppColors.h"
#include "ui/widgets/PlainLabel.h"

PoleAssignedFixturesSection::PoleAssignedFixturesSection(
    const PoleEditorController& controller, QWidget* focusBefore, QWidget* parent)
    : PoleFormSection(
        controller, QStringLiteral("Assigned Fixtures"), QStringLiteral("pole_section_assigned"), parent)
    , m_focusBefore(focusBefore)
{
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(8);
    column()->addLayout(m_cardColumn);
    m_assign = addListButton(QStringLiteral("Assign"), QStringLiteral("pole_form_assign"));
    connect(m_assign, &QPushButton::clicked, this, &PoleAssignedFixturesSection::assignRequested);
}

void PoleAssignedFixturesSection::render()
{
    PoleFormSection::render();
    renderCards();
    // Set on every render, because renderCards() returns early when the cards are unchanged.
    m_assign->setEnabled(!m_controller.isReadOnly());
}

void PoleAssignedFixturesSection::renderCards()
{
    // A fixture saved in its own editor comes back with the same id: what its card shows counts too.
    QStringList shown;
    for (const Fixture& f : m_controller.assignedFixtures()) {
        shown.append(f.id + QLatin1Char('\n') + f.roomName + QLatin1Char('\n')
            + Fixture::fixtureTypeLabel(f.fixtureType));
    }
    // m_shown starts with the single entry "-", so a first render without fixtures still differs
    // from the empty list and makes the note.
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    // A card unassigned from the keyboard takes the focus with it: hand it to the card that takes its place.
    int focusedAt = -1;
    bool focusRing = false;
    // Read before the old cards are hidden, as hiding a widget takes its focus away.
    for (int i = 0; i < m_cardColumn->count(); ++i) {
        if (auto* card = qobject_cast<AssignedFixtureCard*>(m_cardColumn->itemAt(i)->widget());
            card && card->hasFocus()) {
            focusedAt = i;
            focusRing = card->showsFocusRing();
        }
    }
    while (QLayoutItem* item = m_cardColumn->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            // The render may have been started by a signal of this very card, so it must outlive
            // the call; hiding it takes it off the screen at once.
            item->widget()->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that does not delete its widget.
        delete item;
    }
    QList<AssignedFixtureCard*> cards;
    if (shown.isEmpty()) {
        auto* none = italicNote(QStringLiteral("No fixtures assigned to this pole"), this);
        none->setObjectName(QStringLiteral("pole_no_assigned"));
        none->setContentsMargins(0, 16, 0, 16);
        none->setAlignment(Qt::AlignCenter);
        m_cardColumn->addWidget(none);
    }
    QWidget* previous = m_focusBefore;
    for (const Fixture& fixture : m_controller.assignedFixtures()) {
        auto* card = new AssignedFixtureCard(fixture, this);
        connect(card, &AssignedFixtureCard::removed, this, &PoleAssignedFixturesSection::unassignRequested);
        connect(card, &AssignedFixtureCard::opened, this, &PoleAssignedFixturesSection::openRequested);
        m_cardColumn->addWidget(card);
        // Made after the form: without this the cards would come last on Tab, after the notes.
        QWidget::setTabOrder(previous, card);
        previous = card;
        cards.append(card);
    }
    QWidget::setTabOrder(previous, m_assign);
    if (focusedAt >= 0) {
        // With three cards and the last one gone, index 2 is cut to 1, the new last card; with
        // none left, "Assign" takes the focus.
        QWidget* next = cards.isEmpty() ? static_cast<QWidget*>(m_assign)
                                        : cards[std::min<int>(focusedAt, cards.size() - 1)];
        // The new card decides by the reason whether to draw its ring. The focus lands on the card
        // part, not on its remove button.
        next->setFocus(focusRing ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
}
