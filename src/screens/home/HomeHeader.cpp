/*
 * Arranges the title, the status chips and the icon buttons in a grid, and moves the chips and
 * buttons to a second row when they do not fit beside the title. The constructor makes the widgets
 * once, and apply shows, hides and relabels them from an input. A changed input and a resize both
 * lead to placeActions, because either the actions' own width or the room for them may have
 * changed. Taps are passed on as signals of the header.
 */
#include "screens/home/HomeHeader.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "screens/home/HomeTexts.h"
#include "screens/home/SyncStatusIndicator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/AppWordmark.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
// The lead and the text are made by the caller without a parent; the chip takes them as children,
// and so owns them.
TintedBox* chip(const QColor& colour, QWidget* lead, PlainLabel* text, QWidget* parent)
{
    auto* box = new TintedBox(AppColors::withAlpha(colour, 0.15), Qt::transparent, 14, parent);
    box->setTappable(true);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(6);
    lead->setParent(box);
    row->addWidget(lead);
    text->setParent(box);
    row->addWidget(text);
    return box;
}

// A small round icon button; the settings one carries an orange dot while the device is not signed in.
class HeaderIconButton : public TintedBox
{
public:
    HeaderIconButton(char32_t glyph, const QString& tooltip, bool dot, QWidget* parent)
        : TintedBox(Qt::transparent, Qt::transparent, 18, parent)
        , m_glyph(glyph)
        , m_dot(dot)
    {
        setTappable(true);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setFixedSize(36, 36);
    }

    // Repaints only on a real change, as apply calls this for each new input.
    void setDot(bool dot)
    {
        if (dot != m_dot) {
            m_dot = dot;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        TintedBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(AppColors::textSecondary);
        painter.setFont(AppFonts::iconFont(20));
        painter.drawText(rect(), Qt::AlignCenter, AppFonts::iconText(m_glyph));
        if (m_dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(AppColors::warning));
            // On the 36 pixel button the dot covers 24 to 32 across and 4 to 12 down, in the upper
            // right corner over the glyph.
            painter.drawEllipse(QRectF(width() - 12, 4, 8, 8));
        }
    }

private:
    char32_t m_glyph;
    bool m_dot;
};
} // namespace

HomeHeader::HomeHeader(const Input& input, QVariantAnimation* spin, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home_header"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(20, 14, 16, 10);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    // The empty middle column takes the spare width, which keeps the title at the left and the
    // actions at the right.
    m_grid->setColumnStretch(1, 1);
    m_wordmark = new AppWordmark(this);
    m_grid->addWidget(m_wordmark, 0, 0);
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("home_header_actions"));
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_grid->addWidget(m_actions, 0, 2, Qt::AlignRight | Qt::AlignVCenter);

    m_limited = chip(AppColors::warning, makeGlyphLabel(AppIcons::lock, 13, AppColors::warning, nullptr),
        makePlainLabel(QStringLiteral("Limited"), AppFonts::sansFont(12, 600), AppColors::warning, nullptr),
        m_actions);
    m_limited->setObjectName(QStringLiteral("limited_access_chip"));
    row->addWidget(m_limited, 0, Qt::AlignVCenter);
    connect(m_limited, &TintedBox::tapped, this, &HomeHeader::limitedAccessChipTapped);

    auto* dot = new TintedBox(AppColors::live, Qt::transparent, 4, nullptr);
    dot->setFixedSize(8, 8);
    m_onlineText = makePlainLabel(QString(), AppFonts::sansFont(12, 600), AppColors::live, nullptr);
    m_online = chip(AppColors::live, dot, m_onlineText, m_actions);
    m_online->setObjectName(QStringLiteral("online_chip"));
    row->addWidget(m_online, 0, Qt::AlignVCenter);
    connect(m_online, &TintedBox::tapped, this, &HomeHeader::onlineChipTapped);

    m_sync = new SyncStatusIndicator(input.sync, spin, m_actions);
    row->addWidget(m_sync);
    connect(m_sync, &SyncStatusIndicator::retryRequested, this, &HomeHeader::syncRetryRequested);

    auto* refresh = new HeaderIconButton(AppIcons::refresh, QStringLiteral("Refresh (F5)"), false, m_actions);
    refresh->setObjectName(QStringLiteral("home_refresh"));
    row->addWidget(refresh);
    connect(refresh, &TintedBox::tapped, this, &HomeHeader::refreshRequested);
    m_settings = new HeaderIconButton(
        AppIcons::settings, QStringLiteral("Settings"), !input.isConfigured, m_actions);
    m_settings->setObjectName(QStringLiteral("home_settings"));
    row->addWidget(m_settings);
    connect(m_settings, &TintedBox::tapped, this, &HomeHeader::settingsRequested);

    // Hidden before the header is first shown, so that a chip it does not show never flashes.
    apply(input);
}

