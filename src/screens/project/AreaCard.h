#pragma once

#include "model/Area.h"
#include "ui/widgets/TintedBox.h"

class AreaCardActionButton;
class PhosphorIcon;
class PlainLabel;

// One area of the audit screen: its kind, name and summary, and the buttons that open or delete it.
// It decides nothing; the audit screen says what opening and deleting do.
class AreaCard : public TintedBox
{
    Q_OBJECT

public:
    AreaCard(
        const Area& area, qint64 fixtureCount, qint64 poleCount, bool isReadOnly, QWidget* parent = nullptr);

    // Brings the card up to date in place: its widgets stay, so they keep their places in the window's
    // Tab chain and the keyboard focus stays where it is. Turned read-only, the card loses its Delete;
    // the focus on it goes to the card's View.
    void setValues(const Area& area, qint64 fixtureCount, qint64 poleCount, bool isReadOnly);

    const Area& area() const { return m_area; }
    QString subtitle() const;
    QString chipText() const;
    // The labels of the buttons, left to right ("Edit", "Delete" or "View").
    QStringList actionLabels() const;

Q_SIGNALS:
    void openRequested();
    void deleteRequested();

private:
    void build();
    // The parts that follow the area's kind and the read-only state.
    void showKind();
    void showRights();

    Area m_area;
    qint64 m_fixtureCount;
    qint64 m_poleCount;
    bool m_isReadOnly;
    PhosphorIcon* m_kindIcon = nullptr;
    PlainLabel* m_name = nullptr;
    PlainLabel* m_subtitle = nullptr;
    TintedBox* m_chip = nullptr;
    PlainLabel* m_chipText = nullptr;
    AreaCardActionButton* m_open = nullptr;
    AreaCardActionButton* m_delete = nullptr;
};
