/*
 * Draws plain text wrapped to at most a set number of lines. layoutLines breaks the text for a
 * given width, and both the height a layout asks for and the painting go through it, so the space
 * reserved and the lines drawn follow the same breaks. No broken lines are kept between calls: a
 * new text or font only has to announce new geometry and be painted again.
 */
#include "screens/home/ClampedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

// A line limit below 1 is raised to 1, because layoutLines recognises the last allowed line by
// m_maxLines - 1.
ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(std::max(1, maxLines))
    , m_color(0xF5, 0xF5, 0xF5)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void ClampedLabel::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ClampedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ClampedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QList<ClampedLabel::Line> ClampedLabel::layoutLines(int width) const
{
    QList<Line> lines;
    if (m_text.isEmpty() || width <= 0) {
        return lines;
    }
    const QFontMetrics metrics(font());
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // With a limit of 2 the first line is kept as broken, and at size 1 the second takes
        // everything from its start on. A limit of 1 ends here in the first round.
        if (lines.size() == m_maxLines - 1) {
            // The last allowed line takes the whole rest and is cut where it no longer fits.
            const QString rest = m_text.mid(line.textStart()).simplified();
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            lines.append({elided, elided != rest});
            break;
        }
        lines.append({m_text.mid(line.textStart(), line.textLength()).trimmed(), false});
    }
    layout.endLayout();
    return lines;
}

int ClampedLabel::heightForWidth(int width) const
{
    // An empty text has no lines but still asks for the height of one.
    const int count = std::max<qsizetype>(1, layoutLines(width).size());
    return QFontMetrics(font()).lineSpacing() * count;
}

QSize ClampedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A text 900 wide asks for 400, and for the height its wrapped lines need there.
    const int width = std::min(metrics.horizontalAdvance(m_text) + 1, 400);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    int y = 0;
    for (const Line& line : layoutLines(width())) {
        painter.drawText(
            QRect(0, y, width(), metrics.lineSpacing()), int(m_alignment | Qt::AlignVCenter), line.text);
        y += metrics.lineSpacing();
    }
}

void ClampedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
