#include "ui/widgets/TextAreaHeight.h"

#include <QPlainTextEdit>
#include <QtMath>

namespace {

// The theme's padding (14 + 14) and border (1 + 1) of a text area.
constexpr int kPaddingAndBorder = 30;
// Room for the last line's descent, which the plain text layout counts beyond the line spacing.
constexpr int kLineSlack = 6;

} // namespace

void fixTextAreaLines(QPlainTextEdit* edit, int lines)
{
    edit->ensurePolished();
    const int documentMargins = 2 * qCeil(edit->document()->documentMargin());
    edit->setFixedHeight(
        edit->fontMetrics().lineSpacing() * lines + documentMargins + kPaddingAndBorder + kLineSlack);
}
