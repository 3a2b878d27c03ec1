#pragma once

#include <QString>

// A text an outside service gives for a one-line field: its control characters (line breaks, tabs,
// NUL and the like) become blanks, and runs of blanks one, so nothing invisible reaches a stored audit.
QString oneLineServiceText(const QString& text);
