#pragma once

// One fixture assigned to the pole: a card with a gold lamp, the fixture's name over its type, and a
// remove button at its end. It is painted in one widget (a card of labels and buttons made the editor of
// a pole with many fixtures slow to open), with two Tab stops: the card, where Enter or Space opens the
// fixture, and its remove button, where they unassign it.

#include "model/Fixture.h"
#include "screens/pole/PaintedParts.h"

class AssignedFixtureCard : public PaintedParts
{
    Q_OBJECT

public:
    enum class Part { none, card, remove };

    AssignedFixtureCard(const Fixture& fixture, QWidget* parent);

    const QString& fixtureId() const { return m_id; }
    // Where the remove button is drawn, in the card's coordinates.
    QRect removeRect() const;
    // The part that has the keyboard focus (none while the card has no focus).
    Part focusedPart() const { return hasFocus() ? static_cast<Part>(focusPart()) : Part::none; }
    using PaintedParts::showsFocusRing;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void opened(const QString& fixtureId);
    void removed(const QString& fixtureId);

protected:
    QList<int> tabParts() const override;
    int partAt(const QPoint& at) const override;
    void press(int part) override;
    void focusPartChanged() override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    QString m_name;
    QString m_type;
};
