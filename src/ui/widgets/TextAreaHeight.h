#pragma once

class QPlainTextEdit;

// Fixes a text area's height to `lines` lines of the font the theme gives it, with the theme's padding
// and border and the document's margins around them. Measured in the font it had before it was polished,
// a field meant for two lines showed one and a half, and a hint of two lines was cut through its second.
//   fixTextAreaLines(notes, 3);
void fixTextAreaLines(QPlainTextEdit* edit, int lines);
