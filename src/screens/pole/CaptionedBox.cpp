#include "screens/pole/CaptionedBox.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int unitGap = 8;
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter;

// The size a label of the text asks for (measured as QLabel does, without the vertical centring), so the
// form keeps the places it had with labels. Kept for each font and text: a measure lays the text out, and
// every open of a form measures the same sixty captions.
QSize textSize(const QFont& font, const QString& text)
{
    static QHash<QString, QSize> sizes;
    const QString key = font.key() + QLatin1Char('\n') + text;
    auto known = sizes.constFind(key);
    if (known == sizes.constEnd()) {
        known = sizes.insert(
            key, QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).size());
    }
    return *known;
}

// A label would not shrink below its text: neither does the caption.
QSize withCaption(
    QSize laidOut, int captionWidth, int captionHeight, bool beside, int gap, const QMargins& margins)
{
    if (!beside) {
        return laidOut.expandedTo({captionWidth, 0});
    }
    return {laidOut.width() + captionWidth + gap,
        std::max(laidOut.height(), captionHeight + margins.top() + margins.bottom())};
}

} // namespace

CaptionedBox::CaptionedBox(
    const QString& caption, const TextStyle& style, int gap, QWidget* parent, Placement placement)
    : QWidget(parent)
    , m_placement(placement)
    , m_gap(gap)
    , m_caption(caption)
    , m_captionFont(style.font())
    , m_captionColor(QColor::fromRgba(style.color))
{
    const QSize size = textSize(m_captionFont, caption);
    m_captionWidth = size.width();
    m_captionHeight = size.height();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, placement == Placement::above ? m_captionHeight + gap : 0, 0, 0);
    m_column->setSpacing(gap);
    updateShownTexts();
}

void CaptionedBox::setUnit(const QString& unit, const TextStyle& style)
{
    m_unit = unit;
    m_unitFont = style.font();
    m_unitColor = QColor::fromRgba(style.color);
    m_unitWidth = unit.isEmpty() ? 0 : textSize(m_unitFont, unit).width();
    QMargins margins = m_column->contentsMargins();
    margins.setRight(unit.isEmpty() ? 0 : m_unitWidth + unitGap);
    m_column->setContentsMargins(margins);
    updateShownTexts();
    update();
}

void CaptionedBox::updateShownTexts()
{
    // Texts a widget paints itself are named here, for whatever reads the screen's texts.
    setProperty("shownTexts", m_unit.isEmpty() ? QStringList{m_caption} : QStringList{m_caption, m_unit});
}

QSize CaptionedBox::sizeHint() const
{
    return withCaption(QWidget::sizeHint(), m_captionWidth, m_captionHeight, m_placement == Placement::beside,
        m_gap, m_column->contentsMargins());
}

QSize CaptionedBox::minimumSizeHint() const
{
    return withCaption(QWidget::minimumSizeHint(), m_captionWidth, m_captionHeight,
        m_placement == Placement::beside, m_gap, m_column->contentsMargins());
}

void CaptionedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_captionFont);
    painter.setPen(m_captionColor);
    if (m_placement == Placement::beside) {
        QRect band = contentsRect().marginsRemoved(m_column->contentsMargins());
        if (!m_column->isEmpty() && m_column->itemAt(0)->widget()) {
            band.setRight(m_column->itemAt(0)->widget()->geometry().left() - m_gap - 1);
        }
        painter.drawText(band, textFlags, m_caption);
        return;
    }
    painter.drawText(QRect(0, 0, width(), m_captionHeight), textFlags, m_caption);
    if (m_unit.isEmpty() || m_column->isEmpty()) {
        return;
    }
    const QWidget* field = m_column->itemAt(0)->widget();
    if (!field || !field->isVisible()) {
        return;
    }
    const QRect at = field->geometry();
    painter.setFont(m_unitFont);
    painter.setPen(m_unitColor);
    painter.drawText(QRect(at.right() + 1 + unitGap, at.top(), m_unitWidth, at.height()), textFlags, m_unit);
}
