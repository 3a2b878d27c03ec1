/*
 * Turns a plain text into the strings that get drawn, measured in a given font. A text goes
 * through layoutText() first, because the other two functions look for the line separators it puts
 * in; lines() then breaks it to a pixel width, and oneLine() flattens it. No state is kept here:
 * the measured width lives with the caller.
 */
#include "ui/widgets/PlainTextLines.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include "model/DisplayText.h"

namespace PlainTextLines {

QString layoutText(const QString& text)
{
    return displayText(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

QStringList lines(const QString& layoutText, const QFont& font, int available, int maxLines, int& advance)
{
    const QFontMetrics fm(font);
    if (advance < 0) {
        // The width holds for one text in one font, so the caller has to set it back to -1 when
        // either changes.
        advance = fm.horizontalAdvance(layoutText);
    }
    if (advance <= available && !layoutText.contains(QChar::LineSeparator)) {
        return {layoutText.trimmed()};
    }
    QTextLayout layout(layoutText, font);
    // A word wider than the room (a material in a narrow chip) breaks inside itself rather than
    // running past both edges of a centred text.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList result;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(available);
        // With maxLines 0 this never matches, as the left side starts at 1, so the text runs on
        // unlimited. With 2, the second line takes all that is left, its separators turned into
        // spaces by simplified().
        if (result.size() + 1 == maxLines) {
            result << fm.elidedText(layoutText.mid(line.textStart()).simplified(), Qt::ElideRight, available);
            break;
        }
        result << layoutText.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return result;
}

QString oneLine(const QString& layoutText, const QFont& font, int available)
{
    return QFontMetrics(font).elidedText(
        QString(layoutText).replace(QChar::LineSeparator, QLatin1Char(' ')), Qt::ElideRight, available);
}

} // namespace PlainTextLines
