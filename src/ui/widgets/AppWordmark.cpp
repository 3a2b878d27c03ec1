/*
 * Arranges logo, name and byline in a row and hides parts as the width shrinks. widthWith()
 * computes the width for a given set of parts, and both the size hints and resizeEvent() rely on
 * it. Since it never looks at what is visible, hiding a part doesn't move the thresholds, and the
 * row can't flicker between two states.
 */
#include "ui/widgets/AppWordmark.h"

#include <QHBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AppLogo.h"
#include "ui/widgets/PlainLabel.h"

namespace {
// Both gaps are used by the layout and by widthWith(), which must agree for the thresholds to fit.
constexpr int kLogoGap = 12;
constexpr int kBylineGap = 6;
} // namespace

AppWordmark::AppWordmark(QWidget* parent)
    : QWidget(parent)
    , m_logo(new AppLogoPicture(50, 50, std::nullopt, this))
    , m_title(
          makePlainLabel(QStringLiteral("VORDA"), AppFonts::sansFont(26, 700), AppColors::textPrimary, this))
    , m_byline(makePlainLabel(
          QStringLiteral("by KELTO"), AppFonts::sansFont(13, 500), AppColors::textSecondary, this))
{
    setObjectName(QStringLiteral("app_wordmark"));
    m_title->setObjectName(QStringLiteral("app_wordmark_title"));
    m_byline->setObjectName(QStringLiteral("app_wordmark_byline"));
    // Box layouts leave out the gap beside a hidden widget, so the row closes up as parts go.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLogoGap);
    row->addWidget(m_logo);
    auto* title = new QHBoxLayout;
    title->setSpacing(kBylineGap);
    // Puts the 26 and 13 pixel texts on a common baseline.
    title->addWidget(m_title, 0, Qt::AlignBaseline);
    title->addWidget(m_byline, 0, Qt::AlignBaseline);
    row->addLayout(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int AppWordmark::widthWith(bool logo, bool byline) const
{
    int width = m_title->sizeHint().width();
    if (logo) {
        width += m_logo->sizeHint().width() + kLogoGap;
    }
    if (byline) {
        width += kBylineGap + m_byline->sizeHint().width();
    }
    return width;
}

QSize AppWordmark::sizeHint() const
{
    const int height = std::max(m_logo->sizeHint().height(), m_title->sizeHint().height());
    return {widthWith(true, true), height};
}

QSize AppWordmark::minimumSizeHint() const
{
    // As tall as with the logo, so that the header keeps its height when the logo goes.
    return {widthWith(false, false), sizeHint().height()};
}

void AppWordmark::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With a name 100 wide, a byline of 60 and a logo of 50, the full row needs 228 and the row
    // without byline 162. At 200 the byline is hidden, at 150 the logo as well.
    m_byline->setVisible(width() >= widthWith(true, true));
    m_logo->setVisible(width() >= widthWith(true, false));
}
