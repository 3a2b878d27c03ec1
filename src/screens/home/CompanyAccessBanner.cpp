/*
 * Shows why the home screen is locked, as a tinted strip with a glyph, a title, a message and one
 * button. The constructor builds the widgets once, and render then gives them the wording and
 * colours of the reason; setReason runs render again when the reason differs. A tap leaves as
 * actionRequested, which carries no reason, so a receiver that acts differently for each has to
 * read reason().
 */
#include "screens/home/CompanyAccessBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"

namespace {
// Changes the text role in a copy of the label's own palette, so its other colour roles stay as
// they were.
void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

CompanyAccessBanner::CompanyAccessBanner(LockReason reason, QWidget* parent)
    : TintedBox(Qt::transparent, Qt::transparent, 0, parent)
    , m_reason(reason)
{
    setObjectName(QStringLiteral("company_access_banner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 16, 12);
    row->setSpacing(12);
    m_glyph = makeGlyphLabel(AppIcons::lock, 22, AppColors::warning, this);
    row->addWidget(m_glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makePlainLabel(QString(), AppFonts::sansFont(14, 600), AppColors::warning, this);
    m_title->setObjectName(QStringLiteral("banner_title"));
    texts->addWidget(m_title);
    m_message = makePlainLabel(QString(), AppFonts::sansFont(12), AppColors::warning, this);
    m_message->setWordWrap(true);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    m_button = makeBoxButton(QStringLiteral("Login"), AppIcons::signIn,
        {AppColors::warning, AppColors::warning, QColor(0xFF, 0xFF, 0xFF), 8, 13, 600, 14, 8}, this);
    m_buttonText = m_button->findChild<PlainLabel*>(QStringLiteral("label"));
    // The button is searched for its glyph, which is the PlainLabel other than the one named
    // "label". render writes through both pointers without a check, so the button has to be made
    // with an icon.
    for (PlainLabel* label : m_button->findChildren<PlainLabel*>()) {
        if (label != m_buttonText) {
            m_buttonGlyph = label;
        }
    }
    m_button->setObjectName(QStringLiteral("banner_action"));
    row->addWidget(m_button);
    connect(m_button, &TintedBox::tapped, this, &CompanyAccessBanner::actionRequested);
    // Called directly, since setReason would find the reason already stored and do nothing. It
    // comes last because it writes to every widget made above.
    render(reason);
}

void CompanyAccessBanner::setReason(LockReason reason)
{
    if (reason != m_reason) {
        m_reason = reason;
        render(reason);
    }
}

void CompanyAccessBanner::render(LockReason reason)
{
    // Any reason other than companyInvalid gets the login wording.
    const bool invalid = reason == LockReason::companyInvalid;
    m_colour = invalid ? AppColors::error : AppColors::warning;
    setColors(AppColors::withAlpha(m_colour, 0.15), Qt::transparent);
    m_glyph->setText(AppFonts::iconText(invalid ? AppIcons::warning : AppIcons::lock));
    setTextColour(m_glyph, m_colour);
    m_title->setText(
        invalid ? QStringLiteral("Company No Longer Available") : QStringLiteral("Login Required"));
    setTextColour(m_title, m_colour);
    m_message->setText(invalid ? QStringLiteral("Please contact your administrator or change company code.")
                               : QStringLiteral("Please login to create or view audits."));
    setTextColour(m_message, AppColors::withAlpha(m_colour, 0.8));
    const QString action = invalid ? QStringLiteral("Settings") : QStringLiteral("Login");
    m_button->setColors(m_colour, m_colour);
    m_button->setAccessibleName(action);
    m_buttonGlyph->setText(AppFonts::iconText(invalid ? AppIcons::settings : AppIcons::signIn));
    m_buttonText->setText(action);
    update();
}

void CompanyAccessBanner::paintEvent(QPaintEvent* event)
{
    TintedBox::paintEvent(event);
    QPainter painter(this);
    // Drawn after the base class so that its fill does not cover the line. At a height of 60 this
    // is pixel row 59.
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::withAlpha(m_colour, 0.3));
}
