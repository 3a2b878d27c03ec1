#pragma once

#include <QHash>

#include "screens/pole/PoleFormSection.h"

class PoleFloodRow;
class QPushButton;

// "Pole Floods": the fixtures mounted partway up the pole, a row each, kept while their floods stay, and
// "Add Flood". What the auditor asks of a flood goes out by the section's signals.
class PoleFloodsSection : public PoleFormSection
{
    Q_OBJECT

public:
    // The rows come after `focusBefore` on Tab, and "Add Flood" after them.
    PoleFloodsSection(const PoleEditorController& controller, QWidget* focusBefore, QWidget* parent);

    void render() override;

Q_SIGNALS:
    void addRequested();
    void floodChanged(const PoleFlood& flood);
    void duplicateRequested(const QString& floodId);
    void removeRequested(const QString& floodId);

private:
    void chainFocus();

    QWidget* m_focusBefore;
    QVBoxLayout* m_rowColumn = nullptr;
    QWidget* m_none = nullptr;
    QHash<QString, PoleFloodRow*> m_rows;
    QPushButton* m_add = nullptr;
};
