#pragma once

#include <QString>

class PlainLabel;
class QBoxLayout;
class QWidget;

// An empty state: a grey icon, a title and a grey hint below it, centred, added to `column`.
// Returns the title, whose text may come from the user (a search).
PlainLabel* addEmptyMessage(QBoxLayout* column, char32_t glyph, int iconSize, const QString& title,
    int titleSize, const QString& hint, int hintSize, QWidget* parent);
