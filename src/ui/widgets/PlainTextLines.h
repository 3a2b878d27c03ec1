#pragma once

#include <QStringList>

class QFont;

// How a plain text is broken into at most a few lines, by PlainLabel and by the texts that cards paint
// as it would show them.
namespace PlainTextLines {

// The text with its line feeds as line separators: text layouts break lines only at those, and a bare
// line feed would be laid out inside one line and then drawn as two, over whatever lies below.
QString layoutText(const QString& text);
// The lines a layout text takes at `available` pixels, the last allowed one holding the rest of it cut
// with an ellipsis. `advance` keeps the text's width on one line between calls (-1: not measured yet):
// most texts fit, and then need no line breaking at any width they fit in.
QStringList lines(const QString& layoutText, const QFont& font, int available, int maxLines, int& advance);
// On one line, cut with an ellipsis: a line feed is drawn as a space.
QString oneLine(const QString& layoutText, const QFont& font, int available);

} // namespace PlainTextLines
