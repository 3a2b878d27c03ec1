#pragma once

// The dialog card that chooses which of the offered fixtures belong to the pole. It starts from the
// pole's assignment and writes nothing: "Assign" closes it with the ids of the checked candidates, in
// the candidates' order (a QStringList, empty when none is checked); "Cancel" closes it without one.
// Escape, the mouse's Back button and a tap beside it ask first once the ticks differ from the start.

#include <QSet>
#include <QWidget>

#include "model/Fixture.h"

class AssignFixturesSheet : public QWidget
{
    Q_OBJECT

public:
    AssignFixturesSheet(
        const QList<Fixture>& candidates, const QList<Fixture>& assigned, QWidget* parent = nullptr);

    // The ids that "Assign" would return now.
    QStringList chosenIds() const;
    void toggle(const QString& fixtureId);
    bool isChecked(const QString& fixtureId) const { return m_selected.contains(fixtureId); }

private:
    QList<Fixture> m_candidates;
    QSet<QString> m_selected;
    QSet<QString> m_opened;
};
