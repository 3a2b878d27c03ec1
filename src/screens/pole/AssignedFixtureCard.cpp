/*
 * Draws one assigned fixture as a single widget and tells the base class which part lies under a
 * point. The base class turns clicks and keys into press(), which emits opened or removed with the
 * fixture's id. removeRect() is the one source of the button's place for painting, hit testing and
 * the tooltip, so the three agree at any card size. The texts are taken once in the constructor,
 * so a changed fixture needs a new card.
 */
#include "screens/pole/AssignedFixtureCard.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "model/DisplayText.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"

namespace {

constexpr int padLeft = 14;
constexpr int padRight = 6;
constexpr int padV = 10;
constexpr int iconSide = 20;
constexpr int gap = 12;
constexpr int removeWidth = 52;
constexpr int removeHeight = 36;
constexpr qreal radius = 12;

const QFont& nameFont()
{
    // Built on the first call and then shared by all cards, so a card costs no new font.
    static const QFont font = AppTextStyles::bodySecondary().withSize(15).withWeight(500).font();
    return font;
}

const QFont& typeFont()
{
    static const QFont font = AppTextStyles::bodySecondary().withSize(13).font();
    return font;
}

} // namespace

AssignedFixtureCard::AssignedFixtureCard(const Fixture& fixture, QWidget* parent)
    : PaintedParts(parent)
    , m_id(fixture.id)
    , m_name(displayText(fixture.roomName))
    , m_type(Fixture::fixtureTypeLabel(fixture.fixtureType))
{
    setObjectName(QStringLiteral("assigned_fixture_") + fixture.id);
    setAccessibleName(m_name);
    // The texts are painted, not held by labels, so the property is where they can be read from
    // outside.
    setProperty("shownTexts", QStringList{m_name, m_type});
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize AssignedFixtureCard::sizeHint() const
{
    const int texts = QFontMetrics(nameFont()).height() + 2 + QFontMetrics(typeFont()).height();
    // 120 is the room asked for the texts: 14 + 20 + 12 + 120 + 12 + 52 + 6 makes 236 wide. The
    // height is at least 36 + 2 * 10 = 56, so the button fits even beside small fonts.
    return {padLeft + iconSide + gap + 120 + gap + removeWidth + padRight,
        std::max(texts, removeHeight) + 2 * padV};
}

QSize AssignedFixtureCard::minimumSizeHint() const
{
    // Without the 120 for texts this is 116 wide, where paintEvent() has exactly 0 left for them;
    // the lamp and the button still fit.
    return {padLeft + iconSide + gap + gap + removeWidth + padRight, sizeHint().height()};
}

QRect AssignedFixtureCard::removeRect() const
{
    // In a card 300 wide and 56 high the button starts at x = 242, y = 10.
    return {width() - padRight - removeWidth, (height() - removeHeight) / 2, removeWidth, removeHeight};
}

QList<int> AssignedFixtureCard::tabParts() const
{
    return {static_cast<int>(Part::card), static_cast<int>(Part::remove)};
}

int AssignedFixtureCard::partAt(const QPoint& at) const
{
    // The button lies inside the card's own rectangle, so it has to be tested first.
    if (removeRect().contains(at)) {
        return static_cast<int>(Part::remove);
    }
    return static_cast<int>(rect().contains(at) ? Part::card : Part::none);
}

void AssignedFixtureCard::press(int part)
{
    if (part == static_cast<int>(Part::remove)) {
        Q_EMIT removed(m_id);
    } else if (part == static_cast<int>(Part::card)) {
        Q_EMIT opened(m_id);
    }
}

void AssignedFixtureCard::focusPartChanged()
{
    // One widget stands for two Tab stops, so its accessible name has to say which of them has the
    // focus.
    setAccessibleName(
        focusPart() == static_cast<int>(Part::remove) ? QStringLiteral("Unassign ") + m_name : m_name);
}

void AssignedFixtureCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen's 0.5 width, so the border is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(QColor(AppColors::border), 0.5));
    p.setBrush(QColor(AppColors::card));
    p.drawRoundedRect(box, radius, radius);
    const QRect remove = removeRect();
    const auto lit = static_cast<Part>(litPart());
    if (lit != Part::none) {
        p.setPen(Qt::NoPen);
        // A faint white veil over the part, stronger while it is held down than under the pointer.
        // It goes on before the lamp and texts, which stay undimmed.
        p.setBrush(QColor(255, 255, 255, isHeldDown() ? 22 : 12));
        if (lit == Part::remove) {
            p.drawRoundedRect(QRectF(remove), 8, 8);
        } else {
            p.drawRoundedRect(box, radius, radius);
        }
    }
    const int textLeft = padLeft + iconSide + gap;
    // A card squeezed below its minimum would give a negative width; 0 leaves no room for the
    // texts instead.
    const int textWidth = std::max(0, remove.left() - gap - textLeft);
    p.setFont(AppFonts::iconFont(iconSide));
    p.setPen(QColor(AppColors::gold));
    p.drawText(QRect(padLeft, 0, iconSide, height()), Qt::AlignCenter, AppFonts::iconText(AppIcons::lamp));

    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics typeMetrics(typeFont());
    const int textsHeight = nameMetrics.height() + 2 + typeMetrics.height();
    const int top = (height() - textsHeight) / 2;
    p.setFont(nameFont());
    p.setPen(QColor(AppColors::textPrimary));
    p.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        nameMetrics.elidedText(m_name, Qt::ElideRight, textWidth));
    p.setFont(typeFont());
    p.setPen(QColor(AppColors::textSecondary));
    p.drawText(QRect(textLeft, top + nameMetrics.height() + 2, textWidth, typeMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        typeMetrics.elidedText(m_type, Qt::ElideRight, textWidth));

    p.setFont(AppFonts::iconFont(18));
    p.setPen(QColor(AppColors::error));
    p.drawText(remove, Qt::AlignCenter, AppFonts::iconText(AppIcons::close));

    if (showsFocusRing()) {
        p.setPen(QPen(QColor(AppColors::gold), 2));
        p.setBrush(Qt::NoBrush);
        if (focusPart() == static_cast<int>(Part::remove)) {
            p.drawRoundedRect(QRectF(remove).adjusted(2, 2, -2, -2), 7, 7);
        } else {
            // The ring is inset by 4 and its radius drops by the same 4, from 12 to 8, so its
            // corners run parallel to the card's.
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), radius - 4, radius - 4);
        }
    }
}

bool AssignedFixtureCard::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (removeRect().contains(help->pos())) {
            // Passing the button's rectangle makes Qt hide the tip once the pointer leaves the
            // button, though it is still on the same widget.
            QToolTip::showText(help->globalPos(), QStringLiteral("Unassign"), this, removeRect());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return PaintedParts::event(event);
}
