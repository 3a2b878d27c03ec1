/*
 * Filters a text in one pass, dropping direction controls and replacing other control characters,
 * and returns it as it came when nothing needs changing.
 */
#include "model/DisplayText.h"

#include <algorithm>

namespace {

bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

bool needsChange(QChar c)
{
    // Unicode files these under format characters, not controls, so the category test below would
    // miss them.
    if (isBidiControl(c.unicode()))
        return true;
    return c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t');
}

} // namespace

QString displayText(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), needsChange))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!needsChange(c)) {
            shown.append(c);
        } else if (c == QLatin1Char('\r')) {
            // In a "\r\n" pair the line feed is appended on the next turn, so the pair gives one
            // break, not two; a lone "\r" becomes the break itself.
            if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))
                shown.append(QLatin1Char('\n'));
        } else if (!isBidiControl(c.unicode())) {
            shown.append(QChar::ReplacementCharacter);
        }
    }
    return shown;
}
