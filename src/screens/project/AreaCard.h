#pragma once

#include "model/Area.h"
#include "ui/widgets/TintedBox.h"

class AreaCardActionButton;
class PlainLabel;

// One area of the audit screen: its kind, name and summary, and the buttons that open or delete it.
// It decides nothing; the audit screen says what opening and deleting do.
class AreaCard : public TintedBox
{
    Q_OBJECT

public:
    AreaCard(
        const Area& area, qint64 fixtureCount, qint64 poleCount, bool isReadOnly, QWidget* parent = nullptr);

    // Brings the card up to date in place; what did not change stays as it is, focus included.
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

    Area m_area;
    qint64 m_fixtureCount;
    qint64 m_poleCount;
    bool m_isReadOnly;
    QWidget* m_body = nullptr;
    PlainLabel* m_name = nullptr;
    PlainLabel* m_subtitle = nullptr;
    QList<AreaCardActionButton*> m_actions;
};