// An equal input stops here, before any label, tooltip or layout is touched.
void HomeHeader::setInput(const Input& input)
{
    if (input == m_input) {
        return;
    }
    apply(input);
    // The actions' width changed with their chips: they may fit beside the title now, or no longer.
    m_actions->layout()->invalidate();
    placeActions();
}

// Without isConfigured the limited chip, the online chip and the sync status are hidden whatever
// the other fields say, and the dot on the settings button is shown instead. The constructor calls
// this rather than setInput, which would skip an input equal to the default one.
void HomeHeader::apply(const Input& input)
{
    m_input = input;
    m_limited->setToolTip(HomeTexts::limitedAccessTooltip(input.allowedProjectCount));
    m_limited->setVisible(input.isConfigured && !input.hasFullAccess);
    // At zero the old text may stay, because the chip is hidden below.
    if (input.othersOnline > 0) {
        m_onlineText->setText(QString::number(input.othersOnline) + QStringLiteral(" online"));
        m_online->setToolTip(HomeTexts::teamMembersOnline(input.othersOnline));
    }
    m_online->setVisible(input.isConfigured && input.othersOnline > 0);
    m_sync->setFacts(input.sync);
    m_sync->setVisible(input.isConfigured);
    // m_settings has the base type because HeaderIconButton is known only in this source file. The
    // constructor stores no other kind there, and the cast depends on that.
    static_cast<HeaderIconButton*>(m_settings)->setDot(!input.isConfigured);
}

// With the margins of 20 and 16 and the spacing of 8, a title of 200 and actions of 180 need 424:
// a width of 424 keeps one row, 423 takes two.
bool HomeHeader::needsTwoRows(int width) const
{
    const QMargins margins = m_grid->contentsMargins();
    return width < margins.left() + m_wordmark->sizeHint().width() + m_grid->horizontalSpacing()
        + m_actions->sizeHint().width() + margins.right();
}

QSize HomeHeader::minimumSizeHint() const
{
    // Narrower than the title and the actions side by side, the actions go below the title rather than
    // the title giving up its logo and byline.
    const QMargins margins = m_grid->contentsMargins();
    // The wider of the two decides, as they can stand one above the other: minimum widths of 150
    // and 220 give 20 + 220 + 16 = 256.
    const int width = std::max(m_wordmark->minimumSizeHint().width(), m_actions->minimumSizeHint().width());
    return {margins.left() + width + margins.right(), QWidget::minimumSizeHint().height()};
}

void HomeHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeActions();
}

// m_twoRows has to match the cell the actions are in. It starts false, as the constructor puts
// them in the first row, and most resizes end at the comparison without touching the grid.
void HomeHeader::placeActions()
{
    const bool twoRows = needsTwoRows(width());
    if (twoRows == m_twoRows)
        return;
    m_twoRows = twoRows;
    // Only the layout lets go of the actions here; they stay a child of the header. Without this
    // step the grid would hold them in two cells.
    m_grid->removeWidget(m_actions);
    if (twoRows)
        m_grid->addWidget(m_actions, 1, 0, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    else
        m_grid->addWidget(m_actions, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
}
