/*
 * Draws the contents of a card as layout items instead of child widgets, so a PaintedBox can show
 * many texts and icons while being a single widget. The layout asks each item for its sizes and
 * hands it a rectangle through setGeometry; paintEvent later walks the same layout and lets each
 * item paint itself there. CardText does the measuring and line breaking, imitating a label, and
 * keeps its results because layouts ask for them repeatedly. Reading the shown texts and finding
 * an item by name are walks over the same tree.
 */
#include "screens/home/CardItems.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainTextLines.h"

namespace {

// A label's own flags: its alignment, tabs expanded, and wrapping when it has more than one line.
constexpr int kLabelFlags = Qt::TextExpandTabs;

// Goes down into nested layouts. Widgets and spacers are neither card items nor layouts, so they
// are passed over; a child widget paints itself.
void paintItems(QPainter& painter, const QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* entry = layout->itemAt(i);
        if (const auto* item = dynamic_cast<const CardItem*>(entry)) {
            item->paint(painter);
        } else if (const QLayout* inner = entry->layout()) {
            paintItems(painter, inner);
        }
    }
}

// Visits items in the order in which they are painted, so the texts come out in layout order.
// Empty ones are left out.
void collectTexts(const QLayout* layout, QStringList& texts)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* entry = layout->itemAt(i);
        if (const auto* item = dynamic_cast<const CardItem*>(entry)) {
            const QString text = item->readText();
            if (!text.isEmpty()) {
                texts << text;
            }
        } else if (const QLayout* inner = entry->layout()) {
            collectTexts(inner, texts);
        }
    }
}

