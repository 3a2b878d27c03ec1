/*
 * Keeps the full text apart from the text QLabel draws, and cuts the drawn one to the label's
 * width and line limit. setText, setMaxLines and resizeEvent all end in elide(), which starts from
 * m_fullText each time, so a label that grows wider gets back words it had lost. The size hints
 * follow the same limit, and without one they are QLabel's own.
 */
#include "core/widgets/PlainLabel.h"

#include <QFontMetrics>
#include <QTextLayout>

PlainLabel::PlainLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    QLabel::setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setText(text);
}

PlainLabel::PlainLabel(const QString& text, const TextStyle& style, QWidget* parent)
    : PlainLabel(text, parent)
{
    style.applyTo(this);
}

void PlainLabel::setText(const QString& text)
{
    m_fullText = text;
    elide();
}

void PlainLabel::setMaxLines(int lines)
{
    m_maxLines = lines;
    // Only a limit of one turns wrapping off; 0 (no limit) wraps as well.
    setWordWrap(lines != 1);
    elide();
}

QString PlainLabel::shownText() const
{
    return text();
}

QSize PlainLabel::sizeHint() const
{
    if (m_maxLines <= 0) {
        return QLabel::sizeHint();
    }
    const QFontMetrics fm(font());
    const QSize base = QLabel::sizeHint();
    // Caps the height only: with a line spacing of 16, two lines and no margins, a base height of
    // 80 becomes 32.
    return {base.width(), std::min(base.height(), fm.lineSpacing() * m_maxLines + contentsMargins().top()
                                                       + contentsMargins().bottom())};
}

QSize PlainLabel::minimumSizeHint() const
{
    if (m_maxLines <= 0) {
        return QLabel::minimumSizeHint();
    }
    const QFontMetrics fm(font());
    // Three average characters wide, so that a layout may shrink the label below its text and
    // leave the cutting to elide().
    return {fm.averageCharWidth() * 3, fm.height()};
}

void PlainLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void PlainLabel::elide()
{
    if (m_maxLines <= 0 || width() <= 0) {
        QLabel::setText(m_fullText);
        return;
    }
    const QFontMetrics fm(font());
    const int available = std::max(1, contentsRect().width());
    if (m_maxLines == 1) {
        QLabel::setText(fm.elidedText(m_fullText, Qt::ElideRight, available));
        return;
    }
    // Lay the text out line by line; the last allowed line takes the rest, cut with an ellipsis.
    QTextLayout layout(m_fullText, font());
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(available);
        // With a limit of 3, two lines are already stored when this holds, so the third takes all
        // the remaining text. simplified() turns line breaks in it into spaces, as it must fit on
        // one line.
        if (lines.size() + 1 == m_maxLines) {
            lines << fm.elidedText(m_fullText.mid(line.textStart()).simplified(), Qt::ElideRight, available);
            consumed = static_cast<int>(m_fullText.size());
            break;
        }
        lines << m_fullText.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text()) {
        QLabel::setText(shown);
    }
}
