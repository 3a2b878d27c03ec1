/*
 * Builds the parts that dialogs and bottom sheets are put together from: the card with its column,
 * headers, titles, badges, answer buttons and the sheet's handle and panel. The functions keep no
 * state; each makes widgets under the parent it is given and hands back what the caller goes on
 * with. A dialog starts with makeDialogPanel, whose column addDialogTitle and addConfirmActions
 * then fill from top to bottom. The one class here, ConfirmRow, decides by its width whether the
 * two answers stand side by side or stacked, and uses the same test for its height and its
 * placing.
 */
#include "ui/widgets/DialogPanel.h"

#include <QHBoxLayout>
#include <QSize>
#include <QVBoxLayout>

#include <array>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// The two answers side by side, or one above the other where a narrow window has no room for both
// texts on one line. It places them itself: a layout would answer the height for a width in its stead.
class ConfirmRow : public QWidget
{
public:
    // Takes both buttons as its children, whatever parent they had; the order given puts `decline`
    // left or on top. The height-for-width flag in the policy makes the surrounding layout ask
    // heightForWidth instead of settling for the hint's height.
    ConfirmRow(QWidget* decline, QWidget* confirm, QWidget* parent)
        : QWidget(parent)
        , m_buttons{decline, confirm}
    {
        for (QWidget* button : m_buttons)
            button->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override { return {sideBySideWidth(), heightForWidth(sideBySideWidth())}; }
    // As narrow as the wider button's minimum, with the height of the row at that width. This lets
    // the window shrink below the side-by-side width, down to the stacked form.
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (QWidget* button : m_buttons)
            width = std::max(width, button->minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }
    bool hasHeightForWidth() const override { return true; }
    // With hints 100 and 140 px wide the limit is 2 * 140 + 12 = 292: a row of 300 gives each
    // button 144, a row of 280 stacks them at full width.
    int heightForWidth(int width) const override
    {
        const bool sideBySide = width >= sideBySideWidth();
        int tallest = 0;
        // Starts one gap below zero because the loop adds a gap for each button: two of 50 px give
        // -12 + 62 + 62 = 112.
        int stacked = -kSpacing;
        for (QWidget* button : m_buttons) {
            const int height = buttonHeight(button, sideBySide ? (width - kSpacing) / 2 : width);
            tallest = std::max(tallest, height);
            stacked += height + kSpacing;
        }
        return sideBySide ? tallest : stacked;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Must stay the same test as in heightForWidth, or the row would be given the height of
        // one form and show the other.
        if (width() >= sideBySideWidth()) {
            const int each = (width() - kSpacing) / 2;
            m_buttons[0]->setGeometry(0, 0, each, height());
            // Placed from the right edge, so an odd pixel widens the gap: at 301 px each button is
            // 144 wide and the second starts at 157.
            m_buttons[1]->setGeometry(width() - each, 0, each, height());
            return;
        }
        int y = 0;
        for (QWidget* button : m_buttons) {
            const int h = buttonHeight(button, width());
            button->setGeometry(0, y, width(), h);
            y += h + kSpacing;
        }
    }

private:
    // The hint's height is the floor; a button whose text wraps at this width may ask for more.
    // One without height for width counts by its hint alone.
    static int buttonHeight(const QWidget* button, int width)
    {
        return std::max(
            button->sizeHint().height(), button->hasHeightForWidth() ? button->heightForWidth(width) : 0);
    }
    int sideBySideWidth() const
    {
        int width = 0;
        for (QWidget* button : m_buttons)
            width = std::max(width, button->sizeHint().width());
        // Both as wide as the wider one, as the row shows them.
        return 2 * width + kSpacing;
    }

    static constexpr int kSpacing = 12;
    std::array<QWidget*, 2> m_buttons;
};

} // namespace

// `dialog` must not have a layout yet, since a widget holds only one. The outer layout has no
// margins, so the card reaches the dialog's edges and the style's margins lie inside the card.
QVBoxLayout* makeDialogPanel(QWidget* dialog, const DialogPanelStyle& style)
{
    dialog->setMaximumWidth(style.maxWidth);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedBox(AppColors::card, AppColors::border, style.radius, dialog);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(style.margins);
    column->setSpacing(style.spacing);
    return column;
}

QHBoxLayout* makeDialogHeader(char32_t glyph, const QString& title, QWidget* parent, const QString& titleName)
{
    // Made without a parent: the caller has to add it to a layout. The labels belong to `parent`
    // from the start.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(makeGlyphLabel(glyph, 22, AppColors::live, parent));
    PlainLabel* titleLabel
        = makePlainLabel(title, AppFonts::sansFont(18, 600), AppColors::textPrimary, parent);
    if (!titleName.isEmpty()) {
        titleLabel->setObjectName(titleName);
    }
    header->addWidget(titleLabel);
    header->addStretch();
    return header;
}

