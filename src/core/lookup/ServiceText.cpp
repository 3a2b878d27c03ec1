/*
 * Control characters become blanks first, since simplified() alone would keep those that are not
 * whitespace.
 */
#include "core/lookup/ServiceText.h"

QString oneLineServiceText(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return line.simplified();
}
