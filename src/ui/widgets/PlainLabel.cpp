/*
 * A plain-text label that fits its text to a number of lines. The full text is kept apart from
 * what QLabel holds: setting the text, the line limit or the size runs elide(), which works out
 * the shown text from the full one and hands it to QLabel. Heights for a width are remembered in
 * two ways, by QLabel's layout for up to one line or no limit and by counted lines above that, and
 * changes to text, font or margins must invalidate them.
 */
#include "ui/widgets/PlainLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

#include "model/DisplayText.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/PlainTextLines.h"

PlainLabel::PlainLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    // Set before the text, so that markup in it is shown as typed and not detected as rich text.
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
    m_layoutText = PlainTextLines::layoutText(text);
    // -1 marks the remembered height and text advance as unknown; both depend on the text.
    m_hfwWidth = -1;
    m_textAdvance = -1;
    elide();
}

void PlainLabel::setMaxLines(int lines)
{
    m_maxLines = lines;
    m_hfwWidth = -1;
    // Any limit but 1 turns wrapping on, 0 included.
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
    // The limit only lowers the height: with 2 lines at a spacing of 18 and no margins, a hint of
    // 90 becomes 36 and one of 18 stays.
    return {base.width(),
        std::min(base.height(),
            fm.lineSpacing() * m_maxLines + contentsMargins().top() + contentsMargins().bottom())};
}

QSize PlainLabel::minimumSizeHint() const
{
    if (m_maxLines <= 0) {
        return QLabel::minimumSizeHint();
    }
    const QFontMetrics fm(font());
    // Room for about three characters on one line, so a layout may squeeze the label and leave the
    // text to be elided.
    return {fm.averageCharWidth() * 3, fm.height()};
}

int PlainLabel::heightForWidth(int width) const
{
    if (m_maxLines <= 1) {
        // QLabel lays its text out for each question, and the nested layouts of a form ask a wrapped
        // label the same few widths (the one it is given and its least, before and after the form has
        // its size) many times over while they are laid out: the heights of the last few are kept.
        const QLabelShape shape{width, wordWrap(), margin(), indent()};
        // Compared with the shown text, so a new elision also discards the heights. Wrapping,
        // margin and indent are part of each entry's shape instead.
        if (text() != m_labelShapeText) {
            m_labelShapeText = text();
            forgetLabelShapes();
        }
        for (const LabelHeight& known : m_labelShapes) {
            if (known.shape == shape) {
                return known.height;
            }
        }
        // The oldest entry comes round to the front and is overwritten; a hit does not change the
        // order.
        std::rotate(std::begin(m_labelShapes), std::end(m_labelShapes) - 1, std::end(m_labelShapes));
        m_labelShapes[0] = {shape, QLabel::heightForWidth(width)};
        return m_labelShapes[0].height;
    }
    if (width != m_hfwWidth) {
        const QMargins margins = contentsMargins();
        const int available = std::max(1, width - margins.left() - margins.right());
        // At least one line, so an empty text keeps its height. Three lines at a spacing of 18
        // with margins of 2 above and below give 58.
        const qsizetype lines = std::max<qsizetype>(1, layoutLines(available).size());
        m_hfwHeight
            = QFontMetrics(font()).lineSpacing() * static_cast<int>(lines) + margins.top() + margins.bottom();
        m_hfwWidth = width;
    }
    return m_hfwHeight;
}

void PlainLabel::forgetLabelShapes() const
{
    for (LabelHeight& known : m_labelShapes) {
        known.shape.width = -1;
    }
}

void PlainLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void PlainLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange) {
        // Cleared before QLabel handles the event, so a height asked for meanwhile is worked out
        // anew.
        m_hfwWidth = -1;
        forgetLabelShapes();
        m_textAdvance = -1;
    }
    QLabel::changeEvent(event);
}

QStringList PlainLabel::layoutLines(int available) const
{
    return PlainTextLines::lines(m_layoutText, font(), available, m_maxLines, m_textAdvance);
}

void PlainLabel::elide()
{
    // Without a limit, or before the label has a width, there is nothing to fit to and the whole
    // text is shown.
    if (m_maxLines <= 0 || width() <= 0) {
        QLabel::setText(displayText(m_fullText));
        return;
    }
    const int available = std::max(1, contentsRect().width());
    // One line means one: a line feed in a name is drawn as a space.
    const QString shown = m_maxLines == 1 ? PlainTextLines::oneLine(m_layoutText, font(), available)
                                          : layoutLines(available).join(QLatin1Char('\n'));
    // A resize that leaves the same text skips QLabel's update.
    if (shown != text()) {
        QLabel::setText(shown);
    }
}

PlainLabel* makePlainLabel(
    const QString& content, const QFont& font, const QColor& color, QWidget* parent, int maxLines)
{
    auto* result = new PlainLabel(content, parent);
    result->setFont(font);
    // With 0 setMaxLines is not called, as it would turn wrapping on.
    if (maxLines > 0) {
        result->setMaxLines(maxLines);
    }
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

PlainLabel* makeGlyphLabel(char32_t glyph, int size, const QColor& color, QWidget* parent)
{
    PlainLabel* result = makePlainLabel(AppFonts::iconText(glyph), AppFonts::iconFont(size), color, parent);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

QString plainToolTip(const QString& text)
{
    // Tool tips detect rich text by themselves; escaping the text first shows its markup
    // literally. An empty text stays empty, so that no tip appears.
    return text.isEmpty() ? text : Qt::convertFromPlainText(displayText(text), Qt::WhiteSpaceNormal);
}