// Searches depth first and returns the first match, so a name used twice in one box only ever
// reaches the earlier item. The layout still owns what is returned.
CardItem* findItem(const QLayout* layout, const QString& name)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* entry = layout->itemAt(i);
        if (auto* item = dynamic_cast<CardItem*>(entry); item && item->name() == name) {
            return item;
        }
        if (const QLayout* inner = entry->layout()) {
            if (CardItem* found = findItem(inner, name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// As a label draws its text: clipped to its own rectangle, in its font and colour.
void drawText(QPainter& painter, const QRect& rect, int flags, const QFont& font, const QColor& colour,
    const QString& text)
{
    if (text.isEmpty() || rect.isEmpty()) {
        return;
    }
    // Clip, font and pen are put back afterwards, so one item's settings do not leak into the
    // next.
    painter.save();
    // Narrows a clip that the painter already has, where the default operation would replace it.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(QPen(QBrush(colour), painter.pen().widthF()));
    painter.drawText(rect, flags, text);
    painter.restore();
}

} // namespace

void CardItem::setGeometry(const QRect& cell)
{
    // As a layout places a widget in its cell: within its maximum size, and at its preferred size along
    // the directions it is aligned in.
    QSize size = cell.size().boundedTo(maximumSize());
    const Qt::Alignment placed = alignment();
    if (placed & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) {
        const QSize preferred = sizeHint();
        if (placed & Qt::AlignHorizontal_Mask) {
            size.setWidth(std::min(size.width(), preferred.width()));
        }
        // The width has to be settled first, since the height of wrapped text depends on it. A
        // direction without alignment keeps the cell's full extent, up to the maximum size.
        if (placed & Qt::AlignVertical_Mask) {
            size.setHeight(std::min(
                size.height(), hasHeightForWidth() ? heightForWidth(size.width()) : preferred.height()));
        }
    }
    int x = cell.x();
    int y = cell.y();
    // Swaps left and right in a right-to-left interface, and treats a missing horizontal alignment
    // as the leading side. Vertically, a missing alignment means centred.
    const Qt::Alignment horizontal = QStyle::visualAlignment(QGuiApplication::layoutDirection(), placed);
    if (horizontal & Qt::AlignRight) {
        // In a cell 100 wide starting at 10, an item 60 wide starts at 50 when aligned right, at
        // 30 when centred and at 10 when aligned left.
        x += cell.width() - size.width();
    } else if (!(horizontal & Qt::AlignLeft)) {
        x += (cell.width() - size.width()) / 2;
    }
    if (placed & Qt::AlignBottom) {
        y += cell.height() - size.height();
    } else if (!(placed & Qt::AlignTop)) {
        y += (cell.height() - size.height()) / 2;
    }
    m_geometry = QRect(x, y, size.width(), size.height());
}

// A direction with an alignment reports no practical limit, so the layout may give the item a
// large cell and setGeometry shrinks it inside. Without alignment, a fixed item cannot grow past
// its size hint.
QSize CardItem::maximumSize() const
{
    const Qt::Alignment placed = alignment();
    QSize size = isFixed() ? sizeHint() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (placed & Qt::AlignHorizontal_Mask) {
        size.setWidth(QLAYOUTSIZE_MAX);
    }
    if (placed & Qt::AlignVertical_Mask) {
        size.setHeight(QLAYOUTSIZE_MAX);
    }
    return size;
}

CardText::CardText(const QString& content, const QFont& font, const QColor& colour, int maxLines)
    : m_fullText(content)
    , m_font(font)
    , m_colour(colour)
    , m_maxLines(maxLines)
{
    // Both forms are kept: this one is broken into lines or shortened, while the full text is
    // shown when there is no line limit.
    m_layoutText = PlainTextLines::layoutText(content);
}

CardText* CardText::glyph(char32_t glyph, int size, const QColor& colour)
{
    auto* item = new CardText(AppFonts::iconText(glyph), AppFonts::iconFont(size), colour);
    // The flag makes alignment() centre the icon in its rectangle, where other text begins at the
    // leading edge.
    item->m_isGlyph = true;
    return item;
}

int CardText::alignment() const
{
    const int wrap = m_maxLines > 1 ? Qt::TextWordWrap : 0;
    return kLabelFlags | wrap | (m_isGlyph ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

QStringList CardText::layoutLines(int available) const
{
    return PlainTextLines::lines(m_layoutText, m_font, available, m_maxLines, m_textAdvance);
}

// Gives the text as it appears at a width, and remembers the last width so that repaints do not
// break the lines again. Without a line limit, or before the item has a width, it returns the full
// text and leaves the remembered one alone.
QString CardText::shownAt(int width) const
{
    if (m_maxLines <= 0 || width <= 0) {
        return m_fullText;
    }
    if (width != m_shownWidth) {
        const int available = std::max(1, width);
        m_shown = m_maxLines == 1 ? PlainTextLines::oneLine(m_layoutText, m_font, available)
                                  : layoutLines(available).join(QLatin1Char('\n'));
        m_shownWidth = width;
    }
    return m_shown;
}

QString CardText::shownText() const
{
    return shownAt(m_geometry.width());
}

QSize CardText::sizeHint() const
{
    // Measured once and then reused; the hint does not depend on the width the item is given.
    if (m_hint.isValid()) {
        return m_hint;
    }
    const QFontMetrics fm(m_font);
    // As a label measures itself: on one line, or when it wraps, at a width that keeps it in a few
    // lines. A wrapped label then shows at most its lines, and never less than its least size.
    const int flags = alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    if (m_maxLines <= 1) {
        // The hint for a single line is the width of the unshortened text. shownAt shortens it
        // when the cell turns out narrower.
        m_hint = fm.boundingRect(QRect(0, 0, 2000, 2000), flags, m_fullText).size();
        return m_hint;
    }
    // Measured on the whole text: a label measures the lines it shows at its width, but the item's
    // width is its cell's whatever its hint says, and a hint that changed with it would lay the card out
    // again.
    const QString shown = QString(m_layoutText).replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Tries 80 average characters, then half and then a quarter of that while the text stays low
    // and wide. With characters of 7 pixels and lines of 16, the widths are 560, 280 and 140. A
    // single line of 200 fails the first test, as 200 is not above 280, but passes the second (16
    // < 32 and 200 > 140), so it is measured again at 140 and wraps.
    const int tryWidth = fm.averageCharWidth() * 80;
    QRect box = fm.boundingRect(QRect(0, 0, tryWidth, 2000), flags, shown);
    if (box.height() < 4 * fm.lineSpacing() && box.width() > tryWidth / 2) {
        box = fm.boundingRect(QRect(0, 0, tryWidth / 2, 2000), flags, shown);
    }
    if (box.height() < 2 * fm.lineSpacing() && box.width() > tryWidth / 4) {
        box = fm.boundingRect(QRect(0, 0, tryWidth / 4, 2000), flags, shown);
    }
    const QSize least = minimumSize();
    m_hint = QSize(std::max(box.width(), least.width()),
        std::max(std::min(box.height(), fm.lineSpacing() * m_maxLines), least.height()));
    return m_hint;
}

// Limited text may be squeezed to three average characters and one line, because it can be
// shortened. Text without a limit is not shortened, so its least size is its hint. sizeHint
// returns before it asks for the minimum in that case, which keeps the two from calling each other
// forever.
QSize CardText::minimumSize() const
{
    if (m_maxLines <= 0) {
        return sizeHint();
    }
    const QFontMetrics fm(m_font);
    return {fm.averageCharWidth() * 3, fm.height()};
}

int CardText::heightForWidth(int width) const
{
    // A card is asked at its width and, for its size hint, at the width its hint gives: one kept
    // height would be laid out again at each of the two in turn.
    for (const auto& [known, height] : m_hfw) {
        if (known == width) {
            return height;
        }
    }
    // Counts at least one line, so an empty text still holds its place in the card.
    const int lines = static_cast<int>(std::max<qsizetype>(1, layoutLines(std::max(1, width)).size()));
    // The newest result goes first and the older of the two falls out: after widths 300 and 280,
    // asking for 260 drops the one for 300. A hit above does not change this order.
    m_hfw[1] = m_hfw[0];
    m_hfw[0] = {width, QFontMetrics(m_font).lineSpacing() * lines};
    return m_hfw[0].second;
}

void CardText::paint(QPainter& painter) const
{
    const QString shown = shownText();
    // The direction comes from the text itself, not from the interface: a right-to-left name
    // aligns right even in a left-to-right window. The forced direction flag then keeps drawText
    // from using the painter's own.
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = static_cast<int>(QStyle::visualAlignment(direction, Qt::Alignment(alignment())))
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    drawText(painter, m_geometry, flags, m_font, m_colour, shown);
}

CardTile::CardTile(char32_t building, char32_t badge, const QColor& badgeColour, const QColor& badgeFill)
    : m_building(building)
    , m_badge(badge)
    , m_badgeColour(badgeColour)
    , m_badgeFill(badgeFill)
{ }

void CardTile::paint(QPainter& painter) const
{
    const auto glyphAt = [&painter](const QRect& rect, char32_t glyph, int size, const QColor& colour) {
        drawText(painter, rect, kLabelFlags | Qt::AlignCenter | Qt::TextForceLeftToRight,
            AppFonts::iconFont(size), colour, AppFonts::iconText(glyph));
    };
    painter.save();
    // From here on coordinates are the tile's own, with its top left corner at 0, 0.
    painter.translate(m_geometry.topLeft());
    TintedBox::paintBox(
        painter, QRectF(0, 0, 48, 48), AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 12);
    glyphAt(QRect(0, 0, 48, 48), m_building, 24, AppColors::gold);
    // The badge: a ring in the card's colour around a dot in the badge's.
    painter.translate(36, 36);
    // The ring spans 36 to 52 and the dot 38 to 50 in the tile's coordinates. The badge thus hangs
    // 4 pixels over the 48-pixel square, and is painted after it so that it covers the corner.
    TintedBox::paintBox(painter, QRectF(0, 0, 16, 16), AppColors::background, AppColors::surface, 8, 2);
    painter.translate(2, 2);
    TintedBox::paintBox(painter, QRectF(0, 0, 12, 12), m_badgeFill, Qt::transparent, 6);
    glyphAt(QRect(0, 0, 12, 12), m_badge, 9, m_badgeColour);
    painter.restore();
}

CardChip::CardChip(const QString& content, const QFont& font, const QColor& colour, const QColor& fill,
    qreal radius, const QMargins& padding)
    : m_text(content, font, colour)
    , m_fill(fill)
    , m_radius(radius)
    , m_padding(padding)
{ }

QSize CardChip::sizeHint() const
{
    // Text of 40 x 14 with padding of 8 at the sides and 3 above and below asks for 56 x 20.
    return m_text.sizeHint().grownBy(m_padding);
}

void CardChip::setGeometry(const QRect& cell)
{
    // Must come first, because it sets the rectangle that the text's is cut from. The inner text
    // is not in any layout, so this is the only place in the chip's code that positions it.
    CardItem::setGeometry(cell);
    m_text.setGeometry(m_geometry.marginsRemoved(m_padding));
}

void CardChip::paint(QPainter& painter) const
{
    painter.save();
    painter.translate(m_geometry.topLeft());
    TintedBox::paintBox(
        painter, QRectF(0, 0, m_geometry.width(), m_geometry.height()), m_fill, Qt::transparent, m_radius);
    // Undoes the translation before the text is painted: the text's rectangle is already in the
    // box's coordinates and would otherwise be shifted twice.
    painter.restore();
    m_text.paint(painter);
}

PaintedBox::PaintedBox(const QColor& fill, const QColor& border, qreal radius, QWidget* parent)
    : TintedBox(fill, border, radius, parent)
{ }

QStringList PaintedBox::shownTexts() const
{
    QStringList texts;
    if (layout()) {
        collectTexts(layout(), texts);
    }
    return texts;
}

CardItem* PaintedBox::item(const QString& name) const
{
    return layout() ? findItem(layout(), name) : nullptr;
}

void PaintedBox::paintEvent(QPaintEvent* event)
{
    // The background goes first and the items over it. Child widgets are painted after this event,
    // so they appear above the items.
    TintedBox::paintEvent(event);
    if (layout()) {
        QPainter painter(this);
        paintItems(painter, layout());
    }
}

// The layout takes ownership of the item. The alignment is set on the item because addItem does
// not accept one.
void addCardItem(QBoxLayout* layout, CardItem* item, int stretch, Qt::Alignment placed)
{
    item->setAlignment(placed);
    layout->addItem(item);
    if (stretch) {
        // addItem appends, so the new item is the last one and its index is count() - 1.
        layout->setStretch(layout->count() - 1, stretch);
    }
}

PaintedBox* makeCardButton(const QString& label, char32_t icon, const BoxButtonStyle& style, QWidget* parent)
{
    auto* box = new PaintedBox(style.fill, style.border, style.radius, parent);
    QHBoxLayout* row = boxButtonRow(box, label, style);
    // Without an icon no item is added at all, so the label has no empty place before it. An icon
    // is drawn 2 larger than the label: 15 beside a label of 13.
    if (icon != AppIcons::none) {
        addCardItem(row, CardText::glyph(icon, style.fontSize + 2, style.foreground));
    }
    auto* text = new CardText(label, AppFonts::sansFont(style.fontSize, style.weight), style.foreground);
    // The name lets PaintedBox::item find the label, which is not a child widget and so cannot be
    // found as one.
    text->setName(QStringLiteral("label"));
    addCardItem(row, text);
    row->addStretch();
    return box;
}
