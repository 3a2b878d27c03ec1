#pragma once

class QWidget;

// A row that is replaced while it holds the keyboard focus hands it to the same-named widget of its
// replacement (or to the replacement itself), so a live change never takes the auditor's place.
void handOverFocus(QWidget* from, QWidget* to);

// Takes a replaced row off the page. It can go while a tap on it is still being delivered, so it is
// deleted at the next turn.
void retireRow(QWidget* row);
