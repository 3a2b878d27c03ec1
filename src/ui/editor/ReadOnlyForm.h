#pragma once

class PlainLabel;
class QString;
class QWidget;

// Turns an editor's form into one that can be read but not changed: texts stay selectable, choices,
// buttons and photo tiles that add or remove take no input. Photos can still be opened. Used while the
// rule that decides who may save says no, so that nothing is typed into a form that cannot be saved.
void makeFormReadOnly(QWidget* form);

// The line above a read-only form that says why it cannot be changed; hidden until given its text.
PlainLabel* makeReadOnlyNote(const QString& objectName, QWidget* parent);
