#pragma once

// After a save that its checks refused: the first marked field, from the top of the form, is scrolled
// into view and takes the focus, and a snack bar says why ("Not saved: Pole Quantity: Min 1"), so that a
// refusal scrolled out of sight never looks like a save that did nothing.

#include <QList>
#include <QString>

class QScrollArea;
class QWidget;

struct InvalidField
{
    QWidget* field;
    // "Pole Quantity: Min 1".
    QString why;
};

// Nothing when no field is shown; returns the field that took the focus.
QWidget* revealFirstInvalid(QScrollArea* scroll, const QList<InvalidField>& invalid);