void addDialogTitle(QVBoxLayout* column, const QString& title, const QString& line, QWidget* parent)
{
    PlainLabel* titleLabel
        = makePlainLabel(title, AppFonts::sansFont(18, 600), AppColors::textPrimary, parent);
    titleLabel->setAlignment(Qt::AlignCenter);
    // A long question goes on over two lines in a narrow window rather than past the panel's edges.
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addSpacing(6);
    PlainLabel* lineLabel = makePlainLabel(line, AppFonts::sansFont(14), AppColors::textSecondary, parent);
    lineLabel->setAlignment(Qt::AlignCenter);
    lineLabel->setWordWrap(true);
    column->addWidget(lineLabel);
}

TintedBox* makeIconTile(char32_t glyph, const QColor& glyphColour, const QColor& fill, const QColor& border,
    int size, qreal radius, QWidget* parent)
{
    auto* tile = new TintedBox(fill, border, radius, parent);
    tile->setFixedSize(size, size);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    // Whole-number division: a tile of 56 gets a glyph of 28, one of 25 gets 12.
    layout->addWidget(makeGlyphLabel(glyph, size / 2, glyphColour, tile));
    return tile;
}

TintedBox* makeDialogBadge(char32_t glyph, const QColor& colour, QWidget* parent)
{
    // The radius of 28 is half the size of 56, which makes the square tile a circle.
    return makeIconTile(
        glyph, colour, AppColors::withAlpha(colour, 0.15), AppColors::withAlpha(colour, 0.3), 56, 28, parent);
}

ConfirmButtons addConfirmActions(QVBoxLayout* column, const DialogAction& decline,
    const DialogAction& confirm, const QColor& accent, QWidget* parent)
{
    TintedBox* declineButton
        = makeBoxButton(decline.label, AppIcons::none, DialogButtonStyles::neutral(), parent);
    declineButton->setObjectName(decline.objectName);
    TintedBox* confirmButton
        = makeBoxButton(confirm.label, AppIcons::none, DialogButtonStyles::tinted(accent), parent);
    confirmButton->setObjectName(confirm.objectName);
    // The row becomes the parent of both buttons, so they live as long as it does; the pointers
    // returned serve to connect and focus them.
    auto* row = new ConfirmRow(declineButton, confirmButton, parent);
    column->addWidget(row);
    return {declineButton, confirmButton};
}

namespace DialogButtonStyles {
BoxButtonStyle neutral()
{
    // The numbers after the colours are the same in all three styles, so buttons in one row differ
    // in colour alone.
    return {QColor(0x2A, 0x2A, 0x2A), AppColors::border, AppColors::textPrimary, 12, 15, 600, 16, 14};
}

BoxButtonStyle tinted(const QColor& accent)
{
    return {
        AppColors::withAlpha(accent, 0.15), AppColors::withAlpha(accent, 0.5), accent, 12, 15, 600, 16, 14};
}

BoxButtonStyle solid(const QColor& accent)
{
    // Border and fill share one colour, so no edge shows.
    return {accent, accent, QColor(0xFF, 0xFF, 0xFF), 12, 15, 600, 16, 14};
}
} // namespace DialogButtonStyles

TintedBox* makeSheetHandle(const QColor& colour, QWidget* parent)
{
    // Radius 2 is half the height of 4, so the ends are fully round.
    auto* handle = new TintedBox(colour, Qt::transparent, 2, parent);
    handle->setFixedSize(36, 4);
    return handle;
}

void setSheetBackground(QWidget* sheet, int radius)
{
    // A plain widget subclass paints a style sheet's background only with this attribute set.
    sheet->setAttribute(Qt::WA_StyledBackground, true);
    // The selector by name keeps the rule off the sheet's children. The name is read now, so
    // renaming the sheet later would leave the rule without a match.
    sheet->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-top-left-radius: %3px;"
                       " border-top-right-radius: %3px; }")
            .arg(sheet->objectName(), QColor(AppColors::card).name(), QString::number(radius)));
}

int bottomSheetWidth(const QSize& window)
{
    // A window wider than high: 1000 by 700 gives 750, 1300 by 800 gives 640. Otherwise, a square
    // one included, 800 by 1000 gives 500, and up to 600 the sheet takes the full width.
    if (window.width() > window.height()) {
        return window.width() > 1200 ? 640 : window.width() * 3 / 4;
    }
    return window.width() > 600 ? 500 : window.width();
}

QWidget* makeSheetPanel(QWidget* content, const QSize& window)
{
    // Has no parent yet, so the caller must give it one or delete it; `content` goes with it.
    auto* panel = new TintedBox(AppColors::card, AppColors::border, 20, nullptr);
    panel->setTopCornersOnly(true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(makeSheetHandle(QColor(0x42, 0x42, 0x42), panel), 0, Qt::AlignHCenter);
    content->setParent(panel);
    layout->addWidget(content);
    // Worked out once from the size passed in; the panel does not follow the window when that is
    // resized later.
    panel->setFixedWidth(bottomSheetWidth(window));
    return panel;
}
