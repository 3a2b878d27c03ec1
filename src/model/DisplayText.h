#pragma once

#include <QString>

// Text that other users or outside services wrote, as it may be drawn: the bidirectional embeddings,
// overrides, isolates and marks are taken out, so that a name cannot read as something else or turn the
// sentence around it; other control characters become U+FFFD. Line feeds and tabs stay for the layouts
// that break lines; a carriage return becomes a line feed. Every place that shows such text draws it
// through this.
QString displayText(const QString& text);
