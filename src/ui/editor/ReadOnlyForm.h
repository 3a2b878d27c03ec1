#pragma once

class PlainLabel;
class QString;
class QWidget;

// Turns an editor's form into one that can be read but not changed: texts stay selectable, choices,
// buttons and photo tiles that add or remove take no input. Photos can still be opened. Used while the
// rule that decides who may save says no, so that nothing is typed into a form that cannot be saved.
// The rule changes while the form is open (a live session starts or ends): false gives back exactly what
// true took, and leaves alone what the form had disabled or made read-only for reasons of its own. What
// was typed stays in the fields either way.
void setFormReadOnly(QWidget* form, bool readOnly);

// The line above a read-only form that says why it cannot be changed; hidden until given its text.
PlainLabel* makeReadOnlyNote(const QString& objectName, QWidget* parent);
